#include "datepicker.h"

#include "datepickerstyle.h"

#include <QLocale>

DatePicker::DatePicker(QWidget *parent)
    : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    auto *style = new DatePickerStyle;
    style->setParent(this);
    setStyle(style);
}

bool DatePicker::focusNextPrevChild(bool next)
{
    // A date edit would walk its sections first; the operator expects Tab to reach the next field.
    return QWidget::focusNextPrevChild(next);
}
