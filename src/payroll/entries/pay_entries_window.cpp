/*
 * Shows one employee's pay rows in a grid, with an edit panel above it and a totals view below,
 * and passes what the user does to the PayEntries logic. That object holds the rows, the current
 * row and the edit mode; the window copies fields to and from it and redraws after a change.
 * Keyboard focus drives the flow: moving it out of the panel ends an entry, leaving the type field
 * checks the type, and leaving the personnel number loads that employee. Execute must therefore
 * open the rows, attach the model and connect the signals in that order before the window is
 * shown.
 */
#include "payroll/entries/pay_entries_window.h"

#include "common/messenger.h"
#include "common/numbers.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "data/run_lock.h"
#include "data/user_info.h"
#include "gui/button_edit.h"
#include "gui/date_edit.h"
#include "gui/numeric_edit.h"
#include "gui/tool_icons.h"
#include "gui/upper_case.h"
#include "gui/window_host.h"
#include "payroll/entries/entry_pickers.h"
#include "payroll/entries/entry_rules.h"
#include "payroll/entries/pay_rows_view.h"
#include "richtext/document.h"
#include "richtext/document_view.h"
#include "richtext/styles.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace payroll {

namespace {

const QString kHelpTopic = QStringLiteral("zarhand.htm");

// Accepts up to `length` digits, the empty text included, so a field can still be cleared: length
// 3 gives [0-9]{0,3}, which takes "", "7" and "125" but not "1250" or "12a". The parent owns the
// validator.
QValidator *digitsOnly(int length, QObject *parent)
{
    return new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(length)), parent);
}

QPushButton *panelButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// True for `outer` itself and for widgets nested in it, false for null. isAncestorOf stops at a
// window boundary, so a popup with a window of its own does not count as inside.
bool within(const QWidget *outer, const QWidget *w)
{
    return w && (w == outer || outer->isAncestorOf(w));
}

} // namespace

// ---- opening ----

PayEntriesWindow *PayEntriesWindow::Execute(gui::WindowHost &host, int recNo, int openMode)
{
    // The constructor dereferences the data module, so it has to be checked here, before a window
    // is made.
    data::TDMform *dm = host.dataModule();
    if (!dm)
        return nullptr;
    // The key is text; whatever TextToInt turns into 0 counts as no employee chosen, and no window
    // is built.
    if (common::TextToInt(dm->CurrentKey) == 0) {
        host.messenger().InfoBox(nullptr, QStringLiteral("Не выбран сотрудник"));
        return nullptr;
    }
    auto *w = new PayEntriesWindow(host, openMode);
    // The rows are opened before the model is built over them. On failure the window has not been
    // shown, so WA_DeleteOnClose would not free it and it is deleted by hand.
    if (!w->entries_->open(dm->CurrentKey, recNo, openMode)) {
        delete w;
        return nullptr;
    }
    w->setWindowKey(dm->CurrentKey);
    // Set while textChanged is still unconnected, so filling in the number does not start a second
    // search for the employee just opened.
    w->editTn_->setText(dm->CurrentKey);
    w->model_ = std::make_unique<EntriesModel>(*dm, *w->entries_, ReadEntryColumns(*dm));
    w->model_->setColorRules(ReadEntryColorRules(*dm, host.userInfo()));
    w->grid_->setModel(w->model_.get());
    w->setColumnWidths();
    // Has to follow setModel: the view gets its selection model there, and wire() connects to that
    // very object. A model set later would bring a new selection model without the connection.
    w->wire();
    w->selectCurrentInGrid();
    w->ShowCurrentRow();
    w->ShowTotals();
    w->setBrowseLook();
    w->showInHost(host);
    // The entry modes run the same handlers as the buttons, and only once the window is shown,
    // because those handlers work by moving the focus. The row they copy or edit is the one open()
    // made current.
    switch (openMode) {
    case PayEntries::NewEntry:
        w->SbNewClick();
        break;
    case PayEntries::CopyEntry:
        w->SbCopyClick();
        break;
    case PayEntries::EditEntry:
        w->SbEditClick();
        break;
    default:
        w->grid_->setFocus();
        break;
    }
    // Until this is set typedTn and leftTn do nothing, so focus moves during opening cannot reload
    // the employee. An activation that the window takes as its own sets it too.
    w->ready_ = true;
    return w;
}

PayEntriesWindow::PayEntriesWindow(gui::WindowHost &host, int openMode)
    : gui::ChildWindow(QString::fromLatin1(kFormId)), host_(host),
      entries_(std::make_unique<PayEntries>(*host.dataModule(), host.messenger(),
                                            host.mainCalculation())),
      totalsDoc_(std::make_unique<richtext::Document>(TotalsStyleSheet()))
{
    Q_UNUSED(openMode);
    // Closing destroys the window, so the pointer Execute returns is not an owning one and must
    // not be kept past the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setHelpTopic(kHelpTopic);
    setWindowTitle(QStringLiteral("Начисления-удержания расчетного месяца"));
    // Read once, when the window opens; a right granted or withdrawn later takes effect in the
    // next window. EnableEditFields applies it.
    mayChooseTypes_ = host.userInfo().hasRight(data::RightEditAlgorithms);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    buildToolbar(layout);
    buildEditPanel(layout);
    buildGrid(layout);
    rv_ = NewTotalsView(this, totalsDoc_.get());
    layout->addWidget(rv_);
    resize(860, 560);
}

PayEntriesWindow::~PayEntriesWindow()
{
    // The grid lets its model go before the model and the rows do.
    if (grid_)
        grid_->setModel(nullptr);
}

// ---- building ----

void PayEntriesWindow::buildToolbar(QVBoxLayout *layout)
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("PanelTop"));
    bar->setIconSize(QSize(20, 20));
    QStyle *s = style();
    // The name given here is the one wire() looks the button up by, so the two lists have to be
    // changed together.
    const auto add = [bar](const char *name, const QString &text, const QString &hint,
                           const QIcon &icon) {
        return AddToolButton(bar, name, text, hint, icon);
    };
    QToolButton *sbNew =
        add("SbNew", QStringLiteral("Новый"), QStringLiteral("Новый (F2)"), gui::PageIcon(false));
    QFont bold = sbNew->font();
    bold.setBold(true);
    sbNew->setFont(bold);
    add("SbCopy", {}, QStringLiteral("Копировать"), gui::PageIcon(true));
    add("SbEdit", QStringLiteral("Править"), QStringLiteral("Править (F4)"),
        s->standardIcon(QStyle::SP_FileDialogDetailedView));
    add("SbDelete", {}, QStringLiteral("Удалить"), s->standardIcon(QStyle::SP_TrashIcon));
    bar->addSeparator();
    auto *label = new QLabel(QStringLiteral(" Табельный "), bar);
    bar->addWidget(label);
    editTn_ = new gui::ButtonEdit(bar);
    editTn_->setObjectName(QStringLiteral("EditTn"));
    // Six characters, the width of the str(TN,6) key the rows are scoped to.
    editTn_->setMaxLength(6);
    editTn_->setValidator(digitsOnly(6, editTn_));
    editTn_->setFixedWidth(90);
    editTn_->buttonAction()->setToolTip(QStringLiteral("Искать"));
    bar->addWidget(editTn_);
    bar->addSeparator();

    panelStop_ = new QWidget(bar);
    panelStop_->setObjectName(QStringLiteral("PanelStop"));
    auto *stop = new QHBoxLayout(panelStop_);
    stop->setContentsMargins(6, 0, 6, 0);
    image1_ = new QLabel(panelStop_);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setPixmap(s->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(20, 20));
    label8_ = new QLabel(panelStop_);
    label8_->setObjectName(QStringLiteral("Label8"));
    stop->addWidget(image1_);
    stop->addWidget(label8_);
    bar->addWidget(panelStop_);
    layout->addWidget(bar);
}

void PayEntriesWindow::buildEditPanel(QVBoxLayout *layout)
{
    groupBoxEdit_ = new QFrame(this);
    groupBoxEdit_->setObjectName(QStringLiteral("GroupBoxEdit"));
    groupBoxEdit_->setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(groupBoxEdit_);
    outer->setContentsMargins(4, 2, 4, 4);
    auto *head = new QHBoxLayout;
    collapse_ = new QToolButton(groupBoxEdit_);
    collapse_->setObjectName(QStringLiteral("Collapse"));
    collapse_->setAutoRaise(true);
    collapse_->setArrowType(Qt::DownArrow);
    collapse_->setToolTip(QStringLiteral("Свернуть или развернуть"));
    // Keeps the arrow out of the focus chain: a stop on it after the type field would count as
    // leaving that field and start the type check.
    collapse_->setFocusPolicy(Qt::NoFocus);
    labelInfo_ = new QLabel(groupBoxEdit_);
    labelInfo_->setObjectName(QStringLiteral("LabelInfo"));
    QFont f = labelInfo_->font();
    f.setBold(true);
    f.setUnderline(true);
    labelInfo_->setFont(f);
    link_ =
        new QLabel(QStringLiteral("<a href=\"edit\">Править текущий документ</a>"), groupBoxEdit_);
    link_->setObjectName(QStringLiteral("RzURLLabel1"));
    head->addWidget(collapse_);
    head->addWidget(labelInfo_, 1);
    head->addWidget(link_);
    outer->addLayout(head);

    editBody_ = new QWidget(groupBoxEdit_);
    auto *g = new QGridLayout(editBody_);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(3);
    const auto caption = [&](const QString &text, int row, int col) {
        g->addWidget(new QLabel(text, editBody_), row, col, Qt::AlignRight);
    };
    editDay_ = new QLineEdit(editBody_);
    editDay_->setObjectName(QStringLiteral("EditDay"));
    editDay_->setValidator(digitsOnly(3, editDay_));
    editHour_ = new gui::NumericEdit(editBody_);
    editHour_->setObjectName(QStringLiteral("EditHour"));
    editHour_->setDecimals(2);
    editSum_ = new gui::NumericEdit(editBody_);
    editSum_->setObjectName(QStringLiteral("EditSum"));
    editSum_->setDecimals(2);
    editVop_ = new gui::ButtonEdit(editBody_);
    editVop_->setObjectName(QStringLiteral("EditVop"));
    editVop_->setMaxLength(3);
    editVop_->setValidator(digitsOnly(3, editVop_));
    editVop_->buttonAction()->setToolTip(QStringLiteral("Искать"));
    editMsgVop_ = new QLineEdit(editBody_);
    editMsgVop_->setObjectName(QStringLiteral("EditMsgVop"));
    editMsgVop_->setReadOnly(true);
    editMsgVop_->setFocusPolicy(Qt::NoFocus);
    editZt_ = new gui::ButtonEdit(editBody_);
    editZt_->setObjectName(QStringLiteral("EditZT"));
    editZt_->setMaxLength(8);
    editZt_->setValidator(new gui::UpperCaseValidator(editZt_));
    editZt_->buttonAction()->setToolTip(QStringLiteral("Искать"));
    editMsgZt_ = new QLineEdit(editBody_);
    editMsgZt_->setObjectName(QStringLiteral("EditMsgZt"));
    editMsgZt_->setReadOnly(true);
    editMsgZt_->setFocusPolicy(Qt::NoFocus);
    cbDoc_ = new QComboBox(editBody_);
    cbDoc_->setObjectName(QStringLiteral("cbDoc"));
    cbDoc_->setEditable(true);
    // Adding the first item selects it and puts its text into the field, so the text is cleared
    // right after. The item is only a suggestion; other text of up to 20 characters can be typed.
    cbDoc_->addItem(QStringLiteral("Касса"));
    cbDoc_->setCurrentText(QString());
    cbDoc_->lineEdit()->setMaxLength(20);
    editDoc_ = new QLineEdit(editBody_);
    editDoc_->setObjectName(QStringLiteral("EditDoc"));
    editDoc_->setMaxLength(10);
    datDoc_ = new gui::DateEdit(editBody_);
    datDoc_->setObjectName(QStringLiteral("DatDoc"));

    caption(QStringLiteral("Дни"), 0, 0);
    g->addWidget(editDay_, 0, 1);
    caption(QStringLiteral("Часы"), 0, 2);
    g->addWidget(editHour_, 0, 3);
    caption(QStringLiteral("Сумма"), 0, 4);
    g->addWidget(editSum_, 0, 5);
    caption(QStringLiteral("Вид оплаты"), 1, 0);
    g->addWidget(editVop_, 1, 1);
    g->addWidget(editMsgVop_, 1, 2, 1, 4);
    caption(QStringLiteral("Шифр затрат"), 2, 0);
    g->addWidget(editZt_, 2, 1);
    g->addWidget(editMsgZt_, 2, 2, 1, 4);
    caption(QStringLiteral("Ведомость"), 3, 0);
    g->addWidget(cbDoc_, 3, 1);
    caption(QStringLiteral("Номер"), 3, 2);
    g->addWidget(editDoc_, 3, 3);
    caption(QStringLiteral("Дата"), 3, 4);
    g->addWidget(datDoc_, 3, 5);
    auto *buttons = new QVBoxLayout;
    bitBtnOk_ = panelButton(QStringLiteral("BitBtnOk"), QStringLiteral("Записать"), editBody_);
    bitBtnNo_ = panelButton(QStringLiteral("BitBtnNo"), QStringLiteral("Отменить"), editBody_);
    bitBtnClose_ = panelButton(QStringLiteral("BitBtnClose"), QStringLiteral("Закрыть"), editBody_);
    buttons->addWidget(bitBtnOk_);
    buttons->addWidget(bitBtnNo_);
    buttons->addWidget(bitBtnClose_);
    buttons->addStretch(1);
    // Column 6, from row 0 over four rows: the buttons stand beside all four lines of fields.
    g->addLayout(buttons, 0, 6, 4, 1);
    g->setColumnStretch(2, 1);
    g->setColumnStretch(5, 1);
    outer->addWidget(editBody_);
    layout->addWidget(groupBoxEdit_);
}

void PayEntriesWindow::buildGrid(QVBoxLayout *layout)
{
    grid_ = NewPayRowsGrid(this);
    // The filter gives the grid its own keys for new, edit and delete, and records the last key
    // pressed there.
    grid_->installEventFilter(this);
    layout->addWidget(grid_, 1);
}

void PayEntriesWindow::setColumnWidths()
{
    SetPayColumnWidths(grid_, model_->columns());
}

void PayEntriesWindow::wire()
{
    // The lookup by name happens at run time: a name that no button carries yields null, the
    // connection is not made, and the compiler says nothing.
    const auto click = [this](const char *name, void (PayEntriesWindow::*slot)()) {
        connect(findChild<QToolButton *>(QString::fromLatin1(name)), &QToolButton::clicked, this,
                slot);
    };
    click("SbNew", &PayEntriesWindow::SbNewClick);
    click("SbCopy", &PayEntriesWindow::SbCopyClick);
    click("SbEdit", &PayEntriesWindow::SbEditClick);
    click("SbDelete", &PayEntriesWindow::SbDeleteClick);
    connect(static_cast<QPushButton *>(bitBtnOk_), &QPushButton::clicked, this,
            &PayEntriesWindow::BitBtnOkClick);
    connect(static_cast<QPushButton *>(bitBtnNo_), &QPushButton::clicked, this,
            &PayEntriesWindow::BitBtnNoClick);
    connect(static_cast<QPushButton *>(bitBtnClose_), &QPushButton::clicked, this, &QWidget::close);
    connect(link_, &QLabel::linkActivated, this, [this] { SbEditClick(); });
    connect(grid_, &QTableView::doubleClicked, this, [this] { SbEditClick(); });
    connect(collapse_, &QToolButton::clicked, this, [this] {
        editBody_->setVisible(!editBody_->isVisible());
        collapse_->setArrowType(editBody_->isVisible() ? Qt::DownArrow : Qt::RightArrow);
    });
    // The logic's current row follows the grid even during an entry, but the panel is refilled
    // only outside one; otherwise moving to another row would overwrite what was typed.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                entries_->setCurrentRow(current.row());
                if (!inEntry())
                    ShowCurrentRow();
            });
    connect(editTn_, &QLineEdit::textChanged, this, &PayEntriesWindow::typedTn);
    connect(editVop_, &QLineEdit::textChanged, this, &PayEntriesWindow::vopChanged);
    connect(editZt_, &QLineEdit::textChanged, this, [this](const QString &text) {
        editMsgZt_->setText(data::NameSPZ(*host_.dataModule(), text.trimmed()));
    });
    ConnectEntryPickers(host_, *this, editTn_, editVop_, editZt_);
    // These two fields are watched for lastKey_, which tells leftVop and leftTn whether Escape
    // took the user out. The number field also has its own Enter, and the type field its own mouse
    // press.
    for (QWidget *w : {static_cast<QWidget *>(editTn_), static_cast<QWidget *>(editVop_)})
        w->installEventFilter(this);
    // The signal covers the whole application, so focusChanged itself has to discard moves that
    // end outside this window.
    connect(qApp, &QApplication::focusChanged, this, &PayEntriesWindow::focusChanged);
}

// ---- the rows and the totals ----

void PayEntriesWindow::selectCurrentInGrid()
{
    // A current row of -1 means there is none, and the grid's selection is left alone. Otherwise
    // setting the index comes back through currentRowChanged and stores the same row again.
    const int row = entries_->currentRow();
    if (row >= 0)
        grid_->setCurrentIndex(model_->index(row, 0));
}

void PayEntriesWindow::rowsChanged()
{
    // The model must take in the new row list first: the index of the current row is made from it.
    model_->refresh();
    selectCurrentInGrid();
}

void PayEntriesWindow::ShowTotals()
{
    // May run the main calculation first, and reads the rows again in any case, so the grid is
    // refreshed afterwards even when the caller has just done so. The message position is taken
    // before the call, from the grid as it still stands.
    const PayEntries::Totals t = entries_->totals(belowCurrentRow());
    rowsChanged();
    // During an entry the panel holds typed values, and a refresh of the totals must not replace
    // them with the stored row.
    if (!inEntry())
        ShowCurrentRow();
    setWindowTitle(t.caption);
    panelStop_->hide();
    image1_->setVisible(!t.counted);
    QFont f = label8_->font();
    f.setBold(!t.counted);
    label8_->setFont(f);
    label8_->setText(t.counted ? t.heading.name : QStringLiteral("Сотрудник не расчитывается"));
    label8_->setStyleSheet(t.counted ? QStringLiteral("color: navy;")
                                     : QStringLiteral("color: red;"));
    panelStop_->show();
    RenderPayTotals(*totalsDoc_, t.figures, t.heading, palette().color(QPalette::Button));
    KeepTotalsWhole(subWindow() ? static_cast<QWidget *>(subWindow()) : this, rv_);
}

void PayEntriesWindow::ShowCurrentRow()
{
    showFields(entries_->readRow(entries_->currentRecNo()).fields);
}

void PayEntriesWindow::showFields(const EntryFields &f)
{
    editDay_->setText(f.days);
    editHour_->setValue(f.hours);
    editSum_->setValue(f.amount);
    editVop_->setText(f.vop);
    editZt_->setText(f.costCode);
    cbDoc_->setCurrentText(f.statementKind);
    editDoc_->setText(f.documentNumber);
    datDoc_->setDate(f.documentDate);
    // Filling the type field above has already run vopChanged through textChanged, so the names
    // are written last to have the final word. They are also set when the text did not change and
    // no signal came. An empty type shows no name, because toInt() would turn it into a lookup of
    // type 0.
    editMsgVop_->setText(f.vop.isEmpty() ? QString()
                                         : data::NameVOP(*host_.dataModule(), f.vop.toInt(), true));
    editMsgZt_->setText(data::NameSPZ(*host_.dataModule(), f.costCode));
}

EntryFields PayEntriesWindow::typedFields() const
{
    EntryFields f;
    f.days = editDay_->text();
    f.hours = editHour_->value();
    f.amount = editSum_->value();
    f.vop = editVop_->text();
    f.costCode = editZt_->text().trimmed();
    f.statementKind = cbDoc_->currentText();
    f.documentNumber = editDoc_->text();
    f.documentDate = datDoc_->date();
    return f;
}

// ---- the entry ----

bool PayEntriesWindow::inEntry() const
{
    return entries_->editMode() != PayEntries::NoEntry;
}

void PayEntriesWindow::EnableEditFields(bool on)
{
    // "Закрыть" is not in this list and stays usable while browsing. The state of "Записать" also
    // decides whether saveKeyPressed saves.
    for (QWidget *w : std::initializer_list<QWidget *>{editDay_, editHour_, editSum_, editDoc_,
                                                       datDoc_, cbDoc_, bitBtnOk_, bitBtnNo_})
        w->setEnabled(on);
    // Without the right these two stay locked even in an entry: a new one keeps the type and cost
    // code that startNew supplied, a copy or correction those of its row.
    editVop_->setEnabled(on && mayChooseTypes_);
    editZt_->setEnabled(on && mayChooseTypes_);
}

void PayEntriesWindow::SetEditLook()
{
    QPalette p = groupBoxEdit_->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Midlight));
    groupBoxEdit_->setPalette(p);
    groupBoxEdit_->setFrameStyle(QFrame::Box | QFrame::Sunken);
    groupBoxEdit_->setLineWidth(2);
    // Opens the body even if the user had collapsed it; a hidden field could not take the focus
    // beginEntry gives it.
    editBody_->show();
    collapse_->setArrowType(Qt::DownArrow);
    link_->hide();
    labelInfo_->setText(PayEntries::heading(entries_->editMode()));
}

void PayEntriesWindow::setBrowseLook()
{
    // The entry ends before the fields are disabled. Disabling the focused field can move the
    // focus, and focusChanged would then find an entry still in progress and come back into this
    // method.
    entries_->endEntry();
    QPalette p = groupBoxEdit_->palette();
    p.setColor(QPalette::Window, palette().color(QPalette::Button));
    groupBoxEdit_->setPalette(p);
    groupBoxEdit_->setFrameStyle(QFrame::NoFrame);
    labelInfo_->clear();
    link_->show();
    EnableEditFields(false);
}

void PayEntriesWindow::beginEntry(const EntryFields &fields)
{
    // The caller has already set the edit mode through startNew, startCopy or startEdit;
    // SetEditLook takes the heading from it. The focus comes last, since a disabled or hidden
    // field cannot receive it.
    showFields(fields);
    EnableEditFields(true);
    SetEditLook();
    editDay_->setFocus();
}

void PayEntriesWindow::SbNewClick()
{
    // The statement kind stays as the field shows it: a run of entries of one kind is typed once.
    const QString kind = cbDoc_->currentText();
    grid_->setFocus(); // ends an entry in progress
    // Must come after the focus move: focusChanged answers that with setBrowseLook, which would
    // put the mode just started back to NoEntry, and with ShowCurrentRow, which refills the
    // fields. That is also why the statement kind was read before it.
    EntryFields f = entries_->startNew();
    f.statementKind = kind;
    beginEntry(f);
}

void PayEntriesWindow::SbCopyClick()
{
    // Drops an entry in progress, so the copy is taken from the stored current row and not from
    // half-typed fields. Without rows startCopy refuses and the window stays in browsing.
    grid_->setFocus();
    EntryFields f;
    if (entries_->startCopy(f))
        beginEntry(f);
}

void PayEntriesWindow::SbEditClick()
{
    grid_->setFocus();
    // startEdit decides whether the row may be edited and, for a row of the main calculation,
    // shows the message; the fields are read only after it agrees.
    if (entries_->startEdit(belowCurrentRow()))
        beginEntry(entries_->readRow(entries_->currentRecNo()).fields);
}

void PayEntriesWindow::SbDeleteClick()
{
    if (inEntry())
        grid_->setFocus();
    if (!entries_->removeCurrent(belowCurrentRow())) {
        rowsChanged(); // a row deleted or changed meanwhile was read again
        return;
    }
    // The grid is brought in line with the shorter list first, because ShowTotals begins by asking
    // it for the position of the current row.
    rowsChanged();
    ShowTotals();
}

void PayEntriesWindow::BitBtnOkClick()
{
    // The two positions serve different messages: a missing or unknown type points at the type
    // field, the others at the grid.
    const PayEntries::Saved saved = entries_->save(typedFields(), {editVop_}, {grid_, 0, 0});
    if (saved != PayEntries::Saved::Written) {
        // A refused correction read the rows again and may go on as a new entry; what was typed
        // stays in the fields.
        rowsChanged();
        // The mode may have turned from a correction into a new entry, so the heading is set
        // again.
        if (inEntry())
            SetEditLook();
        // The focus goes to the type field only when the type was at fault and the field is
        // enabled; after other refusals it stays where the user was.
        if (saved == PayEntries::Saved::Refused && inEntry() &&
            !CheckVop(*host_.dataModule(), editVop_->text()).known && editVop_->isEnabled())
            editVop_->setFocus();
        return;
    }
    setBrowseLook();
    // A window opened for entry goes on to the next employee: the number is selected for
    // overtyping, Enter moves the focus to the grid, and leftTn then loads the new employee and
    // calls SbNewClick, where startNew offers the type saved last. A browsing window returns to
    // its rows.
    if (entries_->openMode() != PayEntries::Browse) {
        editTn_->setFocus();
        editTn_->selectAll();
    } else {
        grid_->setFocus();
    }
    rowsChanged();
    ShowTotals();
}

void PayEntriesWindow::BitBtnNoClick()
{
    // The focus move does the cancelling: focusChanged sees it leave the panel, ends the entry and
    // shows the stored row again in place of what was typed.
    grid_->setFocus();
}

void PayEntriesWindow::vopChanged()
{
    editMsgVop_->setText(CheckVop(*host_.dataModule(), editVop_->text()).name);
}

void PayEntriesWindow::leftVop(QWidget *next)
{
    // "Записать" checks the type itself: one message, not two.
    if (!inEntry() || lastKey_ == Qt::Key_Escape || next == bitBtnNo_ || next == bitBtnClose_ ||
        next == grid_ || next == bitBtnOk_)
        return;
    data::TDMform &dm = *host_.dataModule();
    // A known type brings its cost code, replacing one already in the field; a type without a code
    // leaves the field as it is. The name is set explicitly because textChanged stays silent when
    // the code is the same.
    if (CheckVop(dm, editVop_->text()).known) {
        const QString zt = VopCostCode(dm, editVop_->text());
        if (!zt.isEmpty())
            editZt_->setText(zt);
        editMsgZt_->setText(data::NameSPZ(dm, editZt_->text().trimmed()));
        return;
    }
    host_.messenger().ErrorBox(editVop_, NoVopMessage());
    // Sends the user back until the type is known or the entry is left by one of the ways listed
    // above.
    editVop_->setFocus();
}

// ---- the personnel number ----

void PayEntriesWindow::typedTn(const QString &text)
{
    if (!ready_)
        return;
    // Runs at each change of the text and without messages: typing 125 looks up 1, 12 and 125, and
    // any of them that exists is shown, its totals included.
    if (entries_->selectEmployee(text, false) == PayEntries::Selected::Found) {
        rowsChanged();
        ShowCurrentRow();
        ShowTotals();
    }
    // The typed text becomes the window's key even when nobody was found, while the rows stay
    // those of the last employee found. The number shown and employee() can therefore differ until
    // the field is left.
    entries_->setShownTn(text);
    setWindowKey(text);
}

void PayEntriesWindow::leftTn()
{
    if (!ready_ || lastKey_ == Qt::Key_Escape)
        return;
    // Searches again, now with a message for an unknown number. An empty field gives no message,
    // but the focus returns to it all the same.
    const PayEntries::Selected s = entries_->selectEmployee(editTn_->text(), true, {editTn_, 0, 0});
    if (s != PayEntries::Selected::Found) {
        editTn_->setFocus();
        return;
    }
    rowsChanged();
    ShowTotals();
    if (entries_->openMode() != PayEntries::Browse)
        SbNewClick();
    else
        grid_->setFocus();
}

// ---- focus and keys ----

void PayEntriesWindow::focusChanged(QWidget *old, QWidget *now)
{
    if (!now || !within(this, now))
        return; // a message or another window took the focus: the entry stays
    // Runs before the type check below, so going from the type field to the grid or the toolbar
    // drops the entry and leftVop then has nothing to check.
    if (inEntry() && within(groupBoxEdit_, old) && !within(groupBoxEdit_, now)) {
        setBrowseLook();
        ShowCurrentRow();
    }
    if (old == editVop_ && now != editVop_)
        leftVop(now);
    if (old == editTn_ && now != editTn_) {
        // After the focus has settled, so that the check's own focus moves come last.
        QTimer::singleShot(0, this, [this] { leftTn(); });
    }
}

MessageAt PayEntriesWindow::belowCurrentRow() const
{
    return BelowGridRow(grid_, entries_->currentRow());
}

bool PayEntriesWindow::event(QEvent *event)
{
    // A window behind the one in use keeps still when the main window comes and goes: it would
    // move the directory to its own employee under the window in use.
    if (event->type() == QEvent::WindowActivate && entries_ && activationIsOwn()) {
        ready_ = true;
        // Stands the shared SPRRAB row on this window's employee again, since another window may
        // have moved it. When he is no longer found the totals are skipped and only his rows are
        // reread.
        const bool found = data::FindSR(*host_.dataModule(), entries_->employee());
        // Other windows and workstations may have changed his rows, or marked him, meanwhile:
        // the totals read them again (and calculate him first when he is marked) whenever
        // nothing stands in their way; else the rows alone are read again, without a message
        // that would only come back at the next activation.
        if (model_ && found && !data::RunLock::Busy()) {
            // Harmless to an entry in progress: ShowTotals refreshes the grid and the totals but
            // leaves the typed fields alone.
            ShowTotals();
        } else if (model_) {
            entries_->reload();
            rowsChanged();
        }
    }
    return gui::ChildWindow::event(event);
}

bool PayEntriesWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Recorded before any key is handled, because the handlers below move the focus and
        // leftVop and leftTn read this value.
        lastKey_ = k->key();
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (watched == grid_) {
            switch (GridKeyOf(k->key(), k->modifiers())) {
            case GridKey::New:
                SbNewClick();
                // Returning true keeps the key from the grid, which would otherwise act on it as
                // well.
                return true;
            case GridKey::Edit:
            case GridKey::Enter:
                SbEditClick();
                return true;
            case GridKey::Delete:
                SbDeleteClick();
                return true;
            case GridKey::None:
                break;
            }
        }
        if (watched == editTn_ && enter && k->modifiers() == Qt::NoModifier) {
            // Leaving the field is what loads the employee: focusChanged queues leftTn, which
            // decides where the focus ends up.
            grid_->setFocus();
            return true;
        }
    }
    // Clicking into an empty type field puts the caret at its start. The timer lets the field
    // handle the press first, as that sets the caret by the mouse position; with the field as
    // context the call is dropped if the field is destroyed meanwhile.
    if (event->type() == QEvent::MouseButtonPress && watched == editVop_ &&
        editVop_->text().trimmed().isEmpty())
        QTimer::singleShot(0, editVop_, [this] { editVop_->home(false); });
    return gui::ChildWindow::eventFilter(watched, event);
}

bool PayEntriesWindow::enterMovesFocus(QWidget *focused) const
{
    // In these two Enter has a meaning of its own, editing the row and loading the employee, so it
    // must not also step to the next field.
    return focused != grid_ && focused != editTn_ && gui::ChildWindow::enterMovesFocus(focused);
}

// Called before the focus moves, so the mark also stops leftTn from searching for a half-typed
// number. The method is const, hence lastKey_ has to be mutable.
bool PayEntriesWindow::escapeCloses(QWidget *focused) const
{
    // The window closes: leaving the type field on the way checks nothing.
    lastKey_ = Qt::Key_Escape;
    return gui::ChildWindow::escapeCloses(focused);
}

bool PayEntriesWindow::saveKeyPressed()
{
    // The button is enabled just during an entry, so while browsing the key is reported as not
    // handled and nothing is saved.
    if (!bitBtnOk_->isEnabled())
        return false;
    BitBtnOkClick();
    return true;
}

// ---- the service ----

gui::Services::Handlers PayEntriesHandlers(gui::WindowHost &host)
{
    gui::Services::Handlers h;
    // The handler keeps a pointer to the host, so the host must outlive the handlers returned.
    gui::WindowHost *hostPtr = &host;
    h.OpenPayEntries = [hostPtr](int zarvxRecNo, gui::PayEntriesMode mode) {
        // The mode crosses over as a plain number, so gui::PayEntriesMode must keep the values of
        // PayEntries::OpenMode: 2 arrives as CopyEntry. The caller learns only whether a window
        // opened.
        return PayEntriesWindow::Execute(*hostPtr, zarvxRecNo, int(mode)) != nullptr;
    };
    return h;
}

} // namespace payroll
