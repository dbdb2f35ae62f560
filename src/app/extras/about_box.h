// The about box: the program's name and version, the base it works on, and this machine's
// name, user and memory. It names no address or telephone the program does not really have. It
// stays on top, is not modal and frees itself when closed.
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
    QString baseFolder; // the information base the program works on; empty before one is chosen

    static MachineFacts current(const QString &baseFolder = {});
};

// The box's text (HTML).
QString AboutHtml(const MachineFacts &facts);
// "Память: " line's values: total "%0.0f МБ", free "%0.3f МБ".
QString MemoryText(const std::optional<platform::MemoryStatus> &memory);

class FormAbout : public QDialog
{
    Q_OBJECT
public:
    static const QString kSiteAddress;

    explicit FormAbout(QWidget *parent = nullptr, MachineFacts facts = MachineFacts::current());

    // Shows the box (not modal).
    void Execute();
    QTextBrowser *infoView() const { return rvInfo_; }

    // A link closes the box.
    void followLink(const QUrl &link);

private:
    void growToFit();

    QTextBrowser *rvInfo_;
};

} // namespace app
