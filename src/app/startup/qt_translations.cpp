#include "app/startup/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

namespace app {

namespace {

// The few of Qt's texts its Russian catalogue lacks: the kind of an entry in the list of the
// file dialog.
class MissingQtTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const struct
        {
            const char *source;
            const char *russian;
        } texts[] = {{"Folder", "Папка"}, {"Drive", "Диск"},     {"Unknown", "Неизвестно"},
                     {"Alias", "Ссылка"}, {"Shortcut", "Ярлык"}, {"File Folder", "Папка"}};
        for (const auto &t : texts)
            if (qstrcmp(source, t.source) == 0)
                return QString::fromUtf8(t.russian);
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

bool LoadQtTranslations(QCoreApplication &app)
{
    QCoreApplication::installTranslator(new MissingQtTexts(&app));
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
