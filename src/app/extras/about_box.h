// The about box: the program's name and version, the maker, and this machine's name, user and
// memory. It stays on top, is not modal and frees itself when closed.
#pragma once

#include "platform/system_info.h"

#include <QDialog>

#include <optional>

class QTextBrowser;
class QUrl;

namespace app {

// What the box says about the machine.
struct MachineFacts
{
    QString computer;
    QString user;
    std::optional<platform::MemoryStatus> memory;

    static MachineFacts current();
};

// The box's text (HTML).
QString AboutHtml(const MachineFacts &facts);
// "Память: " line's values: total "%0.0f Mb", free "%0.3f Mb".
QString MemoryText(const std::optional<platform::MemoryStatus> &memory);

class FormAbout : public QDialog
{
    Q_OBJECT
public:
    static const QString kSiteAddress;
    static const QString kMailAddress;

    explicit FormAbout(QWidget *parent = nullptr, MachineFacts facts = MachineFacts::current());

    // Shows the box (not modal).
    void Execute();
    QTextBrowser *infoView() const { return rvInfo_; }

    // A link: the web page and the e-mail go to the desktop; any other link closes the box.
    void followLink(const QUrl &link);

private:
    void growToFit();

    QTextBrowser *rvInfo_;
};

} // namespace app
