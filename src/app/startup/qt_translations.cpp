#include "app/startup/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

namespace app {

bool LoadQtTranslations(QCoreApplication &app)
{
    // "qt_ru" gathers the Russian catalogues of every Qt module installed.
    auto *translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qt"),
                         QStringLiteral("_"), folder) &&
        QCoreApplication::installTranslator(translator))
        return true;
    delete translator;
    std::fprintf(stderr, "Мардиан: нет русского перевода Qt в %s (пакет qt6-translations-l10n)\n",
                 qPrintable(folder));
    return false;
}

} // namespace app
