#pragma once

#include "report/overflowcheck.h"

#include <QList>

class QMessageBox;
class QWidget;

// The one warning before printing that lists the texts that do not fit their boxes.
namespace OverflowWarning {

// The warning box (not shown) with "继续打印" and "取消"; nullptr when there is nothing to warn of.
QMessageBox *create(const QList<report::Overflow> &overflows, QWidget *parent);

// Shows the warning when there are overflows; true when printing should go on.
bool confirmPrinting(const QList<report::Overflow> &overflows, QWidget *parent);

} // namespace OverflowWarning
