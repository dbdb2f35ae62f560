// The help viewer: topics are HTML pages named after their windows ("zarmain.htm",
// "zarcalc.htm") in one folder, by default the program's built-in help (":/help"). A topic that
// is not written, or no topic at all, shows the contents page.
//
// Links between topics stay in the viewer; web and mail links go to the desktop's programs.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QTextBrowser;
class QPushButton;

namespace app {

// F1 in a window of its own (a modal dialog: the base chooser, the login, the lock), where the
// main window's F1 does not reach, shows that window's help.
void AddHelpKey(QWidget *window, std::function<void()> show);

class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);
    QTextBrowser *browser() const { return browser_; }

signals:
    void topicLinkClicked(const QUrl &link);
    void contentsWanted();

private:
    QTextBrowser *browser_;
    QPushButton *back_;
    QPushButton *forward_;
};

class HelpViewer : public QObject
{
    Q_OBJECT
public:
    static const QString kContentsTopic;

    // `topicFolder`: where the pages lie; a folder starting with ':' is a resource folder.
    // The viewer's window is made a window of `windowParent` (it goes with it).
    explicit HelpViewer(QString topicFolder = QStringLiteral(":/help"),
                        QWidget *windowParent = nullptr);
    ~HelpViewer() override;

    QString topicFolder() const { return folder_; }
    void setTopicFolder(const QString &folder) { folder_ = folder; }

    // The page that a topic shows: the topic's own file when it exists, else the contents page;
    // empty when not even the contents page exists. Any folder part of the topic is ignored,
    // so a topic never reaches outside the help folder.
    QString resolveTopic(const QString &topic) const;

    // Shows the topic in the viewer's window, bringing it forward; asked from a modal window,
    // the viewer's window is that window's own, so it takes input at once. False when there was
    // no page to show at all.
    bool ShowTopic(const QString &topic);
    // Closes the viewer's window when it is open.
    void CloseHelp();

    // The page last shown (file name), and the window (null until the first topic).
    QString shownTopic() const { return shown_; }
    HelpWindow *window() const { return window_; }

private:
    QUrl urlOf(const QString &fileName) const;
    bool exists(const QString &fileName) const;
    void onLink(const QUrl &link);

    QString folder_;
    QPointer<QWidget> windowParent_;
    QPointer<HelpWindow> window_;
    QString shown_;
};

} // namespace app
