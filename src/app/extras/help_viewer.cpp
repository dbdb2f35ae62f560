#include "app/extras/help_viewer.h"

#include "platform/desktop_open.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFileInfo>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>

namespace app {

const QString HelpViewer::kContentsTopic = QStringLiteral("zarcontents.htm");

HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this)),
      back_(new QPushButton(QStringLiteral("Назад"), this)),
      forward_(new QPushButton(QStringLiteral("Вперед"), this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Справка - Мардиан"));
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    // Every link goes through the viewer, which knows which pages exist.
    browser_->setOpenLinks(false);
    auto *contents = new QPushButton(QStringLiteral("Содержание"), this);
    back_->setEnabled(false);
    forward_->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back_);
    buttons->addWidget(forward_);
    buttons->addStretch();
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    box->addLayout(buttons);
    box->addWidget(browser_, 1);
    resize(640, 520);

    connect(contents, &QPushButton::clicked, this, &HelpWindow::contentsWanted);
    connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::topicLinkClicked);
}

HelpViewer::HelpViewer(QString topicFolder, QWidget *windowParent)
    : folder_(std::move(topicFolder)), windowParent_(windowParent)
{
}

HelpViewer::~HelpViewer()
{
    CloseHelp();
}

QUrl HelpViewer::urlOf(const QString &fileName) const
{
    if (folder_.startsWith(QLatin1Char(':')))
        return QUrl(QStringLiteral("qrc") + folder_ + QLatin1Char('/') + fileName);
    return QUrl::fromLocalFile(folder_ + QLatin1Char('/') + fileName);
}

bool HelpViewer::exists(const QString &fileName) const
{
    return !fileName.isEmpty() && QFileInfo(folder_ + QLatin1Char('/') + fileName).isFile();
}

QString HelpViewer::resolveTopic(const QString &topic) const
{
    const QString name = QFileInfo(topic.trimmed()).fileName().toLower();
    if (exists(name))
        return name;
    return exists(kContentsTopic) ? kContentsTopic : QString();
}

bool HelpViewer::ShowTopic(const QString &topic)
{
    // A link may carry a place in the page ("zarmain.htm#panel").
    const QUrl asked(topic.trimmed());
    const QString page = resolveTopic(asked.path());
    if (page.isEmpty())
        return false;
    // Help asked for from a modal window (the base chooser, the login, the lock, a message)
    // belongs to that window: as a window of the main window it would wait behind the modal one,
    // neither scrolled nor closed until that one closes.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = windowParent_;
    if (!window_) {
        window_ = new HelpWindow(owner);
        window_->setAttribute(Qt::WA_DeleteOnClose);
        connect(window_, &HelpWindow::topicLinkClicked, this, &HelpViewer::onLink);
        connect(window_, &HelpWindow::contentsWanted, this, [this] { ShowTopic(kContentsTopic); });
    } else if (window_->parentWidget() != owner && owner != window_) {
        const QRect place = window_->geometry();
        window_->setParent(owner, Qt::Window);
        window_->setGeometry(place);
    }
    QUrl url = urlOf(page);
    if (page != kContentsTopic || asked.path().toLower() == kContentsTopic)
        url.setFragment(asked.fragment());
    window_->browser()->setSource(url);
    shown_ = page;
    window_->show();
    window_->raise();
    window_->activateWindow();
    return true;
}

void AddHelpKey(QWidget *window, std::function<void()> show)
{
    auto *key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, window, std::move(show));
}

void HelpViewer::CloseHelp()
{
    if (window_)
        window_->close();
}

void HelpViewer::onLink(const QUrl &link)
{
    const QString scheme = link.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto")) {
        platform::OpenWithDesktop(link.toString());
        return;
    }
    if (link.path().isEmpty() && link.hasFragment()) {
        window_->browser()->scrollToAnchor(link.fragment());
        return;
    }
    QString topic = QFileInfo(link.path()).fileName();
    if (link.hasFragment())
        topic += QLatin1Char('#') + link.fragment();
    ShowTopic(topic);
}

} // namespace app
