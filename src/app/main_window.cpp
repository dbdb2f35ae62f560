#include "app/main_window.h"

#include "app/extras/help_services.h"
#include "app/login/operator_services.h"
#include "app/service_commands.h"
#include "app/window_panel.h"
#include "gui/child_window.h"
#include "gui/progress_window.h"
#include "gui/services.h"
#include "gui/window_fit.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolTip>

namespace app {

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), mdiArea_(new QMdiArea), panel_(new WindowPanel), strip_(new QWidget)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Мардиан"));
    mdiArea_->setObjectName(QStringLiteral("ClientArea"));
    // A window closing hands the focus back to the one worked in before it (Qt's default
    // would bring forward the first window opened).
    mdiArea_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    strip_->setObjectName(QStringLiteral("Panel2"));
    strip_->setAutoFillBackground(true);
    strip_->setFixedHeight(4);
    setCentralWidget(new QWidget);

    buildWindowMenu();
    buildPanelMenu();
    services_ = new gui::Services(this);
    help_ = new HelpServices(*this);
    operators_ = new OperatorServices(*this);
    ConnectServiceCommands(*this);
    buildProgressGauge();
    progressWindow_ = std::make_unique<gui::ProgressWindow>();
    setWindowColor(0);
    layout_ = app::LayoutWindowPanel(layout_, 0, 0, 35, 0, 35);
    placePanel();
    SizeWindowTabs();

    connect(mdiArea_, &QMdiArea::subWindowActivated, this, &MainWindow::onSubWindowActivated);
    connect(panel_, &WindowPanel::tabPicked, this, &MainWindow::onTabPicked);
    connect(panel_, &WindowPanel::tabCloseRequested, this, [this](int handle) {
        if (gui::ChildWindow *child = childByHandle(handle))
            child->subWindow()->close();
    });
    connect(panel_, &WindowPanel::contextMenuWanted, this, [this](const QPoint &pos) {
        updatePanelMenu();
        panelMenu_->popup(pos);
    });
}

MainWindow::~MainWindow()
{
    // The children go with the window area; they must not report to a half-destroyed window.
    for (gui::ChildWindow *child : childWindows())
        child->detachFromHost();
    // Hiding the window area while QWidget's part is destroyed activates "no sub-window":
    // that must not reach this class's slots any more.
    disconnect(mdiArea_, nullptr, this, nullptr);
    disconnect(panel_, nullptr, this, nullptr);
}

QList<gui::ChildWindow *> MainWindow::childWindows() const
{
    QList<gui::ChildWindow *> out;
    for (QMdiSubWindow *sub : mdiArea_->subWindowList(QMdiArea::CreationOrder))
        if (auto *child = qobject_cast<gui::ChildWindow *>(sub->widget()))
            out.append(child);
    return out;
}

void MainWindow::setCommand(const QString &name, std::function<void()> run)
{
    commands_[name] = std::move(run);
    emit commandsChanged();
}

bool MainWindow::hasCommand(const QString &name) const
{
    const auto it = commands_.find(name);
    return it != commands_.end() && it->second;
}

bool MainWindow::runCommand(const QString &name)
{
    if (!hasCommand(name))
        return false;
    // A copy: the command may replace itself in the table while it runs.
    const std::function<void()> run = commands_[name];
    run();
    return true;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    const bool mayClose = closeQuery_ ? closeQuery_() : help_->confirmExit();
    if (!mayClose) {
        event->ignore();
        return;
    }
    if (closing_)
        closing_();
    QMainWindow::closeEvent(event);
}

void MainWindow::buildWindowMenu()
{
    QMenu *menu = menuBar()->addMenu(QStringLiteral("Окна"));
    menu->setObjectName(QStringLiteral("Window1"));
    menu->addAction(QStringLiteral("&Каскад"), mdiArea_, &QMdiArea::cascadeSubWindows);
    menu->addAction(QStringLiteral("&Свернуть все"), this, [this] {
        for (QMdiSubWindow *sub : mdiArea_->subWindowList())
            sub->showMinimized();
    });
    closeAllAction_ =
        menu->addAction(QStringLiteral("&Закрыть все"), this, &MainWindow::ActionCloseAllExecute);
    windowMenu_ = menu;
    connect(menu, &QMenu::aboutToShow, this, &MainWindow::updateWindowMenu);
}

void MainWindow::updateWindowMenu()
{
    closeAllAction_->setEnabled(!mdiArea_->subWindowList().isEmpty());
    // The list of open windows follows the three commands, as the system's window menu has it:
    // made anew each time the menu opens, the active window checked.
    for (QAction *a : std::as_const(windowListActions_)) {
        windowMenu_->removeAction(a);
        delete a;
    }
    windowListActions_.clear();
    const QList<gui::ChildWindow *> children = childWindows();
    if (children.isEmpty())
        return;
    windowListActions_.append(windowMenu_->addSeparator());
    gui::ChildWindow *active = activeChild();
    int n = 0;
    for (gui::ChildWindow *child : children) {
        ++n;
        const QString number =
            n < 10 ? QStringLiteral("&%1 ").arg(n) : QStringLiteral("%1 ").arg(n);
        QAction *a = windowMenu_->addAction(number + child->windowTitle());
        a->setCheckable(true);
        a->setChecked(child == active);
        const QPointer<gui::ChildWindow> target(child);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target)
                bringForward(target);
        });
        windowListActions_.append(a);
    }
}

void MainWindow::buildPanelMenu()
{
    panelMenu_ = new QMenu(this);
    panelMenu_->setObjectName(QStringLiteral("PopupMenuPanel"));
    restoreAction_ = panelMenu_->addAction(QStringLiteral("Восстановить"), this, [this] {
        if (gui::ChildWindow *c = activeChild())
            c->subWindow()->showNormal();
    });
    minimizeAction_ = panelMenu_->addAction(QStringLiteral("Свернуть"), this, [this] {
        if (gui::ChildWindow *c = activeChild())
            c->subWindow()->showMinimized();
    });
    maximizeAction_ = panelMenu_->addAction(QStringLiteral("Развернуть"), this, [this] {
        if (gui::ChildWindow *c = activeChild())
            c->subWindow()->showMaximized();
    });
    panelMenu_->addSeparator();
    closeAction_ = panelMenu_->addAction(QStringLiteral("Закрыть"), this, [this] {
        if (gui::ChildWindow *c = activeChild())
            c->subWindow()->close();
    });
    closeAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    closeAction_->setShortcutContext(Qt::WindowShortcut);
    addAction(closeAction_);
}

void MainWindow::updatePanelMenu()
{
    gui::ChildWindow *child = activeChild();
    QMdiSubWindow *sub = child ? child->subWindow() : nullptr;
    const bool any = sub != nullptr;
    const bool minimized = any && sub->isMinimized();
    const bool maximized = any && sub->isMaximized();
    restoreAction_->setEnabled(any && (minimized || maximized));
    minimizeAction_->setEnabled(any && !minimized);
    maximizeAction_->setEnabled(any && !maximized);
    closeAction_->setEnabled(any);
}

gui::ChildWindow *MainWindow::childByHandle(int handle) const
{
    if (handle <= 0)
        return nullptr;
    for (gui::ChildWindow *child : childWindows())
        if (child->handle() == handle)
            return child;
    return nullptr;
}

gui::ChildWindow *MainWindow::activeChild() const
{
    QMdiSubWindow *sub = mdiArea_->activeSubWindow();
    return sub ? qobject_cast<gui::ChildWindow *>(sub->widget()) : nullptr;
}

void MainWindow::AddChild(gui::ChildWindow &child)
{
    child.setObjectName(gui::ChildWindow::instanceName(childWindows(), child.formId()));
    // The frame takes the size of its window's hint; a window that chose its own size keeps it.
    const QSize chosen = child.testAttribute(Qt::WA_Resized) ? child.size() : QSize();
    QMdiSubWindow *sub = mdiArea_->addSubWindow(&child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(child.windowTitle());
    // Sized before it is shown: a frame that opens maximised (another window is) keeps the
    // chosen size for when it is restored, and a maximised frame is never resized.
    if (chosen.isValid()) {
        sub->ensurePolished();
        sub->resize(sub->sizeHint() - child.sizeHint() +
                    chosen.expandedTo(child.minimumSizeHint()));
    }
    sub->show();
    // The area places a new frame after the ones already open; a big window (or a small main
    // window) would stand partly outside what the area shows, its buttons out of reach.
    if (!sub->isMaximized())
        sub->setGeometry(gui::FitInto(sub->geometry(), gui::RoomFor(sub)));
    mdiArea_->setActiveSubWindow(sub);
    AddWindowTabs();
    // A window that changes its caption later (a document saved under a new name, a record
    // window on another row) shows the new one on its tab too.
    connect(&child, &QWidget::windowTitleChanged, panel_,
            [this, handle = child.handle()](const QString &caption) {
                panel_->setTabCaption(handle, caption);
            });
}

void MainWindow::AddWindowTabs()
{
    gui::ChildWindow *active = activeChild();
    for (gui::ChildWindow *child : childWindows()) {
        if (child->tag() == 0) {
            const QString caption = child->windowTitle();
            panel_->addTab(child->handle(), caption);
            child->setTag(child->handle());
            if (child == active)
                panel_->setCurrentHandle(child->handle());
        }
        SizeWindowTabs();
    }
}

void MainWindow::ActivateWindowTab(int handle)
{
    panel_->setCurrentHandle(handle);
    SizeWindowTabs();
}

void MainWindow::RemoveWindowTab(int handle)
{
    if (panel_->indexOf(handle) < 0)
        return;
    panel_->removeTab(handle);
    SizeWindowTabs();
}

void MainWindow::SizeWindowTabs()
{
    if (panel_->count() == 0) {
        panel_->setPanelColor(palette().color(QPalette::Button));
        return;
    }
    panel_->setPanelColor(windowColor_);
    if (layout_.panelSide == PanelSide::Left || layout_.panelSide == PanelSide::Right)
        return;
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    panel_->tabs()->setTabWidth(TabWidthFor(s ? s->geometry().width() : 1024, panel_->count()));
}

void MainWindow::bringForward(gui::ChildWindow *child)
{
    QMdiSubWindow *sub = child->subWindow();
    if (!sub)
        return;
    if (sub->isMinimized())
        sub->showNormal();
    mdiArea_->setActiveSubWindow(sub);
}

bool MainWindow::ShowOpenChild(const QString &formId, const QString &key)
{
    bool found = false;
    for (gui::ChildWindow *child : childWindows()) {
        if (!child->isOpenChildOf(formId, key))
            continue;
        bringForward(child);
        found = true;
    }
    return found;
}

bool MainWindow::ShowOpenDoc(const QString &kind, const QString &key)
{
    bool found = false;
    for (gui::ChildWindow *child : childWindows()) {
        if (!child->isOpenDocOf(kind, key))
            continue;
        bringForward(child);
        found = true;
    }
    return found;
}

void MainWindow::ActionCloseAllExecute()
{
    CloseChildWindows();
}

bool MainWindow::CloseChildWindows(gui::ChildWindow *except)
{
    const QList<QMdiSubWindow *> subs = mdiArea_->subWindowList(QMdiArea::CreationOrder);
    bool all = true;
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (!except || (*it)->widget() != except)
            all = (*it)->close() && all;
    return all;
}

bool MainWindow::EnterBaseAgain(const QString &safetyArchive)
{
    // The children stood on the files that were replaced: none may stay, whatever it asks.
    if (!CloseChildWindows()) {
        const QList<QMdiSubWindow *> subs = mdiArea_->subWindowList();
        for (QMdiSubWindow *sub : subs)
            delete sub;
    }
    return enterBaseAgain_ ? enterBaseAgain_(safetyArchive) : false;
}

void MainWindow::restoreBaseFolder()
{
    if (!baseFolder_.isEmpty())
        QDir::setCurrent(baseFolder_);
}

void MainWindow::onTabPicked(int handle)
{
    // The process works in the base folder; a child may have wandered off to pick a file.
    restoreBaseFolder();
    if (gui::ChildWindow *child = childByHandle(handle))
        bringForward(child);
}

void MainWindow::onSubWindowActivated()
{
    gui::ChildWindow *child = activeChild();
    if (!child)
        return;
    ActivateWindowTab(child->handle());
    if (!child->helpTopic().isEmpty())
        helpTopic_ = child->helpTopic();
}

const data::UserInfo &MainWindow::userInfo() const
{
    return operators_->userInfo();
}

data::TDMform *MainWindow::dataModule() const
{
    return operators_->dataModule();
}

common::Messenger &MainWindow::messenger() const
{
    return operators_->messenger();
}

void MainWindow::ShowHelp()
{
    help_->HelpItemClick();
}

void MainWindow::ShowPayMonth()
{
    operators_->ShowPayMonth();
}

void MainWindow::ShowStatusBar()
{
    operators_->ShowStatusBar();
}

void MainWindow::buildProgressGauge()
{
    // Blue, bold, with its percentage; hidden until a long operation shows it.
    gauge_ = new QProgressBar;
    gauge_->setObjectName(QStringLiteral("ProgressGauge"));
    gauge_->setFixedSize(300, 18);
    gui::ProgressWindow::styleGauge(*gauge_);
    statusBar()->addPermanentWidget(gauge_);
    gauge_->hide();
}

QProgressBar *MainWindow::ProgressGauge()
{
    if (!gauge_)
        buildProgressGauge();
    progressWindow_ = std::make_unique<gui::ProgressWindow>();
    return gauge_;
}

void MainWindow::giveBackProgressGauge()
{
    if (!gauge_) {
        buildProgressGauge();
        progressWindow_ = std::make_unique<gui::ProgressWindow>();
        return;
    }
    statusBar()->addPermanentWidget(gauge_);
    gauge_->hide();
}

void MainWindow::placePanel()
{
    // Rebuild the frame around the window area: the colour strip on its side first (it spans
    // the whole width or height), then the panel on its side of what remains.
    QWidget *central = centralWidget();
    delete central->layout();
    auto isHorizontal = [](PanelSide s) { return s == PanelSide::Top || s == PanelSide::Bottom; };
    auto *outer = new QBoxLayout(isHorizontal(layout_.stripSide) ? QBoxLayout::TopToBottom
                                                                 : QBoxLayout::LeftToRight);
    auto *inner = new QBoxLayout(isHorizontal(layout_.panelSide) ? QBoxLayout::TopToBottom
                                                                 : QBoxLayout::LeftToRight);
    for (QBoxLayout *l : {outer, inner}) {
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
    }
    const bool panelFirst =
        layout_.panelSide == PanelSide::Top || layout_.panelSide == PanelSide::Left;
    if (panelFirst)
        inner->addWidget(panel_);
    inner->addWidget(mdiArea_, 1);
    if (!panelFirst)
        inner->addWidget(panel_);

    if (isHorizontal(layout_.stripSide)) {
        strip_->setFixedHeight(4);
        strip_->setMinimumWidth(0);
        strip_->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        strip_->setFixedWidth(4);
        strip_->setMinimumHeight(0);
        strip_->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    const bool stripFirst =
        layout_.stripSide == PanelSide::Top || layout_.stripSide == PanelSide::Left;
    if (stripFirst)
        outer->addWidget(strip_);
    outer->addLayout(inner, 1);
    if (!stripFirst)
        outer->addWidget(strip_);
    central->setLayout(outer);
    panel_->applyLayout(layout_);
    // A window already shown (the settings window's preview) takes the new frame at once; a
    // layout set on a shown widget is otherwise not laid out until something else asks.
    outer->activate();
}

void MainWindow::LayoutWindowPanel(int position, int orientation, int height, int width)
{
    layout_ = app::LayoutWindowPanel(layout_, position, orientation, height, width, keptHeight_);
    TabStyle style = tabStyle_;
    if (layout_.slantsBecomeCutCorners && style != TabStyle::RoundCorners)
        style = TabStyle::CutCorners;
    panel_->tabs()->setTabStyle(style);
    placePanel();
    SizeWindowTabs();
}

void MainWindow::SetPanelStyle(int panelView)
{
    if (const auto style = TabStyleFor(panelView)) {
        tabStyle_ = *style;
        panel_->tabs()->setTabStyle(*style);
    }
    panel_->tabs()->setTabColor(windowColor_);
    QPalette pal = strip_->palette();
    pal.setColor(QPalette::Window, windowColor_);
    strip_->setPalette(pal);
}

void MainWindow::SetHintStyle(int mode, int corner, quint32 color)
{
    hintMode_ = mode == 1 ? 1 : 0;
    if (corner >= 0 && corner <= 4)
        hintCorner_ = corner;
    QPalette pal = QToolTip::palette();
    pal.setColor(QPalette::ToolTipBase, color == 0
                                            ? QApplication::palette().color(QPalette::ToolTipBase)
                                            : ColorFromBgr(color));
    QToolTip::setPalette(pal);
}

void MainWindow::setWindowColor(quint32 colorWin)
{
    windowColor_ = PanelColor(colorWin);
    panel_->tabs()->setTabColor(windowColor_);
    QPalette pal = strip_->palette();
    pal.setColor(QPalette::Window, windowColor_);
    strip_->setPalette(pal);
    SizeWindowTabs();
}

void MainWindow::applyPanelSettings(const PanelSettings &s)
{
    SetPanelStyle(s.PANELVIEW);
    LayoutWindowPanel(s.PANELOR, s.PANELHV, 0, s.PANELLEN);
    PanelTabBar *tabs = panel_->tabs();
    tabs->setSoftCorners(s.CORNERS);
    tabs->setColoredTabs(s.COLORBUT);
    tabs->setBoldCurrent(s.MSGBOLD);
    tabs->setMovable(s.TABDRAG);
    keptPosition_ = s.PANELOR;
    keptOrientation_ = s.PANELHV;
    keptWidth_ = s.PANELLEN;
    keptHeight_ = s.PANELH;
    setWindowColor(s.COLORWIN);
    SetPanelStyle(-1); // the new colour on the tabs and the strip, the style kept
    SetHintStyle(s.HINT, s.CORNER, s.COLORHINT);
}

void MainWindow::relayoutWindowPanel()
{
    keptHeight_ = ClampPanelHeight(keptHeight_);
    LayoutWindowPanel(keptPosition_, keptOrientation_, keptHeight_, keptWidth_);
}

} // namespace app
