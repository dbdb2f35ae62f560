/*
 * Shows one report or algorithm definition as a window, gathers the period, run key, order and
 * options, and hands them to a ReportRun, which calls back into the window for messages, progress,
 * parameters and documents. Execute loads the definition, fills the controls from it, and only
 * then creates the run and shows the window. The month keys, the key list and the definition are
 * held in members that the controls mirror; updating_ is raised while code writes to the controls,
 * so their signals don't feed back into those members. The note is compared with the bytes last
 * shown and stored when it has changed.
 */
#include "reports/runner/runner_window.h"

#include "reports/definitions/definition_texts.h"
#include "reports/definitions/report_kinds.h"
#include "reports/engine/report_engine.h"
#include "reports/list/definition_editor_hook.h"
#include "reports/output/excel_output.h"
#include "reports/output/report_document.h"
#include "reports/run/report_run.h"
#include "reports/runner/parms_form.h"
#include "reports/runner/runner_hooks.h"
#include "reports/workspace/report_workspace.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "common/paths.h"
#include "data/data_module.h"
#include "data/user_info.h"
#include "gui/date_edit.h"
#include "gui/editors/rich_text_editor.h"
#include "gui/gauge_loan.h"

#include "gui/services.h"
#include "gui/tool_icons.h"
#include "gui/window_host.h"
#include "platform/desktop_open.h"
#include "richtext/rvf_format.h"
#include <QProgressBar>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace reports {

namespace {

// The number given to hasRight in setIdleButtons; without this right the properties button stays
// disabled even when a definition editor is registered.
constexpr int kRightEditDefinitions = 10; // "Править свойства отчетов"

// Lets names be compared without regard to case or outer blanks: " sprvop " becomes "SPRVOP".
QString upperTrimmed(const QString &text)
{
    return text.trimmed().toUpper();
}

// A driving table for the kind "SPI" is named by FILE; any other name gives none.
bool spiHasDrivingTable(const ReportDefinition &def)
{
    const QString file = upperTrimmed(def.FILE);
    return file == QLatin1String("MANTABLE") || file == QLatin1String("SPRVOP");
}

// The button is made without a parent and gets one when buildButtons adds it to the panel's
// layout. With autoDefault off, Enter doesn't press it where the window is a dialog.
QPushButton *pushButton(const QString &caption, const char *name)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// ---- opening

TFormReport *TFormReport::Open(gui::WindowHost &host, int recNo)
{
    data::TDMform *dm = host.dataModule();
    if (!dm)
        return nullptr;
    // A number below 1 asks for the standard statement; when the search gives 0 there is none, and
    // no window is made.
    if (recNo < 1 && (recNo = FindStandardStatement(*dm)) == 0)
        return nullptr;
    const QString key = QString::number(recNo);
    // Keeps one window per definition: the key is the record number as text, the same value
    // openDefinition passes to setWindowKey. If no child matches, control falls through to a new
    // window.
    if (host.ShowOpenChild(kFormId, key))
        for (gui::ChildWindow *child : host.childWindows())
            if (child->isOpenChildOf(kFormId, key))
                return qobject_cast<TFormReport *>(child);
    // After a failed Execute the window has already arranged its own deletion, so it must not be
    // deleted here as well.
    auto *window = new TFormReport(host);
    return window->Execute(recNo) ? window : nullptr;
}

// The controls come first because the gauge is built on status_, which buildControls creates.
TFormReport::TFormReport(gui::WindowHost &host, QWidget *parent)
    : gui::ChildWindow(kFormId, parent), host_(host)
{
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    gauge_ = std::make_unique<gui::GaugeLoan>(host_, *status_);
}

// Defined here, where ReportRun and GaugeLoan are complete types, as the unique_ptr members need
// in order to delete them.
TFormReport::~TFormReport() = default;

// Returns true with the window shown and ready to run. On false the window is closed and due for
// deletion, so the caller must not use it any longer.
bool TFormReport::Execute(int recNo)
{
    data::TDMform *dm = host_.dataModule();
    // The same substitution as in Open, for a caller that creates the window itself. A result of 0
    // is caught by the check that follows.
    if (dm && recNo < 1)
        recNo = FindStandardStatement(*dm);
    if (!dm || recNo < 1 || !openDefinition(recNo)) {
        // Nothing to run: the window, perhaps already shown by its creator, goes.
        close();
        // Harmless after close(), which also schedules deletion through WA_DeleteOnClose: Qt
        // deletes the object once however often it is asked. The object lives until control is
        // back in the event loop, so the return below is still valid.
        deleteLater();
        return false;
    }
    // Made after openDefinition, which means the first setIdleButtons call sees a null run_; that
    // is why run_ is tested before each use there.
    run_ = std::make_unique<ReportRun>(*dm, *this, host_.mainCalculation());
    showInHost(host_);
    return true;
}

// Fills the window from record recNo and returns false, with def_ untouched, when the record can't
// be loaded. The mode, canRun_ and fileKey_ must be set before initReportForm, whose last step
// sets the buttons from them.
bool TFormReport::openDefinition(int recNo)
{
    data::TDMform &dm = *host_.dataModule();
    const std::optional<ReportDefinition> def = LoadDefinition(dm, recNo);
    if (!def)
        return false;
    def_ = *def;
    dm.ReportSubtitle.clear(); // a subtitle left by an earlier run is no title of this one
    setWindowKey(QString::number(recNo));
    setWindowTitle(def_.NAMEOT);
    const bool algorithm = IsAlgorithm(def_);
    setHelpTopic(algorithm ? QStringLiteral("zarrasgo.htm") : QStringLiteral("zarotgo.htm"));
    // Forms the names of both the note file and the result file, see noteFile and resultFile.
    fileKey_ = RunFileKey(algorithm, def_.NO_OT, dm.TempFileNumber);

    // Hiding panel9_ takes both period groups away for an algorithm. A report shows just one of
    // them: a nonzero TYPEDAT gives the day fields, zero the month lists.
    if (algorithm) {
        panel9_->hide();
        btnLast_->setText(QStringLiteral("Последний протокол"));
        btnProps_->setText(QStringLiteral("Свойства алгоритма"));
    } else {
        dayMode_ = def_.TYPEDAT != 0;
        groupDays_->setVisible(dayMode_);
        groupMonths_->setVisible(!dayMode_);
    }
    // A definition of kind SPI without one of the two driving tables still opens, so its note and
    // properties stay reachable, but its run button is disabled and startRun returns at once.
    canRun_ = KindOf(def_.ID_OT) != ReportKind::SPI || spiHasDrivingTable(def_);
    if (!canRun_)
        messenger().ErrorBox(nullptr, QStringLiteral("Ошибка!!!"));

    initReportForm();

    // Without the guard, clearing and refilling the combo box would call chooseKey halfway
    // through. The list for the first key is filled explicitly below instead.
    updating_ = true;
    cbKey_->clear();
    cbKey_->addItems(KeyChoices(def_));
    cbKey_->setCurrentIndex(0);
    updating_ = false;
    keys_ = FillKeyList(dm, cbKey_->currentText());
    fillKeyItems();

    // Hides the order and options panel. Its controls keep their values, and startRun still reads
    // them.
    oneEmployee_ = RunsForOneEmployee(algorithm, KeyChoices(def_));
    panel4_->setVisible(!oneEmployee_);
    const ReportKind kind = KindOf(def_.ID_OT);
    // Only a warning: the window opens and the definition can still be run.
    if (algorithm && kind != ReportKind::SR && kind != ReportKind::DOC)
        messenger().WarningBox(nullptr, QStringLiteral("Для алгоритма не указан тип отчета"));
    return true;
}

// Puts the period, options, note and order list back to what def_ holds.
void TFormReport::initReportForm()
{
    panel2_->hide();
    cbSort_->setEnabled(true);
    setPeriod(InitialPeriod(def_, common::CurrentPayMonth(), QDate::currentDate()));
    cbDescent_->setChecked(def_.DESCENT);
    cbItog_->setChecked(def_.ITOG_ONLY);
    // Enabled first because loadOrderList may lock it again for a definition without record
    // columns.
    cbItog_->setEnabled(true);
    // The two text boxes appear only for VAROT 1, yet they take their values from the definition
    // either way.
    const bool textOutput = def_.VAROT == 1;
    cbText_->setVisible(textOutput);
    cbDos_->setVisible(textOutput);
    cbText_->setChecked(def_.LOOKTXT);
    cbDos_->setChecked(def_.DOSCODIR);
    showNote();
    loadOrderList();
    // Comes last because the state of btnLast_ depends on sumSheet_, which loadOrderList has just
    // set.
    setIdleButtons();
}

// The order list and the templates, from the columns read without compiling.
void TFormReport::loadOrderList()
{
    data::TDMform &dm = *host_.dataModule();
    // The engine is a local one, used to read the columns and their kind; it is gone when the
    // method returns and has no part in the later run.
    ReportEngine engine(dm);
    engine.ctx.setDefinition(def_);
    const DefinitionTexts texts =
        ReadDefinitionTexts(def_, MaskMode::Run, ConditionMode::Run, messenger());
    engine.LoadColumnDefinitions(texts, false);
    sortList_ = FillSortList(def_, engine.columns);

    // Rebuilds the list and selects the entry FillSortList chose, so an order picked earlier in
    // this window is replaced.
    updating_ = true;
    cbSort_->clear();
    cbSort_->addItems(sortList_.entries);
    cbSort_->setCurrentIndex(sortList_.selected);
    updating_ = false;
    cbDescent_->setVisible(sortList_.descentShown);

    const ReportKind kind = engine.ctx.kind;
    // With no record columns in an SR or SPI definition, totals only is ticked and locked, so the
    // user can't untick it.
    if ((kind == ReportKind::SR || kind == ReportKind::SPI) && engine.columns.RecColumnCount == 0) {
        cbItog_->setChecked(true);
        cbItog_->setEnabled(false);
    }
    ReportWorkspace workspace(messenger());
    ReportDocument document(engine, workspace);
    document.masks = texts.masks;
    document.LoadTemplateMasks();
    // Kept for setIdleButtons and openLastResult, which use it to tell a workbook report from one
    // whose result is a document file.
    sumSheet_ = texts.masks.MaskSumSheet;
}

// ---- controls

void TFormReport::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildPeriodPanel());
    // The key list and the note both have stretch 1, so they share the spare height while the
    // other rows keep their own.
    layout->addWidget(buildKeyPanel(), 1);
    layout->addWidget(buildOptionsPanel());
    layout->addWidget(buildNotePanel(), 1);

    panel2_ = new QWidget;
    panel2_->setObjectName(QStringLiteral("Panel2"));
    labT_ = new QLabel;
    labT_->setObjectName(QStringLiteral("LabT"));
    labO_ = new QLabel;
    labO_->setObjectName(QStringLiteral("LabO"));
    auto *times = new QHBoxLayout(panel2_);
    times->setContentsMargins(0, 0, 0, 0);
    times->addWidget(labT_);
    times->addStretch();
    times->addWidget(labO_);
    // Shown by RunStarted and hidden again by RunEnded, so the times are visible only during a
    // run.
    panel2_->hide();
    layout->addWidget(panel2_);
    layout->addWidget(buildButtons());

    status_ = new QStatusBar;
    status_->setObjectName(QStringLiteral("StatusBar1"));
    status_->setSizeGripEnabled(false);
    statusText_ = new QLabel;
    statusText_->setMinimumWidth(300);
    auto *second = new QLabel;
    second->setMinimumWidth(50);
    status_->addWidget(statusText_, 1);
    status_->addWidget(second);
    layout->addWidget(status_);
}

QWidget *TFormReport::buildPeriodPanel()
{
    panel9_ = new QWidget;
    panel9_->setObjectName(QStringLiteral("Panel9"));
    auto *row = new QHBoxLayout(panel9_);
    row->setContentsMargins(0, 0, 0, 0);

    // Makes one quick-choice button with its own menu, owned by the button. It is called twice,
    // for month and for day mode; chooseQuick decides by dayMode_ which period to change.
    auto quickButton = [this](const char *name) {
        auto *b = new QToolButton;
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QStringLiteral("..."));
        b->setToolTip(QStringLiteral("Быстрый выбор интервала"));
        b->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(b);
        menu->setObjectName(QStringLiteral("PopupDay"));
        const QStringList captions = QuickChoiceCaptions();
        // The index is what chooseQuick receives, so the order of the captions is part of the
        // contract. Items 0 to 6 are the four quarters, the half-year, the nine months and the
        // year; the separator stands before item 7, January.
        for (int i = 0; i < captions.size(); ++i) {
            if (i == 7)
                menu->addSeparator();
            connect(menu->addAction(captions[i]), &QAction::triggered, this,
                    [this, i] { chooseQuick(i); });
        }
        b->setMenu(menu);
        return b;
    };

    // Month mode: year and month of each end, with the spin buttons stepping the month.
    groupMonths_ = new QGroupBox(QStringLiteral("Интервал отчета"));
    groupMonths_->setObjectName(QStringLiteral("GroupBox1"));
    auto *months = new QGridLayout(groupMonths_);
    // Builds the row of one end and stores its spinner and list in the members passed by
    // reference. The number which, 1 or 2, goes into the object names ("EditGod1", "EditGod2") and
    // into each handler, and which - 1 is the grid row.
    auto endControls = [&](int which, QSpinBox *&year, QComboBox *&month) {
        year = new QSpinBox;
        year->setObjectName(QStringLiteral("EditGod%1").arg(which));
        // Set before the signal is connected: the range moves the spinner from 0 to 1900, and that
        // must not count as a choice by the user.
        year->setRange(kFirstYear, kLastYear);
        month = new QComboBox;
        month->setObjectName(QStringLiteral("ComboBoxMes%1").arg(which));
        for (int m = 1; m <= 12; ++m)
            month->addItem(common::MonthName(m));
        QToolButton *down =
            gui::ArrowButton(Qt::LeftArrow, QStringLiteral("RzSpinButtons%1Down").arg(which));
        QToolButton *up =
            gui::ArrowButton(Qt::RightArrow, QStringLiteral("RzSpinButtons%1Up").arg(which));
        // Changing one end may move the other, so the handler changes the two keys and then
        // redraws both ends from them.
        connect(year, &QSpinBox::valueChanged, this, [this, which](int y) {
            if (updating_)
                return;
            SetPeriodYear(which, y, monthFrom_, monthTo_);
            showMonthPeriod();
        });
        connect(month, &QComboBox::currentIndexChanged, this, [this, which](int m) {
            if (updating_)
                return;
            // List rows count from 0 and months from 1: row 2 is March, month 3.
            SetPeriodMonth(which, m + 1, monthFrom_, monthTo_);
            showMonthPeriod();
        });
        connect(down, &QToolButton::clicked, this, [this, which] { stepMonth(which, -1); });
        connect(up, &QToolButton::clicked, this, [this, which] { stepMonth(which, 1); });
        const int r = which - 1;
        months->addWidget(new QLabel(which == 1 ? QStringLiteral("с") : QStringLiteral("по")), r,
                          0);
        months->addWidget(month, r, 1);
        months->addWidget(year, r, 2);
        months->addWidget(down, r, 3);
        months->addWidget(up, r, 4);
    };
    endControls(1, year1_, month1_);
    endControls(2, year2_, month2_);
    labelDat_ = new QLabel;
    labelDat_->setObjectName(QStringLiteral("LabelDat"));
    labelDat_->setAlignment(Qt::AlignCenter);
    months->addWidget(labelDat_, 2, 0, 1, 4);
    months->addWidget(quickButton("RzToolButton2"), 2, 4);

    // Day mode: the two dates.
    groupDays_ = new QGroupBox(QStringLiteral("Интервал отчета"));
    groupDays_->setObjectName(QStringLiteral("GroupBoxDay"));
    auto *days = new QGridLayout(groupDays_);
    date1_ = new gui::DateEdit;
    date1_->setObjectName(QStringLiteral("DateEdit1"));
    date2_ = new gui::DateEdit;
    date2_->setObjectName(QStringLiteral("DateEdit2"));
    for (gui::DateEdit *e : {date1_, date2_}) {
        e->checkOnLeave(host_.messenger());
        // textChanged also fires when the program fills the field, so code that sets both dates
        // raises updating_ around it.
        connect(e, &QLineEdit::textChanged, this, [this] { dayChanged(); });
    }
    days->addWidget(new QLabel(QStringLiteral("Начало")), 0, 0);
    days->addWidget(date1_, 0, 1);
    days->addWidget(new QLabel(QStringLiteral("Конец")), 0, 2);
    days->addWidget(date2_, 0, 3);
    labelDay_ = new QLabel;
    labelDay_->setObjectName(QStringLiteral("LabelDay"));
    labelDay_->setAlignment(Qt::AlignCenter);
    days->addWidget(labelDay_, 1, 0, 1, 3);
    days->addWidget(quickButton("RzToolButton1"), 1, 3, Qt::AlignRight);
    // openDefinition decides which of the two groups is seen.
    groupDays_->hide();

    row->addStretch();
    row->addWidget(groupMonths_);
    row->addWidget(groupDays_);
    row->addStretch();
    return panel9_;
}

QWidget *TFormReport::buildKeyPanel()
{
    auto *group = new QGroupBox(QStringLiteral("Ключ выполнения"));
    auto *col = new QVBoxLayout(group);
    cbKey_ = new QComboBox;
    cbKey_->setObjectName(QStringLiteral("cbKey"));
    connect(cbKey_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!updating_)
            chooseKey(i);
    });
    keyItems_ = new QListWidget;
    keyItems_->setObjectName(QStringLiteral("RxCheckListBoxKey"));
    keyItems_->setFlow(QListView::TopToBottom);
    keyItems_->setWrapping(true);
    keyItems_->setResizeMode(QListView::Adjust);
    // Copies a tick into keys_, from which startRun takes the checked values. A row number serves
    // directly as the index into keys_.items because fillKeyItems adds the rows in that order. The
    // signal also fires while the list is being filled, hence the guard.
    connect(keyItems_, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int i = keyItems_->row(item);
        if (!updating_ && i >= 0 && size_t(i) < keys_.items.size())
            keys_.items[size_t(i)].checked = item->checkState() == Qt::Checked;
    });
    col->addWidget(cbKey_);
    col->addWidget(keyItems_, 1);
    return group;
}

QWidget *TFormReport::buildOptionsPanel()
{
    panel4_ = new QWidget;
    panel4_->setObjectName(QStringLiteral("Panel4"));
    auto *grid = new QGridLayout(panel4_);
    grid->setContentsMargins(0, 0, 0, 0);
    cbSort_ = new QComboBox;
    cbSort_->setObjectName(QStringLiteral("cbSort"));
    cbSort_->setMinimumWidth(220);
    cbDescent_ = new QCheckBox(QStringLiteral("По убыванию"));
    cbDescent_->setObjectName(QStringLiteral("cbDescent"));
    cbItog_ = new QCheckBox(QStringLiteral("Выдавать только итоги"));
    cbItog_->setObjectName(QStringLiteral("CheckBoxItog"));
    cbText_ = new QCheckBox(QStringLiteral("Показать текстовый файл"));
    cbText_->setObjectName(QStringLiteral("cbText"));
    cbDos_ = new QCheckBox(QStringLiteral("DOS-кодировка"));
    cbDos_->setObjectName(QStringLiteral("cbDos"));
    auto *sortLabel = new QLabel(QStringLiteral("Сортировка"));
    sortLabel->setBuddy(cbSort_);
    grid->addWidget(sortLabel, 0, 0);
    grid->addWidget(cbSort_, 0, 1);
    grid->addWidget(cbDescent_, 0, 2);
    grid->addWidget(cbItog_, 1, 1);
    grid->addWidget(cbText_, 2, 1);
    grid->addWidget(cbDos_, 2, 2);
    grid->setColumnStretch(3, 1);
    return panel4_;
}

QWidget *TFormReport::buildNotePanel()
{
    auto *panel = new QWidget;
    auto *col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    noteLabel_ = new QLabel(QStringLiteral("Примечание:"));
    noteLabel_->setObjectName(QStringLiteral("RxLabel1"));
    noteLabel_->setCursor(Qt::PointingHandCursor);
    noteLabel_->setStyleSheet(QStringLiteral("QLabel:hover { text-decoration: underline; }"));
    // A QLabel has no clicked signal, so eventFilter watches for the mouse release on it.
    noteLabel_->installEventFilter(this);
    note_ = new gui::RichTextEditor;
    note_->setObjectName(QStringLiteral("rve"));
    note_->setReadOnly(true);
    // A long line of the note stays one line: the pane scrolls sideways.
    note_->setPageWrap(false);
    note_->setToolTip(QStringLiteral("Двойной клик - редактировать примечание"));
    note_->setMinimumHeight(80);
    // A double click may land on an inner widget of the editor instead of the editor itself, so
    // the filter goes on each child too.
    for (QWidget *w : note_->findChildren<QWidget *>())
        w->installEventFilter(this);
    note_->installEventFilter(this);
    col->addWidget(noteLabel_);
    col->addWidget(note_, 1);
    return panel;
}

QWidget *TFormReport::buildButtons()
{
    auto *panel = new QWidget;
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    btnRun_ = pushButton(QStringLiteral("Выполнить"), "BitBtn1");
    btnCancel_ = pushButton(QStringLiteral("Отменить"), "BitBtn2");
    btnCopy_ = pushButton(QStringLiteral("Копировать"), "BitBtnCopy");
    btnLast_ = pushButton(QStringLiteral("Последний отчет"), "SbLastOt");
    btnProps_ = pushButton(QStringLiteral("Свойства отчета"), "SbCharOt");
    btnDoc_ = pushButton(QStringLiteral("Документация"), "BitBtnDoc");
    connect(btnRun_, &QPushButton::clicked, this, &TFormReport::startRun);
    connect(btnCancel_, &QPushButton::clicked, this, &TFormReport::cancelOrClose);
    connect(btnLast_, &QPushButton::clicked, this, &TFormReport::openLastResult);
    // The definition editor, the reference documents and the copy dialog are other windows'
    // (definition_editor_hook.h, runner_hooks.h); their buttons are enabled once they register.
    connect(btnProps_, &QPushButton::clicked, this, [this] {
        loadOrderList();
        OpenDefinitionEditor(host_, def_.recNo);
    });
    connect(btnDoc_, &QPushButton::clicked, this, [this] {
        if (const auto &open = CurrentRunnerHooks().OpenDocumentation)
            open(host_, def_.recNo);
    });
    connect(btnCopy_, &QPushButton::clicked, this, [this] {
        // A copy is offered only once this window's run has made files. The folder OfferCopy gives
        // back is then stored with the definition.
        if (run_ && run_->FilesMade() > 0 && host_.dataModule())
            StoreCopyFolder(*host_.dataModule(), def_,
                            OfferCopy(run_->FilesMade(), def_.PATH_COPY));
    });
    for (QPushButton *b : {btnRun_, btnCancel_, btnCopy_, btnLast_, btnProps_, btnDoc_})
        row->addWidget(b);
    row->addStretch();
    return panel;
}

// ---- buttons and their states

void TFormReport::setIdleButtons()
{
    // Works out each button's state from scratch, both when a definition is opened and after a
    // run, so nothing has to remember the states from before the run.
    const RunnerHooks &hooks = CurrentRunnerHooks();
    btnRun_->setEnabled(canRun_);
    btnDoc_->setEnabled(bool(hooks.OpenDocumentation));
    btnProps_->setEnabled(DefinitionEditorAvailable() &&
                          host_.userInfo().hasRight(kRightEditDefinitions));
    btnCopy_->setEnabled(bool(hooks.CopyMadeFiles) && run_ && run_->FilesMade() > 0);
    const data::TDMform *dm = host_.dataModule();
    // A workbook report opens the copy of the period set when pressed, or says there is none.
    btnLast_->setEnabled(dm &&
                         (WorkbookTemplateKind(sumSheet_) != WorkbookTemplate::None ||
                          QFileInfo::exists(common::PathUnder(dm->BaseFolder(), resultFile()))));
}

// False also while run_ is null, before Execute has created it.
bool TFormReport::runActive() const
{
    return run_ && run_->Active();
}

// A path relative to the base folder; users pass it through PathUnder or give it to the document
// window. The key "7" would give "txt\prim7.rvf".
QString TFormReport::noteFile() const
{
    return QStringLiteral("txt\\prim") + fileKey_ + QStringLiteral(".rvf");
}

// Shares fileKey_ with the note file but has the prefix "ot", so the two never collide.
QString TFormReport::resultFile() const
{
    return QStringLiteral("txt\\ot") + fileKey_ + QStringLiteral(".rvf");
}

// Checks the dates, copies the state of the controls into a RunChoices and runs it. The call
// returns when the run is over; meanwhile events are handled through ProcessEvents.
void TFormReport::startRun()
{
    if (!canRun_ || runActive() || !run_)
        return;
    const RunnerPeriod period = currentPeriod();
    // Only typed dates can be unfinished or out of order; the month keys are kept valid and
    // ordered by their controls. The focus goes to the field at fault so it can be corrected at
    // once.
    if (dayMode_ && !IsAlgorithm(def_)) {
        if (!gui::CheckDateEdit(messenger(), *date1_)) {
            date1_->setFocus();
            return;
        }
        if (!gui::CheckDateEdit(messenger(), *date2_)) {
            date2_->setFocus();
            return;
        }
        if (!gui::CheckPeriodOrder(messenger(), period.fromKey, period.toKey, date1_))
            return;
    }
    // A snapshot of the controls: the window doesn't touch it after handing it over, so clicks
    // made while the run handles events don't alter the choices.
    RunChoices c;
    c.DefRecNo = def_.recNo;
    c.PeriodFromKey = period.fromKey;
    c.PeriodToKey = period.toKey;
    c.DayMode = dayMode_;
    c.DayCaption = labelDay_->text();
    for (int i = 0; i < cbKey_->count(); ++i)
        c.OfferedKeys << cbKey_->itemText(i);
    // An empty combo box reports -1, which becomes 0 here; the same is done for the order.
    c.KeyIndex = std::max(cbKey_->currentIndex(), 0);
    // Nothing is added for the enterprise key, whose list is empty, and PassesKeyFilter then lets
    // every employee through.
    for (const KeyItem &item : keys_.items)
        if (item.checked)
            c.CheckedKeyValues.push_back(item.value);
    c.SortEnabled = cbSort_->isEnabled() && cbSort_->count() > 0;
    c.SortIndex = std::max(cbSort_->currentIndex(), 0);
    // isVisibleTo asks whether the box would show if the window did, so it is false when the box
    // or panel4_ around it is hidden. A hidden option is thus passed on as not enabled, even if it
    // is ticked.
    c.DescentEnabled = cbDescent_->isVisibleTo(this) && cbDescent_->isEnabled();
    c.Descending = cbDescent_->isChecked();
    c.TotalsOnly = cbItog_->isChecked();
    c.ShowText = cbText_->isChecked();
    c.DosEnabled = cbDos_->isVisibleTo(this) && cbDos_->isEnabled();
    c.DosCodePage = cbDos_->isChecked();

    // Events are handled during the run, so the window may be gone when Run returns. No member may
    // be touched before this pointer has been tested.
    QPointer<TFormReport> self(this);
    run_->Run(c);
    if (!self)
        return;
    // The run wrote its options back into MASSOT: keep what it wrote, the note as shown.
    if (std::optional<ReportDefinition> again = LoadDefinition(*host_.dataModule(), def_.recNo))
        def_ = *again;
    setIdleButtons();
}

// One button with two meanings: it asks an active run to stop, and otherwise closes the window.
void TFormReport::cancelOrClose()
{
    if (runActive())
        run_->RequestStop();
    else
        close();
}

void TFormReport::openLastResult()
{
    if (WorkbookTemplateKind(sumSheet_) != WorkbookTemplate::None) {
        // The workbook is looked up by the period now set in the controls, so changing the period
        // opens another copy.
        const RunnerPeriod period = currentPeriod();
        OpenLastWorkbook(host_.dataModule()->BaseFolder(), sumSheet_, period.fromKey, period.toKey,
                         messenger(), platform::OpenWithDesktop);
        return;
    }
    gui::DocumentWindowRequest r;
    r.caption = QStringLiteral("Отчет: ") + def_.NAMEOT;
    r.loadFile = resultFile();
    r.landscape = def_.ORIENT == 1;
    r.readOnly = def_.EDITREP;
    host_.services().OpenDocumentWindow(r);
}

// ---- period

void TFormReport::setPeriod(const RunnerPeriod &period)
{
    // Cuts both key forms down to the month: "20240315" and "202403" both give "202403".
    monthFrom_ = period.fromKey.left(6);
    monthTo_ = period.toKey.left(6);
    // A shift by 0 months moves nothing but lets ShiftPeriod bring the two ends into order.
    common::ShiftPeriod(1, 0, monthFrom_, monthTo_);
    // Without the guard, setting the first date would call dayChanged against the old second date
    // and could move it.
    updating_ = true;
    date1_->setDate(period.fromDate);
    date2_->setDate(period.toDate);
    updating_ = false;
    showMonthPeriod();
    showDayPeriod();
}

// Redraws the month controls from the keys: "202403" sets the year 2024 and list row 2, March. The
// guard keeps the half-updated controls from writing back into the keys. As it leaves updating_
// false, it must not be called inside another guarded stretch.
void TFormReport::showMonthPeriod()
{
    updating_ = true;
    year1_->setValue(monthFrom_.left(4).toInt());
    month1_->setCurrentIndex(monthFrom_.mid(4, 2).toInt() - 1);
    year2_->setValue(monthTo_.left(4).toInt());
    month2_->setCurrentIndex(monthTo_.mid(4, 2).toInt() - 1);
    updating_ = false;
    labelDat_->setText(common::PeriodText(monthFrom_, monthTo_));
}

void TFormReport::showDayPeriod()
{
    labelDay_->setText(common::DateRangeText(date1_->date(), date2_->date()));
}

void TFormReport::stepMonth(int which, int n)
{
    common::ShiftPeriod(which, n, monthFrom_, monthTo_);
    showMonthPeriod();
}

// Runs on each edit of either date and pulls the end up to the start when it lies earlier: from 10
// March to 5 March becomes 10 March for both.
void TFormReport::dayChanged()
{
    if (updating_)
        return;
    QDate to = date2_->date();
    const QDate from = date1_->date();
    KeepDayOrder(from, to);
    // The field is rewritten only when the end really moved, so an end date being typed is
    // otherwise left alone.
    if (to != date2_->date()) {
        updating_ = true;
        date2_->setDate(to);
        updating_ = false;
    }
    showDayPeriod();
}

void TFormReport::chooseQuick(int item)
{
    if (dayMode_) {
        QDate from = date1_->date(), to = date2_->date();
        // QuickDayChoice takes its year from the start date, so an invalid or empty start is
        // replaced by today.
        if (!from.isValid() || from == common::EmptyDate())
            from = QDate::currentDate();
        QuickDayChoice(item, from, to);
        updating_ = true;
        date1_->setDate(from);
        date2_->setDate(to);
        updating_ = false;
        showDayPeriod();
    } else {
        // The year comes from the start of the period: with 202311 to 202402 shown, the choice
        // falls in 2023.
        QuickMonthChoice(item, monthFrom_.left(4).toInt(), monthFrom_, monthTo_);
        showMonthPeriod();
    }
}

RunnerPeriod TFormReport::currentPeriod() const
{
    return ReadPeriodKeys(dayMode_, monthFrom_, monthTo_, date1_->date(), date2_->date());
}

// ---- key

void TFormReport::chooseKey(int index)
{
    if (index < 0)
        return;
    const QString text = cbKey_->itemText(index);
    if (KeyModeOf(text) == keys_.mode)
        return; // the same key again changes nothing
    // Replaces the whole list, so ticks made under the previous key are lost; going back to that
    // key reads its list afresh.
    keys_ = FillKeyList(*host_.dataModule(), text);
    fillKeyItems();
}

// Shows keys_ in the list, one row per item in the same order, which the itemChanged handler
// relies on.
void TFormReport::fillKeyItems()
{
    updating_ = true;
    keyItems_->clear();
    for (const KeyItem &k : keys_.items) {
        // Passing the list as parent appends the row and gives the list ownership of it.
        auto *item = new QListWidgetItem(k.text, keyItems_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(k.checked ? Qt::Checked : Qt::Unchecked);
    }
    updating_ = false;
}

// ---- note

QByteArray TFormReport::noteBytes() const
{
    return richtext::writeRvf(note_->document());
}

void TFormReport::showNote()
{
    note_->clear();
    if (!def_.PRIM.isEmpty()) {
        QString error;
        if (!note_->loadRvf(def_.PRIM, &error)) {
            // A note this program cannot read is told in its place and stays as stored.
            note_->clear();
            note_->insertText(error);
        }
    }
    note_->setModified(false);
    // The baseline is what the editor writes back, not the stored PRIM, as the two may differ in
    // bytes for the same note. Otherwise merely opening a window could count as an edit. For an
    // unreadable note the error text becomes the baseline, so closing doesn't store it over the
    // original.
    noteShown_ = noteBytes();
}

// Saves the note to its file and opens that file in a document window, which also saves to it. If
// the file can't be written, the error is shown and no window opens.
void TFormReport::openNote()
{
    const data::TDMform *dm = host_.dataModule();
    if (!dm)
        return;
    QString error;
    if (!note_->saveFile(common::PathUnder(dm->BaseFolder(), noteFile()), &error)) {
        messenger().ErrorBox(nullptr, error);
        return;
    }
    gui::DocumentWindowRequest r;
    r.callerName = objectName();
    r.callerEditor = note_;
    r.caption = QStringLiteral("Примечание: ") + def_.NAMEOT;
    r.loadFile = noteFile();
    r.saveFile = noteFile();
    if (host_.services().OpenDocumentWindow(r) != gui::ServiceAnswer::Done)
        return;
    noteOpened_ = true;
    // The document window gives the edited note back into the note editor when it closes;
    // what came back changed is stored at once.
    const QList<gui::ChildWindow *> open = host_.childWindows();
    // The last child window is taken to be the one just opened; if it is this window itself, there
    // is nothing to wait for.
    if (!open.isEmpty() && open.last() != this)
        connect(open.last(), &QObject::destroyed, this, [self = QPointer<TFormReport>(this)] {
            if (self && self->noteBytes() != self->noteShown_)
                self->saveNote();
        });
}

// Stores the editor's note in the definition; false means it wasn't stored, and closeEvent then
// asks whether to close all the same.
bool TFormReport::saveNote()
{
    data::TDMform *dm = host_.dataModule();
    if (!dm)
        return false;
    // The change is made on a copy because WriteDefinition takes both the new and the old state.
    // def_ follows only after a successful write, so it keeps matching what is stored.
    ReportDefinition changed = def_;
    changed.PRIM = noteBytes();
    if (!WriteDefinition(*dm, changed, def_))
        return false; // told; the note stays in the editor
    def_.PRIM = changed.PRIM;
    // Moves the baseline forward, so closing the window doesn't store the same note again.
    noteShown_ = changed.PRIM;
    note_->setModified(false);
    return true;
}

// ---- RunHost

common::Messenger &TFormReport::messenger()
{
    return host_.messenger();
}

// Null once closeEvent has released the gauge.
common::ProgressSink *TFormReport::progress()
{
    return gauge_.get();
}

// The dialog works on the caller's list itself, and an empty caption is replaced by the
// definition's name. The result is that of the dialog's Execute.
bool TFormReport::AskParameters(std::vector<InfoParm> &parameters, const QString &caption)
{
    TFormParms dialog(parameters, int(parameters.size()),
                      IsAlgorithm(def_) ? QStringLiteral("r") : QStringLiteral("ot"),
                      caption.isEmpty() ? def_.NAMEOT : caption, messenger(), this);
    return dialog.Execute();
}

// Locks the buttons that would start another run or open something beside it. Cancel stays enabled
// and keeps the arrow cursor, so it looks usable under the wait cursor.
void TFormReport::RunStarted()
{
    for (QPushButton *b : {btnRun_, btnDoc_, btnProps_, btnLast_})
        b->setEnabled(false);
    setCursor(Qt::WaitCursor);
    btnCancel_->setCursor(Qt::ArrowCursor);
    labT_->clear();
    labO_->clear();
    panel2_->show();
}

void TFormReport::RunEnded()
{
    // Recomputed instead of simply enabled, because the run may have made files to copy or a
    // result to open.
    setIdleButtons();
    unsetCursor();
    panel2_->hide();
    statusText_->clear();
}

void TFormReport::ShowStatus(const QString &text)
{
    statusText_->setText(text);
}

void TFormReport::ShowTimeEstimate(const QString &elapsed, const QString &remaining)
{
    labT_->setText(QStringLiteral("прошло ") + elapsed);
    labO_->setText(QStringLiteral("осталось ") + remaining);
}

// Lets the window react during a run, for instance to Cancel. A handler run from here may lead
// back to this method; pumping_ makes that inner call return at once, so event loops don't nest
// through it.
void TFormReport::ProcessEvents()
{
    if (pumping_)
        return;
    pumping_ = true;
    QCoreApplication::processEvents();
    pumping_ = false;
}

// Returns an empty string when the user cancels. A name typed without an extension gets one:
// "list" becomes "list.txt".
QString TFormReport::ChooseTextFile(const QString &suggested)
{
    QFileDialog dialog(this, QStringLiteral("Сохранить"), suggested,
                       QStringLiteral("Текстовый (*.txt)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

bool TFormReport::ShowDocument(const gui::DocumentWindowRequest &request)
{
    return host_.services().OpenDocumentWindow(request) == gui::ServiceAnswer::Done;
}

// Returns the folder to remember: the one passed in when no files were made or no copy hook is
// registered, else the hook's answer.
QString TFormReport::OfferCopy(int filesMade, const QString &folder)
{
    const auto &copy = CurrentRunnerHooks().CopyMadeFiles;
    if (filesMade <= 0 || !copy)
        return folder;
    return copy(host_, folder);
}

// ---- window events

void TFormReport::closeEvent(QCloseEvent *event)
{
    if (runActive()) {
        // Only a stop request; the run asks the user to confirm.
        run_->RequestStop();
        // The window must outlive its run, so it stays open here; the user closes it again once
        // the run has stopped.
        event->ignore();
        return;
    }
    // A window without a definition (none found) has no note to keep.
    if (def_.recNo > 0 && noteBytes() != noteShown_ && !saveNote() &&
        !messenger().ConfirmBox(nullptr, QStringLiteral("Примечание не сохранено. Закрыть окно "
                                                        "без сохранения примечания?"))) {
        event->ignore();
        return;
    }
    // The note file is only the working copy made by openNote, and removing one that was never
    // made does nothing. An empty fileKey_ means no definition was opened; the name would then be
    // the bare "txt\prim.rvf".
    if (const data::TDMform *dm = host_.dataModule(); dm && !fileKey_.isEmpty())
        QFile::remove(common::PathUnder(dm->BaseFolder(), noteFile()));
    // Released here, while status_ and the host are still there, and not left to the later
    // deletion.
    gauge_.reset();
    event->accept();
}

// Enter inside the note stays with the editor; elsewhere the base class decides.
bool TFormReport::enterMovesFocus(QWidget *focused) const
{
    if (focused && (focused == note_ || note_->isAncestorOf(focused)))
        return false;
    return gui::ChildWindow::enterMovesFocus(focused);
}

bool TFormReport::eventFilter(QObject *watched, QEvent *event)
{
    // isWidgetType is tested before the cast because a filter receives plain QObject pointers.
    const bool onNote = watched == note_ || (watched->isWidgetType() &&
                                             note_->isAncestorOf(static_cast<QWidget *>(watched)));
    if ((onNote && event->type() == QEvent::MouseButtonDblClick) ||
        (watched == noteLabel_ && event->type() == QEvent::MouseButtonRelease)) {
        // Opening waits until the mouse event has been dealt with, so the new window isn't created
        // inside the editor's own event handling. During a run the click is swallowed and nothing
        // opens.
        if (!runActive())
            QTimer::singleShot(0, this, &TFormReport::openNote);
        // Stops the event here, so a double click doesn't also reach the editor as a text
        // selection.
        return true;
    }
    return gui::ChildWindow::eventFilter(watched, event);
}

} // namespace reports
