// The update check: the file UpDate.txt of the maker's update server says which version was
// published last, and the check compares it with this program's version.
//
// UpDate.txt is text in the Windows Cyrillic code page, one item per line: the program
// identifier ("zar"), the version, the release date "dd.mm.yyyy", then the description.
//
// The file is read over HTTP(S) into memory. Only an answer with a success status counts as the
// file: a server's error page is a failed download. A date line that is not a date is reported
// as a damaged file.
#pragma once

#include "common/messenger.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QUrl>

namespace app {

// The version text of this program, compared exactly with the published one.
inline const QString kProgramVersion = QStringLiteral("14.0.0.4");
// Where the file lies on the update server.
inline const QString kUpdateFilePath = QStringLiteral("/update/mardian/UpDate.txt");
// The name of the settings value that holds the update server's address.
inline constexpr const char *kUpdateAddressSetting = "UpdateAddress";

enum class UpdateResult : int
{
    NewerVersion = 0,      // another version is published
    NoConnection = 1,      // the file could not be downloaded
    UpToDate = 2,          // the published version is this one
    NotForThisProgram = 3, // the file names another program (or nothing)
    DamagedFile = 4,       // the date line is not a date
    NoAddress = 5,         // no update server is set
};

// The update record: what the file says, and this program's version.
struct UpdateInfo
{
    QString programId;
    QString version;
    QString currentVersion;
    QDate date;
    QString description; // lines 4 and on, each ended by a line feed
};

struct ParsedUpdateFile
{
    UpdateInfo info;
    QString error; // non-empty when the file is damaged
};

// Reads the file. Lines end with CR LF (a lone LF is accepted too). When the identifier is not
// "zar" nothing more is read.
ParsedUpdateFile ParseUpdateFile(const QByteArray &bytes,
                                 const QString &currentVersion = kProgramVersion);
UpdateResult ClassifyUpdate(const ParsedUpdateFile &file);

// The address of UpDate.txt on the server whose address is given ("https://host[:port]");
// an invalid URL when the address is empty or not an http or https address.
QUrl UpdateFileUrl(const QString &serverAddress);

struct DownloadResult
{
    bool ok = false;
    QByteArray body;
    int httpStatus = 0;
    QString error; // why the download failed, for the user
};

// Downloads the address into memory, waiting at most timeoutMs. Redirects to the same or a safer
// scheme are followed. User input is held back while it waits.
DownloadResult DownloadFile(const QUrl &url, int timeoutMs = 15000);

// The menu command: downloads, parses, tells the user the outcome, returns the code.
class UpdateCheck
{
public:
    UpdateCheck(common::Messenger &messenger, QString serverAddress);

    UpdateResult CheckUpdate();
    // The record of the last check (InfoVersion).
    const UpdateInfo &infoVersion() const { return info_; }

    void setTimeout(int ms) { timeoutMs_ = ms; }

private:
    common::Messenger &messenger_;
    QString serverAddress_;
    UpdateInfo info_;
    int timeoutMs_ = 15000;
};

} // namespace app
