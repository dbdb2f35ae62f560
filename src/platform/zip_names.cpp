// Names inside zip archives and the masks that choose files for one: the check that keeps every
// extracted file inside its folder, the decoding of stored names, the matching of masks.
#include "platform/zip_archive.h"
#include "platform/zip_internal.h"

#include "xbase/codepage.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace platform {

namespace zipdetail {

QString SystemErrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString ErrorText(int zipCode, int systemCode, const QString &archive, const QString &entry)
{
    const QString inEntry = entry.isEmpty() ? QString() : QStringLiteral(" (файл %1)").arg(entry);
    switch (zipCode) {
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("Неверный пароль архива %1").arg(archive);
    case ZIP_ER_NOPASSWD:
        return QStringLiteral("Архив %1 защищен паролем: укажите пароль").arg(archive);
    case ZIP_ER_CRC:
        return QStringLiteral("Архив %1 поврежден: не сходится контрольная сумма%2")
            .arg(archive, inEntry);
    case ZIP_ER_NOENT:
        return QStringLiteral("Не нахожу архив %1").arg(archive);
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
        return QStringLiteral("Архив %1 сжат или зашифрован неизвестным способом%2")
            .arg(archive, inEntry);
    case ZIP_ER_MEMORY:
        return QStringLiteral("Не хватает памяти для архива %1").arg(archive);
    case ZIP_ER_CANCELLED:
        return QStringLiteral("Работа с архивом %1 прервана пользователем").arg(archive);
    case ZIP_ER_OPEN:
        return QStringLiteral("Не могу открыть архив %1: %2")
            .arg(archive, SystemErrorText(systemCode));
    case ZIP_ER_WRITE:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_RENAME:
    case ZIP_ER_CLOSE:
    case ZIP_ER_REMOVE:
        return QStringLiteral("Не могу записать архив %1: %2")
            .arg(archive, SystemErrorText(systemCode));
    default:
        // A short file, a broken directory, deflate data that does not inflate, a bad seek:
        // the archive is damaged, whatever libzip calls it.
        return QStringLiteral("Архив %1 поврежден%2").arg(archive, inEntry);
    }
}

QString ErrorText(zip_error_t *error, const QString &archive, const QString &entry)
{
    return ErrorText(zip_error_code_zip(error), zip_error_code_system(error), archive, entry);
}

QString DecodeName(const QByteArray &raw, bool utf8)
{
    QString name;
    if (utf8) {
        name = QString::fromUtf8(raw);
    } else {
        name.reserve(raw.size());
        for (char c : raw)
            name += QChar(
                char16_t(xbase::toUnicode(static_cast<unsigned char>(c), xbase::CodePage::Cp866)));
    }
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
}

QString NormalizedName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.endsWith(QLatin1Char('/')))
        n.chop(1);
    return n;
}

} // namespace zipdetail

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// A name shown in a message: control characters as '?', so the message itself stays one line.
QString printable(const QString &name)
{
    QString out = name;
    for (QChar &c : out)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    return out;
}

// DOS wildcard match of a file name, without regard to case: '*' any run, '?' one character.
bool wildcardMatch(QStringView pattern, QStringView name)
{
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == QLatin1Char('?') ||
                                          pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

// The entry of `dir` named `name` without regard to case; empty when there is none.
QString findEntry(const QDir &dir, const QString &name, QDir::Filters filters)
{
    if (QFileInfo::exists(dir.filePath(name)))
        return name;
    const QStringList all = dir.entryList(filters | QDir::NoDotAndDotDot);
    for (const QString &e : all)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return {};
}

// The folder of a mask under root in the case it has on disk ("" for the root itself); false
// when some component is missing or is a symbolic link (then named in `links`).
bool resolveFolder(const QString &root, const QStringList &components, QString &relative,
                   QStringList &links)
{
    relative.clear();
    QDir dir(root);
    for (const QString &c : components) {
        const QString found = findEntry(dir, c, QDir::Dirs | QDir::Hidden);
        if (!found.isEmpty() && QFileInfo(dir.filePath(found)).isSymLink()) {
            links << relative + found;
            return false;
        }
        if (found.isEmpty() || !dir.cd(found))
            return false;
        relative += found + QLatin1Char('/');
    }
    return true;
}

// The files of one folder (relative "" or "a/b/") matching the pattern, sorted by name; with
// subfolders, then those of each subfolder in name order. Links are never followed: a link to a
// folder elsewhere would pack someone else's files, links to the folder itself would double the
// walk at every level. The links the mask would have taken are named in `links`.
void collect(const QString &root, const QString &relative, const QString &pattern, bool deep,
             QStringList &out, QStringList &links)
{
    QDir dir(root + QLatin1Char('/') + relative);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot,
                          QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &e : entries)
        if (e.isSymLink() && (wildcardMatch(pattern, e.fileName()) || (deep && e.isDir())))
            links << relative + e.fileName();
    const QStringList files =
        dir.entryList(QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QString &f : files)
        if (wildcardMatch(pattern, f))
            out << relative + f;
    if (!deep)
        return;
    const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                              QDir::Name | QDir::IgnoreCase);
    for (const QString &d : folders)
        collect(root, relative + d + QLatin1Char('/'), pattern, deep, out, links);
}

bool leftOut(const ZipMask &mask, const QString &relative)
{
    const QStringView name = QStringView(relative).mid(relative.lastIndexOf(QLatin1Char('/')) + 1);
    for (const QString &pattern : mask.leaveOut)
        if (wildcardMatch(pattern, name))
            return true;
    return false;
}

} // namespace

QString CheckZipEntryName(const QString &name)
{
    const auto refuse = [&name](const QString &why) {
        return QStringLiteral("Недопустимое имя файла \"%1\" в архиве: %2")
            .arg(printable(name), why);
    };
    if (name.isEmpty())
        return refuse(QStringLiteral("пустое имя"));
    for (QChar c : name)
        if (c.category() == QChar::Other_Control)
            return refuse(QStringLiteral("управляющий символ в имени"));
    if (isSeparator(name[0]))
        return refuse(QStringLiteral("путь от корня диска"));
    if (name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].unicode() < 0x80 &&
        name[0].isLetter())
        return refuse(QStringLiteral("имя диска"));
    QStringView body(name);
    if (isSeparator(body.back()))
        body.chop(1); // a folder entry
    qsizetype start = 0;
    for (qsizetype i = 0; i <= body.size(); ++i) {
        if (i < body.size() && !isSeparator(body[i]))
            continue;
        const QStringView part = body.mid(start, i - start);
        if (part.isEmpty())
            return refuse(QStringLiteral("пустая часть пути"));
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return refuse(QStringLiteral("ссылка на другую папку"));
        start = i + 1;
    }
    return {};
}

QStringList MatchZipMasks(const QString &root, const std::vector<ZipMask> &masks,
                          QStringList *skippedLinks)
{
    QStringList out, links;
    QSet<QString> seen;
    for (const ZipMask &m : masks) {
        QStringList components = zipdetail::NormalizedName(m.mask).split(QLatin1Char('/'));
        QString pattern = components.takeLast();
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*"); // as DOS reads it: names without a point too
        components.removeAll(QString());
        QString folder;
        if (!resolveFolder(root, components, folder, links))
            continue;
        QStringList files;
        collect(root, folder, pattern, m.withSubfolders, files, links);
        for (const QString &f : files)
            if (!seen.contains(f) && !leftOut(m, f)) {
                seen.insert(f);
                out << f;
            }
    }
    if (skippedLinks) {
        links.removeDuplicates();
        *skippedLinks = links;
    }
    return out;
}

} // namespace platform
