#include "payroll/reindex/reindex_window.h"

#include "payroll/reindex/reindex_texts.h"
#include "payroll/shared/service_texts.h"
#include "payroll/shared/service_windows.h"

#include "common/messenger.h"
#include "data/data_module.h"
#include "gui/window_host.h"
#include "platform/sound_player.h"
#include "richtext/document_view.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QToolTip>
#include <QVBoxLayout>

namespace payroll {

ReindexWindow *ReindexWindow::Execute(gui::WindowHost &host)
{
    if (host.ShowOpenChild(QString::fromLatin1(kFormId), {}))
        return nullptr;
    if (!host.dataModule())
        return nullptr;
    auto *window = new ReindexWindow(host);
    window->status_->setText(QStringLiteral("Отмеченно ") +
                             QString::number(window->list_->count()) +
                             QStringLiteral(" файлов..."));
    if (!window->FillFileList()) {
        delete window;
        return nullptr;
    }
    window->showInHost(host);
    return window;
}

ReindexWindow::ReindexWindow(gui::WindowHost &host)
    : gui::ChildWindow(QString::fromLatin1(kFormId)), host_(host), recovery_(*host.dataModule()),
      doc_(ReindexStyles()), view_(new richtext::DocumentView),
      all_(new QCheckBox(QStringLiteral("Все файлы"))), list_(new QListWidget),
      rebuild_(new QPushButton(QStringLiteral("Восстановить"))),
      close_(new QPushButton(QStringLiteral("Закрыть"))), statusBar_(new QStatusBar),
      status_(new QLabel)
{
    setWindowTitle(QStringLiteral("Восстановление индексных файлов "));
    setHelpTopic(QString::fromLatin1(kHelpTopic));
    resize(720, 460);
    view_->setObjectName(QStringLiteral("rv"));
    view_->setRichDocument(&doc_);
    QPalette face = view_->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    view_->setPalette(face);
    all_->setObjectName(QStringLiteral("CheckBox1"));
    list_->setObjectName(QStringLiteral("RxCheckListBox1"));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    rebuild_->setObjectName(QStringLiteral("BitBtn1"));
    close_->setObjectName(QStringLiteral("BitBtn2"));
    SetUpStatusPanels(*statusBar_, *status_, 200);

    auto *left = new QVBoxLayout;
    left->addWidget(all_);
    left->addWidget(list_, 1);
    auto *body = new QHBoxLayout;
    body->addLayout(left, 2);
    body->addWidget(view_, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(rebuild_);
    buttons->addWidget(close_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    layout->addWidget(statusBar_);

    connect(all_, &QCheckBox::clicked, this, &ReindexWindow::CheckBox1Click);
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (filling_)
            return;
        recovery_.setTicked(list_->row(item), item->checkState() == Qt::Checked);
        ClickCheck();
    });
    connect(rebuild_, &QPushButton::clicked, this, &ReindexWindow::SBindexClick);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
}

ReindexWindow::~ReindexWindow()
{
    // The view outlives the document (its widget goes with the base class): it lets go first.
    view_->setRichDocument(nullptr);
}

bool ReindexWindow::FillFileList()
{
    if (!CloseOtherWindows(host_, this))
        return false;
    recovery_.Load();
    filling_ = true;
    list_->clear();
    for (int i = 0; i < recovery_.count(); ++i) {
        auto *item = new QListWidgetItem(recovery_.description(i), list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    filling_ = false;
    all_->setChecked(true);
    CheckBox1Click();
    ShowReindexText(0);
    return true;
}

void ReindexWindow::CheckBox1Click()
{
    recovery_.setAll(all_->isChecked());
    showTicks();
    ClickCheck();
}

void ReindexWindow::showTicks()
{
    filling_ = true;
    for (int i = 0; i < list_->count() && i < recovery_.count(); ++i)
        list_->item(i)->setCheckState(recovery_.ticked(i) ? Qt::Checked : Qt::Unchecked);
    filling_ = false;
}

void ReindexWindow::ClickCheck()
{
    rebuild_->setEnabled(recovery_.tickedCount() > 0);
    status_->setText(recovery_.StatusText());
}

void ReindexWindow::SBindexClick()
{
    const IndexRecovery::Result result = recovery_.Rebuild();
    showTicks();
    // The rebuild unticks files: "Все файлы" says so too.
    all_->setChecked(recovery_.count() > 0 && recovery_.tickedCount() == recovery_.count());
    if (result.warned()) {
        platform::SoundPlayer::instance().PlaySoundFile(
            QDir(host_.dataModule()->ProgramFolder()).filePath(QStringLiteral("Error.wav")));
        ShowReindexText(2, result.busy);
        ClickCheck();
        return;
    }
    if (!result.skipped.isEmpty()) {
        // The skipped tables were reported one by one and stay ticked for another attempt.
        ClickCheck();
        return;
    }
    rebuild_->setEnabled(false);
    status_->setText(QStringLiteral("Успешное завершение операции..."));
    ShowReindexText(1);
}

void ReindexWindow::ShowReindexText(int kind, int number)
{
    payroll::ShowReindexText(doc_, kind, number);
    QPalette palette = view_->palette();
    palette.setColor(QPalette::Base, kind == 1 ? QToolTip::palette().color(QPalette::ToolTipBase)
                                               : palette.color(QPalette::Button));
    view_->setPalette(palette);
    if (kind == 1)
        CentreTextVertically(doc_, view_->viewport()->height());
}

void ReindexWindow::closeEvent(QCloseEvent *event)
{
    gui::ChildWindow::closeEvent(event);
    if (event->isAccepted() && host_.dataModule())
        host_.dataModule()->OpenAll();
}

} // namespace payroll
