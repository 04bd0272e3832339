#pragma once

#include <QDateEdit>

// The invoice date picker: date only, in the user's short date format, with a drop-down
// calendar. Tab leaves it for the next field (the arrow keys move between day, month and year),
// and its slim drop-down button leaves room for the whole date in a narrow field.
class DatePicker : public QDateEdit
{
    Q_OBJECT

public:
    explicit DatePicker(QWidget *parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
};
