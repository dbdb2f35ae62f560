/*
 * Lets the user enter an address part by part, with a look-up list that follows the classifier
 * level being entered. Execute builds the window, has setUp open the classifier and fill in the
 * start values, and then shows it. From there, focus entering a level field runs PanelEnter, which
 * reloads the list, while a text change runs levelChanged, which asks AddressForm for a
 * completion. A pick from the list sets the field's text and so takes the same path as typing. The
 * filter, the list and the edits share active_, lastKey_ and completing_, so the order in which
 * these are set matters. Save passes the values on and closes the window.
 */
#include "payroll/address/address_window.h"

#include "common/messenger.h"
#include "data/data_module.h"
#include "gui/button_edit.h"
#include "gui/window_host.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace payroll {

namespace {

using Part = data::InfoAddres::Part;

// The highlight of the level being entered and of the list's frame: a light orange.
const QColor kHighlight(255, 215, 174);
// Rows read from the classifier at a time while the list scrolls down.
constexpr int kRowsPerFetch = 200;

} // namespace

// The look-up list of one level: rows read from the scoped classifier table as the view asks
// for them, so a region's thousands of streets are not read at once.
class AddressListModel : public QAbstractTableModel
{
public:
    explicit AddressListModel(AddressForm &form, QObject *parent)
        : QAbstractTableModel(parent), form_(form)
    {
    }

    // Switches the list to another level and reads its first batch at once, so column widths can
    // be measured straight afterwards.
    void showLevel(AddressLevel level)
    {
        // The reset makes the view drop its indexes into the old rows. The fetch comes after
        // endResetModel because it announces inserted rows itself, and it needs atEnd_ cleared
        // first or canFetchMore would refuse.
        beginResetModel();
        level_ = level;
        columns_ = AddressForm::Columns(level);
        rows_.clear();
        atEnd_ = false;
        endResetModel();
        fetchMore({});
    }
    // Gives null for a row out of range, including the -1 of an invalid index. The pointer holds
    // only until the next fetch or level change, since growing or clearing rows_ moves or destroys
    // the rows.
    const AddressRow *row(int i) const
    {
        return i >= 0 && i < int(rows_.size()) ? &rows_[size_t(i)] : nullptr;
    }

    // Counts the rows read so far, not those in the classifier. A valid parent has no children, as
    // the table is flat.
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(columns_.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !row(index.row()))
            return {};
        return rows_[size_t(index.row())].cells.value(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole &&
            section < int(columns_.size()))
            return columns_[size_t(section)].title;
        if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // Until the first showLevel there is no level to read, so a view attached early triggers no
    // query.
    bool canFetchMore(const QModelIndex &parent) const override
    {
        return !parent.isValid() && level_ && !atEnd_;
    }
    // Continues from the recno of the last row held, or from 0 when there is none. With 450 rows
    // the batches are 200, 200 and 50, and the short one sets atEnd_. With exactly 400, a third,
    // empty batch is what ends the reading.
    void fetchMore(const QModelIndex &parent) override
    {
        if (!canFetchMore(parent))
            return;
        std::vector<AddressRow> more =
            form_.Rows(*level_, rows_.empty() ? 0 : rows_.back().recno, kRowsPerFetch);
        atEnd_ = int(more.size()) < kRowsPerFetch;
        // An empty batch must not reach beginInsertRows, whose last row would then lie before its
        // first.
        if (more.empty())
            return;
        // The last row is inclusive: 50 rows added to 200 are announced as 200 to 249.
        beginInsertRows({}, int(rows_.size()), int(rows_.size() + more.size()) - 1);
        for (AddressRow &r : more)
            rows_.push_back(std::move(r));
        endInsertRows();
    }

private:
    AddressForm &form_;
    // Empty until showLevel is first called.
    std::optional<AddressLevel> level_;
    std::vector<AddressColumn> columns_;
    std::vector<AddressRow> rows_;
    bool atEnd_ = true;
};

AddressWindow *AddressWindow::Execute(gui::WindowHost &host, const gui::AddressRequest &request)
{
    // The constructor dereferences the data module to build form_, so a missing one has to be
    // refused here.
    if (!host.dataModule())
        return nullptr;
    auto *window = new AddressWindow(host, request);
    if (!window->setUp(request)) {
        // The callout said why; an empty window would only be in the way.
        delete window;
        return nullptr;
    }
    window->showInHost(host);
    // The focus-in event reaches eventFilter, which makes this level active and fills the list.
    window->levelEdit(AddressLevel::Resp)->setFocus();
    window->setUp_ = true;
    return window;
}

// Needs a host with a data module. It only builds widgets: the tables are opened and the fields
// filled by setUp, and the model stays empty until a level is entered.
AddressWindow::AddressWindow(gui::WindowHost &host, const gui::AddressRequest &request)
    : gui::ChildWindow(QString::fromLatin1(kFormId)), host_(host),
      form_(*host.dataModule(), host.messenger()), index_(new QLineEdit), house_(new QLineEdit),
      bulk_(new QLineEdit), flat_(new QLineEdit), errorIcon_(new QLabel), errorText_(new QLabel),
      save_(new QPushButton(QStringLiteral("Сохранить"))),
      cancel_(new QPushButton(QStringLiteral("Отменить"))), listFrame_(new QFrame),
      list_(new QTableView), model_(new AddressListModel(form_, this)),
      callerName_(request.callerName), caller_(request.caller), target_(request.target)
{
    setWindowTitle(QStringLiteral("Адрес"));
    resize(860, 420);

    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(buildLevel(AddressLevel::Resp, QStringLiteral("Республика,\nкрай, область")));
    left->addWidget(buildLevel(AddressLevel::Rayon, QStringLiteral("Район")));
    left->addWidget(buildLevel(AddressLevel::City, QStringLiteral("Город, пгт")));
    left->addWidget(
        buildLevel(AddressLevel::Country, QStringLiteral("село, деревня,\nаул, кишлак")));
    left->addWidget(buildLevel(AddressLevel::Street, QStringLiteral("Улица")));

    auto *plain = new QGridLayout;
    const struct
    {
        QLineEdit *edit;
        const char *name, *caption;
    } parts[] = {{house_, "House", "Дом"},
                 {bulk_, "Bulk", "Корпус"},
                 {flat_, "Flat", "Квартира"},
                 {index_, "Index", "Индекс"}};
    int column = 0;
    for (const auto &p : parts) {
        p.edit->setObjectName(QString::fromLatin1(p.name));
        auto *label = new QLabel(QString::fromUtf8(p.caption));
        label->setBuddy(p.edit);
        if (p.edit == index_) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
        }
        plain->addWidget(label, 0, column);
        // Caption and edit share a grid column, so the counter advances only after the second of
        // them.
        plain->addWidget(p.edit, 1, column++);
    }
    left->addLayout(plain);

    errorIcon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(16, 16));
    errorText_->setObjectName(QStringLiteral("LabelErr"));
    QFont bold = errorText_->font();
    bold.setBold(true);
    errorText_->setFont(bold);
    errorText_->setStyleSheet(QStringLiteral("color: red"));
    auto *error = new QHBoxLayout;
    error->addWidget(errorIcon_);
    error->addWidget(errorText_, 1);
    left->addLayout(error);

    save_->setObjectName(QStringLiteral("BitBtn1"));
    cancel_->setObjectName(QStringLiteral("BitBtn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);
    left->addLayout(buttons);
    left->addStretch();

    list_->setObjectName(QStringLiteral("RzDBGrid1"));
    list_->setModel(model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 4);
    list_->horizontalHeader()->setStretchLastSection(true);
    // Through this filter the window sees the list's focus changes and its Enter key.
    list_->installEventFilter(this);
    // paintActive changes the Window colour of the palette, which shows only when the frame fills
    // its own background. The margins below leave a visible border of it around the list.
    listFrame_->setAutoFillBackground(true);
    auto *framed = new QVBoxLayout(listFrame_);
    framed->setContentsMargins(4, 4, 4, 4);
    framed->addWidget(list_);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 0);
    layout->addWidget(listFrame_, 1);

    connect(save_, &QPushButton::clicked, this, &AddressWindow::Save);
    connect(cancel_, &QPushButton::clicked, this, &QWidget::close);
    connect(list_, &QTableView::doubleClicked, this, [this] { PickFromList(false); });
    // The selection model exists only once setModel has run, so this connection must follow it.
    // The focus test keeps row changes made while the user types in a field, such as those of a
    // list reload, from overwriting that field.
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (list_->hasFocus())
            PickFromList(false);
    });
    showError({});
}

AddressWindow::~AddressWindow() = default;

// Fills the levels_ slot of the level and returns its panel, which has no parent until the caller
// puts it in a layout. Both name tables are indexed by the level's number and must keep the order
// of AddressLevel.
QWidget *AddressWindow::buildLevel(AddressLevel level, const QString &caption)
{
    static const char *const panelNames[] = {"PanelResp", "PanelRayon", "PanelCity", "PanelCountry",
                                             "PanelStreet"};
    static const char *const editNames[] = {"Resp", "Rayon", "City", "Country", "Street"};
    Level &l = levels_[size_t(level)];
    l.panel = new QFrame;
    l.panel->setObjectName(QString::fromLatin1(panelNames[int(level)]));
    l.panel->setFrameShape(QFrame::StyledPanel);
    l.panel->setAutoFillBackground(true);
    l.caption = new QLabel(caption);
    // Measured on one fixed text for all levels, so the edits line up beneath each other.
    l.caption->setMinimumWidth(
        l.caption->fontMetrics().horizontalAdvance(QStringLiteral("село, деревня, ")));
    l.edit = new gui::ButtonEdit;
    l.edit->setObjectName(QString::fromLatin1(editNames[int(level)]));
    l.edit->setButtonIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    l.edit->setMinimumWidth(l.edit->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 22);
    l.edit->installEventFilter(this);
    auto *row = new QHBoxLayout(l.panel);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(l.caption);
    row->addWidget(l.edit, 1);
    // Clearing emits textChanged, so the button goes through levelChanged just as deleting by hand
    // does.
    connect(l.edit, &gui::ButtonEdit::buttonClicked, l.edit, &QLineEdit::clear);
    // textChanged also fires for setText, unlike textEdited. That brings list picks here, and it
    // is why the code's own corrections need the completing_ guard.
    connect(l.edit, &QLineEdit::textChanged, this, [this, level] { levelChanged(level); });
    return l.panel;
}

// Checks the table's fields, opens the classifier and fills in the start values. On false the
// window is unusable and Execute deletes it.
bool AddressWindow::setUp(const gui::AddressRequest &request)
{
    // A caller given only by name is looked up among the host's windows, ignoring case. If several
    // match, the last one found is kept.
    if (!caller_ && !callerName_.isEmpty()) {
        for (gui::ChildWindow *child : host_.childWindows())
            if (child->objectName().compare(callerName_, Qt::CaseInsensitive) == 0)
                caller_ = child;
    }
    const data::InfoAddres &names = request.fieldNames;
    if (!form_.CheckFields(request.table, names))
        return false;
    if (!request.caption.isEmpty())
        setWindowTitle(windowTitle() + QLatin1Char(' ') + request.caption);
    if (!form_.Open())
        return false;
    const data::InfoAddres start = form_.StartValues(request.values, names);
    // The start values stand as given: nothing is completed before the user types.
    completing_ = true;
    for (int p = 0; p < data::InfoAddres::PartCount; ++p) {
        QLineEdit *edit = partEdit(Part(p));
        // With completing_ set, levelChanged returns at once, so a start value is not even turned
        // into capitals.
        edit->setText(start.parts[size_t(p)]);
        // House, block and flat can be typed only if the caller's table names a field for them.
        // The index and the five levels stay enabled regardless.
        if ((p == Part::House || p == Part::Bulk || p == Part::Flat) &&
            names.parts[size_t(p)].trimmed().isEmpty())
            edit->setEnabled(false);
    }
    completing_ = false;
    return true;
}

QLineEdit *AddressWindow::partEdit(Part part) const
{
    switch (part) {
    case Part::Index:
        return index_;
    case Part::House:
        return house_;
    case Part::Bulk:
        return bulk_;
    case Part::Flat:
        return flat_;
    case Part::PartCount:
        return nullptr;
    // The level parts follow Part::Resp in the order of AddressLevel, so the distance from it is
    // the index into levels_.
    default:
        return levels_[size_t(part - Part::Resp)].edit;
    }
}

data::InfoAddres AddressWindow::values() const
{
    data::InfoAddres v;
    for (int p = 0; p < data::InfoAddres::PartCount; ++p)
        v.parts[size_t(p)] = partEdit(Part(p))->text();
    return v;
}

void AddressWindow::showError(const QString &text)
{
    errorText_->setText(text);
    errorIcon_->setVisible(!text.isEmpty());
}

// Colours the list's frame and the panel of whichever level is in active_ at the time of the call.
// A level's highlight must therefore be removed before active_ moves on.
void AddressWindow::paintActive(bool highlighted)
{
    auto paint = [highlighted](QWidget *w) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window,
                   highlighted ? kHighlight : QApplication::palette().color(QPalette::Button));
        w->setPalette(p);
    };
    paint(listFrame_);
    if (active_)
        paint(levels_[size_t(*active_)].panel);
}

// Makes a level the active one and reloads the list for it. Entering the same level again skips
// PanelExit but still reloads, as the parts above may have changed.
void AddressWindow::PanelEnter(AddressLevel level)
{
    // Has to run while active_ still names the old level, or paintActive would leave that panel
    // highlighted.
    if (active_ && *active_ != level)
        PanelExit(*active_);
    active_ = level;
    Level &l = levels_[size_t(level)];
    QFont bold = l.caption->font();
    bold.setBold(true);
    l.caption->setFont(bold);
    paintActive(true);
    // The form gets the current values before the list is read: Rows is passed only a level, a
    // position and a count, not the parts entered above.
    showError(form_.BuildAddressCode(values()));
    model_->showLevel(level);
    // Names are shown whole; the last column takes what width is left.
    for (int c = 0; c + 1 < model_->columnCount(); ++c)
        list_->resizeColumnToContents(c);
}

// Leaves active_ set; PanelEnter overwrites it right after.
void AddressWindow::PanelExit(AddressLevel level)
{
    Level &l = levels_[size_t(level)];
    QFont plain = l.caption->font();
    plain.setBold(false);
    l.caption->setFont(plain);
    paintActive(false);
}

// Does nothing without an active level or a current row. The active level outlasts the focus
// leaving its edit, which is how the list knows where a pick belongs.
void AddressWindow::PickFromList(bool focus)
{
    if (!active_)
        return;
    const AddressRow *row = model_->row(list_->currentIndex().row());
    if (!row)
        return;
    gui::ButtonEdit *edit = levelEdit(*active_);
    // Forgets the last key, so a Backspace pressed earlier in the field is not reported to
    // CompleteName as the cause of this change.
    lastKey_ = 0;
    edit->setText(row->name);
    // Comes last because the focus-in reloads the list through PanelEnter, after which row no
    // longer points to a held row.
    if (focus)
        edit->setFocus();
}

// Answers a change of a level's text: puts it in capitals, asks the form for a completion, and
// writes back the index and the completed name.
void AddressWindow::levelChanged(AddressLevel level)
{
    if (completing_)
        return;
    gui::ButtonEdit *edit = levelEdit(level);
    const QString typed = edit->text().toUpper();
    if (typed != edit->text()) {
        // The level fields hold capitals, as the classifier's names.
        const int cursor = edit->cursorPosition();
        // setText would re-enter this method through textChanged, hence the guard. It also moves
        // the cursor to the end, so the position is put back for someone typing mid-word.
        completing_ = true;
        edit->setText(typed);
        edit->setCursorPosition(cursor);
        completing_ = false;
    }
    const AddressCompletion done =
        form_.CompleteName(level, typed, lastKey_ == Qt::Key_Backspace, setUp_);
    // An unset index leaves the field as it is, whereas a set but empty one clears it.
    if (done.index)
        index_->setText(*done.index);
    // With nothing to complete, the edit is left alone and the cursor and selection stay where the
    // user has them.
    if (done.text == typed)
        return;
    completing_ = true;
    edit->setText(done.text);
    // Selects backwards from the end so that the cursor stays where typing goes on. If "МОС"
    // becomes "МОСКВА" with selectFrom 3, the call is setSelection(6, -3): "КВА" is selected, the
    // cursor stands at 3, and the next letter replaces the selection.
    edit->setSelection(int(done.text.size()), done.selectFrom - int(done.text.size()));
    completing_ = false;
}

// Runs before the watched widget handles the event, so lastKey_ already holds the key when that
// key's textChanged reaches levelChanged.
bool AddressWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == list_) {
        if (event->type() == QEvent::FocusIn) {
            // Entering the list restores the highlight and takes its current row into the active
            // field.
            paintActive(true);
            PickFromList(false);
        } else if (event->type() == QEvent::FocusOut) {
            // When focus moves from the list to a level field, this comes before that field's
            // focus-in, and PanelEnter then paints the highlight again.
            paintActive(false);
        } else if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Plain Enter picks the row, returns to the field and is consumed. Ctrl+Enter is
            // passed on to the base class.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                !(key->modifiers() & Qt::ControlModifier)) {
                PickFromList(true);
                return true;
            }
        }
        return gui::ChildWindow::eventFilter(watched, event);
    }
    for (int l = 0; l < kAddressLevels; ++l) {
        if (watched != levels_[size_t(l)].edit)
            continue;
        if (event->type() == QEvent::KeyPress)
            lastKey_ = static_cast<QKeyEvent *>(event)->key();
        else if (event->type() == QEvent::FocusIn)
            PanelEnter(AddressLevel(l));
    }
    return gui::ChildWindow::eventFilter(watched, event);
}

// In the list Enter picks a row, so it must not also move the focus.
bool AddressWindow::enterMovesFocus(QWidget *focused) const
{
    return focused != list_ && gui::ChildWindow::enterMovesFocus(focused);
}

bool AddressWindow::saveKeyPressed()
{
    Save();
    return true;
}

// The form's hand-over comes first, then the caller's window and edit. The caller and the target
// are checked separately, so either may be missing.
void AddressWindow::Save()
{
    const data::InfoAddres v = values();
    form_.HandOver(v);
    // The caller's window and edit are guarded: a caller closed meanwhile gets nothing, not even
    // a new window that took its name.
    if (auto *window = qobject_cast<gui::ChildWindow *>(caller_.data())) {
        // The caller's window is activated before its edit takes the focus. A window outside an
        // MDI area is left as it is.
        if (QMdiSubWindow *sub = window->subWindow(); sub && sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
    }
    if (target_) {
        target_->setText(AddressText(v));
        target_->setFocus();
    }
    close();
}

// Fills in only the address entry. The handler keeps a reference to the host, which must outlive
// it.
gui::Services::Handlers AddressWindowHandlers(gui::WindowHost &host)
{
    gui::Services::Handlers h;
    h.OpenAddressWindow = [&host](const gui::AddressRequest &request) {
        return AddressWindow::Execute(host, request) != nullptr;
    };
    return h;
}

} // namespace payroll
