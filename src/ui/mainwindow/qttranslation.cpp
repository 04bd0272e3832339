#include "qttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace QtTranslation {

bool install(QCoreApplication &app, const QLocale &locale)
{
    // Qt's texts are English already; asking for them would only cost look-ups.
    if (locale.language() == QLocale::C || locale.language() == QLocale::English)
        return false;
    // The application owns the translator for the rest of its life.
    auto *translator = new QTranslator(&app);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return app.installTranslator(translator);
}

} // namespace QtTranslation
