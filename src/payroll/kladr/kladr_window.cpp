/*
 * Runs the classifier load from a window: the widgets' signals feed their state to a KladrLoader,
 * and a click on the load button calls its Load on the GUI thread. While that call lasts, Progress
 * keeps the window alive by handling events, so a click on the abort button can set a flag that
 * the loader reads back through the sink. The loading_ flag holds for the whole run and blocks a
 * second start, folder checks and closing. Execute fills the regions before the window is shown,
 * and each later change of marks or folder decides again whether loading is possible.
 */
#include "payroll/kladr/kladr_window.h"

#include "payroll/address/address_window.h"
#include "payroll/shared/service_windows.h"

#include "common/messenger.h"
#include "common/progress_sink.h"
#include "data/data_module.h"
#include "gui/button_edit.h"
#include "gui/gauge_loan.h"
#include "gui/window_host.h"
#include "platform/desktop_open.h"
#include "platform/settings_store.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

namespace payroll {

// The gauge lent to the status bar, and the window's own turn between rows: pending events are
// handled now and then (the abort button, the gauge, other windows), while the window's other
// controls are disabled so that nothing reopens the file being read.
class KladrWindow::Progress : public common::ProgressSink
{
public:
    Progress(KladrWindow &window, gui::GaugeLoan &gauge) : window_(window), gauge_(gauge) {}
    void begin(const common::ProgressTexts &texts) override { gauge_.begin(texts); }
    void setMaximum(int maximum) override { gauge_.setMaximum(maximum); }
    void setPosition(int position) override
    {
        // The gauge handles pending events whenever it moves: it moves, and the status line
        // follows the row, a few times a second only.
        if (clock_.isValid() && clock_.elapsed() < 50)
            return;
        // The clock is invalid until the first call, which therefore passes. It restarts before
        // the events are handled, so their time counts towards the 50 ms: of calls at 0, 20 and 60
        // ms, those at 0 and 60 move the gauge.
        clock_.start();
        window_.status_->setText(window_.rowStatus_);
        gauge_.setPosition(position);
        // Load occupies the GUI thread, so a click on the abort button can only arrive through
        // event handling like this.
        QApplication::processEvents();
    }
    void end() override
    {
        // The last rows may have fallen within the 50 ms pause, so the label is brought up to date
        // here without asking the clock.
        window_.status_->setText(window_.rowStatus_);
        gauge_.setPosition(1 << 30);
    }
    // The flag stays set until clearCancel, so a click made between two rows is still seen when
    // the loader next asks.
    bool cancelRequested() const override { return window_.abortAsked_; }
    void clearCancel() override { window_.abortAsked_ = false; }

private:
    KladrWindow &window_;
    gui::GaugeLoan &gauge_;
    QElapsedTimer clock_;
};

KladrWindow *KladrWindow::Execute(gui::WindowHost &host)
{
    if (host.ShowOpenChild(QString::fromLatin1(kFormId), {}))
        return nullptr;
    // Checked before construction, because the constructor dereferences the data module to build
    // the loader.
    if (!host.dataModule())
        return nullptr;
    auto *window = new KladrWindow(host);
    // The window has not been handed to the host yet, so a failed fill is undone by deleting it
    // here.
    if (!window->fillRegions()) {
        delete window;
        return nullptr;
    }
    window->showInHost(host);
    return window;
}

// The widgets are created without a parent; the layouts installed on this window at the end of the
// building code adopt them, and Qt then deletes them with the window.
KladrWindow::KladrWindow(gui::WindowHost &host)
    : gui::ChildWindow(QString::fromLatin1(kFormId)), host_(host),
      loader_(*host.dataModule(), host.messenger()), regions_(new QListWidget),
      all_(new QCheckBox(QStringLiteral("Все регионы"))), marked_(new QLabel),
      folder_(new gui::ButtonEdit), codePage_(new QComboBox),
      clear_(new QCheckBox(QStringLiteral("Очистить данные перед загрузкой"))),
      replace_(new QCheckBox(QStringLiteral("Перезаписать существующие объекты"))),
      load_(new QPushButton(QStringLiteral("Обновить КЛАДР"))),
      abort_(new QPushButton(QStringLiteral("Прервать обновление КЛАДР"))),
      look_(new QPushButton(QStringLiteral("Смотреть КЛАДР"))),
      close_(new QPushButton(QStringLiteral("Закрыть"))), download_(new QLabel),
      statusBar_(new QStatusBar), status_(new QLabel)
{
    setWindowTitle(QStringLiteral("Общероссийский классификатор адресов КЛАДР"));
    setHelpTopic(QString::fromLatin1(kHelpTopic));
    resize(820, 520);

    auto *text = new QLabel(QStringLiteral(
        "<p align=center><b><font color=navy>Обновить Общероссийский классификатор адресов "
        "КЛАДР</font></b></p><p>Перед загрузкой файлы КЛАДР должны быть извлечены из архивов в "
        "одну папку. Далее </p><p>&nbsp;&nbsp;&nbsp;1. Укажите регионы для загрузки КЛАДР<br>"
        "&nbsp;&nbsp;&nbsp;2. Укажите папку, где находятся файлы КЛАДР<br>"
        "&nbsp;&nbsp;&nbsp;3. Далее нажмите кнопочку<b><font color=blue> обновить КЛАДР."
        "</font></b></p>"));
    text->setObjectName(QStringLiteral("rvKLADR"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    regions_->setObjectName(QStringLiteral("RzCheckList1"));
    all_->setObjectName(QStringLiteral("CheckBoxReg"));
    marked_->setObjectName(QStringLiteral("LabelRegOn"));
    folder_->setObjectName(QStringLiteral("RzButtonEdit1"));
    folder_->setButtonIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    codePage_->setObjectName(QStringLiteral("ComboBoxCod"));
    // The order matters: folderCheck and BitBtnKladrOkClick take index 0 as Dos and index 1 as
    // Win.
    codePage_->addItems(
        {QStringLiteral("DOS-кодировка ASCII"), QStringLiteral("WIN-кодировка ANSI")});
    clear_->setObjectName(QStringLiteral("CheckBoxClear"));
    replace_->setObjectName(QStringLiteral("CheckBoxReplace"));
    load_->setObjectName(QStringLiteral("BitBtnKladrOk"));
    abort_->setObjectName(QStringLiteral("BitBtnKladrEsc"));
    look_->setObjectName(QStringLiteral("BitBtnLook"));
    close_->setObjectName(QStringLiteral("BitBtnClose"));

    const QString address =
        platform::SettingsStore().ReadRegValue(QString::fromLatin1(kDownloadSetting));
    const bool hasAddress =
        !address.trimmed().isEmpty() && address != QLatin1String(platform::SettingsStore::kNone);
    // The href only makes the label emit linkActivated; the address opened is the one captured by
    // the handler, read once at construction.
    download_->setText(QStringLiteral("<a href=\"x\">Скачать КЛАДР с сайта разработчика</a>"));
    download_->setVisible(hasAddress);
    connect(download_, &QLabel::linkActivated, this,
            [address] { platform::OpenWithDesktop(address); });

    auto *left = new QVBoxLayout;
    left->addWidget(all_);
    left->addWidget(regions_, 1);
    left->addWidget(marked_);

    auto *right = new QVBoxLayout;
    right->addWidget(text);
    right->addWidget(new QLabel(QStringLiteral("Укажите, где находятся файлы КЛАДР:")));
    right->addWidget(folder_);
    right->addWidget(
        new QLabel(QStringLiteral("Кодовая страница DBF-файлов\nавтоопределение кодировки")));
    right->addWidget(codePage_);
    right->addWidget(clear_);
    right->addWidget(replace_);
    right->addStretch();
    right->addWidget(download_);
    auto *buttons = new QGridLayout;
    buttons->addWidget(load_, 0, 0);
    buttons->addWidget(abort_, 0, 1);
    buttons->addWidget(look_, 1, 0);
    buttons->addWidget(close_, 1, 1);
    right->addLayout(buttons);

    auto *body = new QHBoxLayout;
    body->addLayout(left, 2);
    body->addLayout(right, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(statusBar_);
    gaugePanel_ = SetUpStatusPanels(*statusBar_, *status_, 200);

    // clicked fires for the user's action but not for setChecked, so fillRegions can tick the box
    // without running this. filling_ mutes itemChanged during the loop; otherwise every item would
    // recount the marks and check the folder again.
    connect(all_, &QCheckBox::clicked, this, [this](bool on) {
        loader_.setAllMarked(on);
        filling_ = true;
        for (int i = 0; i < regions_->count(); ++i)
            regions_->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        filling_ = false;
        countMarks();
    });
    connect(regions_, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (filling_)
            return;
        // The row serves as the index into the loader's regions, so the list must keep the order
        // in which fillRegions added them.
        loader_.setMarked(regions_->row(item), item->checkState() == Qt::Checked);
        countMarks();
    });
    connect(folder_, &gui::ButtonEdit::buttonClicked, this, &KladrWindow::RzButtonEdit1ButtonClick);
    connect(folder_, &QLineEdit::textChanged, this, [this] { folderCheck(); });
    connect(load_, &QPushButton::clicked, this, &KladrWindow::BitBtnKladrOkClick);
    connect(abort_, &QPushButton::clicked, this, &KladrWindow::BitBtnKladrEscClick);
    connect(look_, &QPushButton::clicked, this, &KladrWindow::BitBtnLookClick);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);

    chooseFolder = [this](const QString &start) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Выбор каталога КЛАДР"),
                                                 start);
    };
    setRunning(false);
}

KladrWindow::~KladrWindow() = default;

bool KladrWindow::fillRegions()
{
    if (!loader_.LoadRegions())
        return false;
    // Each item is already in the list when its check state is set, so itemChanged would fire; the
    // loader has marked every region itself.
    filling_ = true;
    regions_->clear();
    for (const KladrRegion &r : loader_.regions()) {
        auto *item = new QListWidgetItem(r.text, regions_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    filling_ = false;
    all_->setChecked(true);
    codePage_->setCurrentIndex(0);
    // The text comes after the code page reset, since its change runs folderCheck, which may
    // select another page. An empty setting changes nothing and emits no signal; countMarks below
    // makes the check in any case.
    folder_->setText(loader_.SettingFolder());
    countMarks();
    return true;
}

void KladrWindow::countMarks()
{
    marked_->setText(QStringLiteral("Отмечено %1 из %2")
                         .arg(loader_.markedCount())
                         .arg(loader_.regions().size()));
    folderCheck();
}

void KladrWindow::folderCheck()
{
    // During a load the loader's folder must stay as it was at the start, and the load button must
    // not be enabled again.
    if (loading_)
        return;
    loader_.setFolder(folder_->text().trimmed());
    const bool found = !loader_.SourceFile(QStringLiteral("KLADR.DBF")).isEmpty();
    if (found)
        codePage_->setCurrentIndex(loader_.DetectCodePage() == KladrCodePage::Dos ? 0 : 1);
    load_->setEnabled(found && loader_.markedCount() > 0);
}

void KladrWindow::RzButtonEdit1ButtonClick()
{
    const QString chosen = chooseFolder ? chooseFolder(folder_->text()) : QString();
    if (chosen.isEmpty())
        return;
    // A changed text runs folderCheck at once, so the loader already has the new folder when the
    // next line looks for the file.
    folder_->setText(chosen);
    if (loader_.SourceFile(QStringLiteral("KLADR.DBF")).isEmpty())
        host_.messenger().ErrorBox(folder_, QStringLiteral("Не нахожу КЛАДР"));
}

void KladrWindow::setRunning(bool running)
{
    // Set before the controls change, as folderCheck, closeEvent and escapeCloses rely on it. With
    // running true, canLoad is not evaluated and the folder is not searched.
    loading_ = running;
    load_->setEnabled(!running && loader_.canLoad());
    look_->setEnabled(!running);
    close_->setEnabled(!running);
    abort_->setEnabled(running);
    for (QWidget *w :
         std::initializer_list<QWidget *>{regions_, all_, folder_, codePage_, clear_, replace_})
        w->setEnabled(!running);
}

void KladrWindow::BitBtnKladrOkClick()
{
    // The method is public, so the disabled button alone would not stop a second call from
    // entering during a load.
    if (loading_)
        return;
    loader_.setFolder(folder_->text().trimmed());
    loader_.codePage = codePage_->currentIndex() == 0 ? KladrCodePage::Dos : KladrCodePage::Win;
    loader_.clearFirst = clear_->isChecked();
    loader_.overwrite = replace_->isChecked();
    // The callback only stores the text; Progress puts it on the label when the gauge moves, so
    // rows passing quickly cost no repaint.
    loader_.status = [this](const QString &text) { rowStatus_ = text; };
    // A request left from an earlier run, or made while nothing was loading, would otherwise count
    // against this one.
    abortAsked_ = false;
    setRunning(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    KladrLoader::Result result;
    {
        gui::GaugeLoan gauge(host_, *statusBar_, gaugePanel_);
        // Progress refers to the gauge, so it is declared after it and destroyed first. The block
        // ends the loan before the controls are enabled again.
        Progress progress(*this, gauge);
        result = loader_.Load(&progress);
    }
    QApplication::restoreOverrideCursor();
    loader_.status = nullptr;
    // Loaded also covers a run without STREET.DBF. For the other outcomes the line is cleared: the
    // loader has shown its message or the user stopped the load.
    status_->setText(result.outcome == KladrLoader::Result::Loaded
                         ? QStringLiteral("Обновили КЛАДР")
                         : QString());
    setRunning(false);
}

void KladrWindow::BitBtnKladrEscClick()
{
    // Nothing is interrupted here; the running Load finds the flag through
    // Progress::cancelRequested.
    abortAsked_ = true;
}

void KladrWindow::BitBtnLookClick()
{
    gui::AddressRequest request;
    request.caption = QStringLiteral("Просмотр КЛАДР");
    AddressWindow::Execute(host_, request);
}

bool KladrWindow::escapeCloses(QWidget *focused) const
{
    return !loading_ && gui::ChildWindow::escapeCloses(focused);
}

void KladrWindow::closeEvent(QCloseEvent *event)
{
    // A close event can arrive while Progress handles events, with Load still on the stack and
    // using this window and its loader, so it is refused until the load returns.
    if (loading_) {
        event->ignore();
        return;
    }
    gui::ChildWindow::closeEvent(event);
}

} // namespace payroll
