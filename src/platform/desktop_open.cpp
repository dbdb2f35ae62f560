#include "platform/desktop_open.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace platform {

namespace {

bool hasScheme(const QString &target)
{
    // Two letters at least, so that a drive letter ("C:\...") of an old stored path is not a
    // scheme.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(target).hasMatch();
}

} // namespace

QUrl DesktopUrlFor(const QString &target, const QString &baseFolder)
{
    const QString trimmed = target.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (hasScheme(trimmed))
        return QUrl(trimmed);
    QString path = trimmed;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QUrl::fromLocalFile(QDir(baseFolder).absoluteFilePath(path));
}

bool OpenWithDesktop(const QString &target)
{
    const QUrl url = DesktopUrlFor(target, QDir::currentPath());
    if (url.isEmpty())
        return false;
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace platform
