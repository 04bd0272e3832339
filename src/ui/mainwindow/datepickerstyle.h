#pragma once

#include <QProxyStyle>

// The date picker's style: a slim drop-down button and thin edges, so a full short date fits the
// picker's narrow 81-pixel field like a native date picker.
class DatePickerStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                         SubControl subControl, const QWidget *widget) const override;
};
