#pragma once

#include <QString>

class QWidget;

// The one error box through which every failure reaches the operator.
namespace ErrorBox {

// The box's caption: the executable's file name without directory, cut before its first full
// stop, first letter as is and the rest in lower case ("/opt/x/PIAOJU.exe" gives "Piaoju").
QString caption(const QString &executablePath);

// The text shown: a full stop is appended when the last character's code is above that of ".",
// unless the text already ends in a full stop ("." or "。"), possibly inside closing brackets.
QString text(const QString &message);

// Shows the error box (error icon, the caption of the running executable) and waits for OK.
void show(QWidget *parent, const QString &message);

} // namespace ErrorBox
