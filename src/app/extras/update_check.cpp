#include "app/extras/update_check.h"

#include "common/codepage_text.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

namespace app {

namespace {

const QString kThisProgram = QStringLiteral("zar");

// The date line "dd.mm.yyyy" (one-digit day and month accepted).
QDate parseReleaseDate(const QString &line)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.\\d{4}$"));
    const QString text = line.trimmed();
    if (!shape.match(text).hasMatch())
        return {};
    return QDate::fromString(text, QStringLiteral("d.M.yyyy"));
}

} // namespace

ParsedUpdateFile ParseUpdateFile(const QByteArray &bytes, const QString &currentVersion)
{
    ParsedUpdateFile out;
    out.info.currentVersion = currentVersion;
    if (bytes.isEmpty())
        return out;
    QString text = common::FromCp1251(bytes);
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);

    out.info.programId = lines.value(0);
    if (out.info.programId != kThisProgram)
        return out;
    out.info.version = lines.value(1);
    if (out.info.version.trimmed().isEmpty()) {
        out.error = QStringLiteral("В файле обновления нет номера версии");
        return out;
    }
    out.info.date = parseReleaseDate(lines.value(2));
    if (!out.info.date.isValid()) {
        out.error = QStringLiteral("В файле обновления неверная дата выпуска: \"%1\"")
                        .arg(lines.value(2).left(40));
        return out;
    }
    for (int i = 3; i < lines.size(); ++i)
        out.info.description += lines[i] + QLatin1Char('\n');
    return out;
}

UpdateResult ClassifyUpdate(const ParsedUpdateFile &file)
{
    if (!file.error.isEmpty())
        return UpdateResult::DamagedFile;
    if (file.info.programId != kThisProgram)
        return UpdateResult::NotForThisProgram;
    if (file.info.version != file.info.currentVersion)
        return UpdateResult::NewerVersion;
    return UpdateResult::UpToDate;
}

QUrl UpdateFileUrl(const QString &serverAddress)
{
    QString address = serverAddress.trimmed();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    if (address.isEmpty())
        return {};
    QUrl url(address + kUpdateFilePath, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return {};
    return url;
}

DownloadResult DownloadFile(const QUrl &url, int timeoutMs)
{
    DownloadResult out;
    if (!url.isValid()) {
        out.error = QStringLiteral("Неверный адрес");
        return out;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // Always the server's copy, never a cache's.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = manager.get(request);

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer timeout covers a silent server; this covers everything else.
    QTimer::singleShot(timeoutMs + 1000, &loop, [reply] { reply->abort(); });
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    out.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (out.httpStatus != 0 && (out.httpStatus < 200 || out.httpStatus > 299)) {
        out.error = QStringLiteral("ответ сервера %1").arg(out.httpStatus);
    } else if (reply->error() != QNetworkReply::NoError || out.httpStatus == 0) {
        out.error = reply->errorString();
    } else {
        out.body = reply->readAll();
        out.ok = true;
    }
    reply->deleteLater();
    return out;
}

UpdateCheck::UpdateCheck(common::Messenger &messenger, QString serverAddress)
    : messenger_(messenger), serverAddress_(std::move(serverAddress))
{
}

UpdateResult UpdateCheck::CheckUpdate()
{
    info_ = UpdateInfo{};
    info_.currentVersion = kProgramVersion;
    if (serverAddress_.trimmed().isEmpty()) {
        messenger_.InfoBox(nullptr, QStringLiteral("Не задан адрес сервера обновлений"));
        return UpdateResult::NoAddress;
    }
    const QUrl url = UpdateFileUrl(serverAddress_);
    if (!url.isValid()) {
        messenger_.ErrorBox(nullptr,
                            QStringLiteral("Неверный адрес сервера обновлений: ") + serverAddress_);
        return UpdateResult::NoAddress;
    }

    const DownloadResult download = DownloadFile(url, timeoutMs_);
    if (!download.ok) {
        // A server that answered with an error page was reached: say so rather than blaming
        // the connection.
        const QString text =
            download.httpStatus != 0
                ? QStringLiteral("Не удалось получить файл обновления (%1)").arg(download.error)
                : QStringLiteral("Нет соединения с интернетом!!!");
        messenger_.ErrorBox(nullptr, text);
        return UpdateResult::NoConnection;
    }

    const ParsedUpdateFile file = ParseUpdateFile(download.body, kProgramVersion);
    info_ = file.info;
    const UpdateResult result = ClassifyUpdate(file);
    switch (result) {
    case UpdateResult::DamagedFile:
        messenger_.ErrorBox(nullptr, file.error);
        break;
    case UpdateResult::NotForThisProgram:
        messenger_.InfoBox(nullptr, QStringLiteral("Обновление для этой программы не найдено"));
        break;
    case UpdateResult::UpToDate:
        messenger_.InfoBox(nullptr, QStringLiteral("Программа не требует обновления"));
        break;
    case UpdateResult::NewerVersion: {
        QString text = QStringLiteral("Опубликована версия ") + info_.version;
        if (info_.date.isValid())
            text += QStringLiteral(" от ") + info_.date.toString(QStringLiteral("dd.MM.yyyy"));
        if (!info_.description.trimmed().isEmpty())
            text += QStringLiteral("\n\n") + info_.description.trimmed();
        messenger_.InfoBox(nullptr, text);
        break;
    }
    case UpdateResult::NoConnection:
    case UpdateResult::NoAddress:
        break;
    }
    return result;
}

} // namespace app
