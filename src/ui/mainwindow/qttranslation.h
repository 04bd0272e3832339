#pragma once

#include <QLocale>

class QCoreApplication;

// Qt's own texts (the buttons of message boxes, the file and print dialogs) in the operator's
// language, from the catalogues Qt installs (Debian: qt6-translations-l10n).
namespace QtTranslation {

// Installs Qt's base catalogue ("qtbase") for `locale` on the application, once: a handful of
// file look-ups and one mapped file. False when Qt has no catalogue for it (English, C).
bool install(QCoreApplication &app, const QLocale &locale = QLocale());

} // namespace QtTranslation
