/*
 * Shows the column and colour-rule rows of view_settings in a two-page window and writes edits
 * straight into columns_ and rules_, which are what gets saved. column_ and rule_ hold the
 * selected rows, or -1; selectColumn and selectRule set them and refill the edit controls. Those
 * controls signal on programmatic changes too, so showing_ is raised while the code fills them,
 * and the handlers then leave the data alone. Loading must come before the first selection.
 * BitBtn1Click saves both pages together, has the list opened again and closes the window.
 */
#include "lists/views/view_settings_window.h"

#include "lists/views/expression_window.h"
#include "lists/window/list_window.h"

#include "data/data_module.h"
#include "data/lookups.h"
#include "data/user_info.h"
#include "gui/button_edit.h"
#include "gui/font_color_dialog.h"
#include "gui/stored_look.h"
#include "gui/window_host.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace lists {
namespace {

// A help text: plain stretches and highlighted ones.
using HelpParts = std::vector<std::pair<QString, bool>>;

// Builds one HTML string from the stretches. Escaping comes first; done after the replacement it
// would break the inserted entities. Pairs of blanks become non-breaking because HTML collapses
// ordinary ones: the three blanks that indent a help text turn into two non-breaking and one
// plain.
QString helpHtml(const HelpParts &parts)
{
    QString html;
    for (const auto &[text, highlighted] : parts) {
        QString escaped = text.toHtmlEscaped();
        escaped.replace(QStringLiteral("  "), QStringLiteral("&nbsp;&nbsp;"));
        html += highlighted ? QStringLiteral("<b><font color=\"blue\">") + escaped +
                                  QStringLiteral("</font></b>")
                            : escaped;
    }
    return html;
}

} // namespace

void ViewSettingsWindow::Open(gui::WindowHost &host, ListWindow &list)
{
    // The lookup uses the same form name and kind that the constructor sets as the window's
    // identity, so there is one settings window per list kind. Changing either in one place only
    // would let duplicates open.
    if (!host.ShowOpenChild(QStringLiteral("FormViews"), list.model().source().listKind))
        Execute(host, list);
}

// LoadViewColumns fills the rows and the book list but selects nothing; selectColumn(0) follows
// because it looks up the column's book in that list. With no columns it selects nothing and
// leaves the edits empty. LoadColorRules selects its first rule itself.
ViewSettingsWindow *ViewSettingsWindow::Execute(gui::WindowHost &host, ListWindow &list)
{
    auto *window = new ViewSettingsWindow(host, list);
    window->LoadViewColumns();
    window->LoadColorRules();
    window->selectColumn(0);
    window->showInHost(host);
    window->listColumns_->setFocus();
    return window;
}

ViewSettingsWindow::ViewSettingsWindow(gui::WindowHost &host, ListWindow &list)
    : gui::ChildWindow(QStringLiteral("FormViews")), host_(host), list_(&list)
{
    setAttribute(Qt::WA_DeleteOnClose);
    const ListSource &source = list.model().source();
    // Copied from the list once, so that reading and saving address the same FORMS row for as long
    // as the window lives.
    kind_ = source.listKind;
    subKind_ = source.layoutSubKind;
    table_ = source.table;
    // The kind stands in as the title, so the caption has a text even without a data module to ask
    // for the name.
    title_ = kind_;
    if (data::TDMform *dm = host.dataModule())
        data::GetName(*dm, kind_, title_);
    setWindowKey(kind_);
    setWindowTitle(QStringLiteral("Цветовые настройки для \"") + title_ + QLatin1Char('"'));
    setHelpTopic(QStringLiteral("zarlistview.htm"));
    host.setHelpTopic(helpTopic());
    // Comes last because the columns page reads kind_ to decide which boxes are enabled.
    buildWidgets();
}

// Finds only the tool buttons that the two pages register; the push buttons at the bottom are not
// in the map. showColumn and showRuleButtons use the result unchecked, so a button's name must be
// changed there as well.
QToolButton *ViewSettingsWindow::button(const QString &name) const
{
    const auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : it->second;
}

// ---- widgets ----

void ViewSettingsWindow::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("RzPageControl1"));
    pages_->addTab(buildColumnsPage(), QStringLiteral("Колонки"));
    pages_->addTab(buildColorsPage(), QStringLiteral("Цвета"));
    connect(pages_, &QTabWidget::currentChanged, this, [this](int page) {
        // Page 1 is the colours page. Focusing the rule list also brings up its help text, through
        // the event filter.
        if (page != 1)
            return;
        listRecs_->setFocus();
        showRule();
    });
    layout->addWidget(pages_, 1);

    QStyle *s = style();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const auto push = [&](const char *name, const QString &text, QStyle::StandardPixmap icon) {
        auto *b = new QPushButton(s->standardIcon(icon), text, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    connect(push("BitBtn1", QStringLiteral("Записать"), QStyle::SP_DialogSaveButton),
            &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(push("BitBtnHelp", QStringLiteral("Справка"), QStyle::SP_DialogHelpButton),
            &QPushButton::clicked, this, [this] { host_.ShowHelp(); });
    connect(push("BitBtn2", QStringLiteral("Закрыть"), QStyle::SP_DialogCloseButton),
            &QPushButton::clicked, this, &QWidget::close);
    layout->addLayout(buttons);
    resize(720, 480);
}

QWidget *ViewSettingsWindow::buildColumnsPage()
{
    auto *page = new QWidget(this);
    auto *row = new QHBoxLayout(page);
    listColumns_ = new QTreeWidget(page);
    listColumns_->setObjectName(QStringLiteral("ListColumns"));
    listColumns_->setColumnCount(3);
    listColumns_->setHeaderLabels(
        {QStringLiteral("Колонка"), QStringLiteral("Поле"), QStringLiteral("Ширина")});
    listColumns_->setRootIsDecorated(false);
    listColumns_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    listColumns_->header()->setStretchLastSection(false);
    // The guard stops selectColumn from being entered again by its own setCurrentItem. When no
    // item is current the index is -1, which clears the edits.
    connect(listColumns_, &QTreeWidget::currentItemChanged, this, [this] {
        if (!showing_)
            selectColumn(listColumns_->indexOfTopLevelItem(listColumns_->currentItem()));
    });
    // Fires for changed texts as well as for the tick, hence the guard: fillColumnItem rewrites
    // all of them. Outside of that, the tick is copied into the row's `visible`.
    connect(listColumns_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        const int r = listColumns_->indexOfTopLevelItem(item);
        if (!showing_ && r >= 0 && r < int(columns_.size()))
            columns_[size_t(r)].visible = item->checkState(0) == Qt::Checked;
    });
    row->addWidget(listColumns_, 1);

    auto *side = new QVBoxLayout;
    QStyle *s = style();
    auto *moves = new QHBoxLayout;
    const auto tool = [&](const char *name, QStyle::StandardPixmap icon, const QString &hint) {
        auto *b = new QToolButton(page);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(s->standardIcon(icon));
        b->setToolTip(hint);
        buttons_[b->objectName()] = b;
        return b;
    };
    QToolButton *up = tool("SbUp", QStyle::SP_ArrowUp, QStringLiteral("Переместить поле вверх"));
    QToolButton *down =
        tool("SbDown", QStyle::SP_ArrowDown, QStringLiteral("Переместить поле вниз"));
    connect(up, &QToolButton::clicked, this, &ViewSettingsWindow::SbUpClick);
    connect(down, &QToolButton::clicked, this, &ViewSettingsWindow::SbDownClick);
    moves->addWidget(up);
    moves->addWidget(down);
    moves->addStretch();
    side->addLayout(moves);

    auto *form = new QGridLayout;
    editField_ = new QLineEdit(page);
    editField_->setObjectName(QStringLiteral("EditField"));
    editField_->setReadOnly(true);
    form->addWidget(new QLabel(QStringLiteral("Название"), page), 0, 0);
    form->addWidget(editField_, 0, 1, 1, 2);
    editName_ = new QLineEdit(page);
    editName_->setObjectName(QStringLiteral("EditName"));
    // textEdited reports typing only, not setText, so no showing_ check is needed here. The refill
    // keeps the tree's title in step with the edit.
    connect(editName_, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (ViewColumn *c = currentColumn()) {
            c->caption = text;
            fillColumnItem(column_);
        }
    });
    form->addWidget(new QLabel(QStringLiteral("Текст"), page), 1, 0);
    form->addWidget(editName_, 1, 1, 1, 2);
    width_ = new QSpinBox(page);
    width_->setObjectName(QStringLiteral("RxSpinEdit1"));
    width_->setRange(0, 2000);
    // valueChanged also fires when showColumn sets the value, and the box limits it to its range.
    // A stored width of 2500 is displayed as 2000, but thanks to the guard the row keeps 2500
    // until the operator changes it.
    connect(width_, &QSpinBox::valueChanged, this, [this](int value) {
        if (ViewColumn *c = currentColumn(); c && !showing_) {
            c->width = value;
            fillColumnItem(column_);
        }
    });
    form->addWidget(new QLabel(QStringLiteral("Ширина"), page), 2, 0);
    form->addWidget(width_, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("в пикселах"), page), 2, 2);
    side->addLayout(form);

    cbSprav_ = new QCheckBox(QStringLiteral("Использовать справочник"), page);
    cbSprav_->setObjectName(QStringLiteral("cbSprav"));
    // Like the two boxes below, toggled fires for setChecked too; without the guard, filling the
    // boxes for a newly selected column would count as edits.
    connect(cbSprav_, &QCheckBox::toggled, this, [this](bool on) {
        if (ViewColumn *c = currentColumn(); c && !showing_)
            c->useSprav = on;
    });
    side->addWidget(cbSprav_);
    spr_ = new QComboBox(page);
    spr_->setObjectName(QStringLiteral("Spr"));
    // activated comes only from the operator's choice, not from setCurrentIndex. The row stores
    // the book's id, held as item data, while the list shows its name.
    connect(spr_, &QComboBox::activated, this, [this](int index) {
        if (ViewColumn *c = currentColumn(); c && index >= 0)
            c->sprav = spr_->itemData(index).toString();
    });
    side->addWidget(spr_);
    cbReadOnly_ = new QCheckBox(QStringLiteral("Только на чтение"), page);
    cbReadOnly_->setObjectName(QStringLiteral("cbReadOnly"));
    connect(cbReadOnly_, &QCheckBox::toggled, this, [this](bool on) {
        if (ViewColumn *c = currentColumn(); c && !showing_)
            c->readOnly = on;
    });
    side->addWidget(cbReadOnly_);
    cbFixed_ = new QCheckBox(QStringLiteral("Зафиксировать колонку"), page);
    cbFixed_->setObjectName(QStringLiteral("cbFixed"));
    connect(cbFixed_, &QCheckBox::toggled, this, [this](bool on) {
        if (ViewColumn *c = currentColumn(); c && !showing_)
            c->fixed = on;
    });
    side->addWidget(cbFixed_);
    // Both mean something only in the editable grid of the timesheet; the other kinds keep
    // their stored values.
    const bool editableGrid = kind_ == QLatin1String("TAB");
    cbReadOnly_->setEnabled(editableGrid);
    cbFixed_->setEnabled(editableGrid);
    side->addStretch();
    row->addLayout(side, 1);
    return page;
}

QWidget *ViewSettingsWindow::buildColorsPage()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    QStyle *s = style();
    const auto tool = [&](const char *name, QStyle::StandardPixmap icon, const QString &hint) {
        auto *b = new QToolButton(page);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(s->standardIcon(icon));
        b->setToolTip(hint);
        buttons_[b->objectName()] = b;
        return b;
    };

    auto *left = new QVBoxLayout;
    auto *edits = new QHBoxLayout;
    QToolButton *add =
        tool("SbAdd", QStyle::SP_FileDialogNewFolder, QStringLiteral("Добавить условие (Ins)"));
    QToolButton *del = tool("SbDel", QStyle::SP_TrashIcon, QStringLiteral("Удалить условие (Del)"));
    connect(add, &QToolButton::clicked, this, &ViewSettingsWindow::SbAddClick);
    connect(del, &QToolButton::clicked, this, &ViewSettingsWindow::SbDelClick);
    edits->addWidget(add);
    edits->addWidget(del);
    edits->addStretch();
    left->addLayout(edits);
    listRecs_ = new QListWidget(page);
    listRecs_->setObjectName(QStringLiteral("ListRecs"));
    // Clearing the list or taking an item out moves the current row; under showing_ this is
    // ignored, and the code that caused it selects a rule itself afterwards.
    connect(listRecs_, &QListWidget::currentRowChanged, this, [this](int r) {
        if (!showing_)
            selectRule(r);
    });
    left->addWidget(listRecs_, 1);
    auto *arrows = new QHBoxLayout;
    QToolButton *upRec = tool("SbUpRec", QStyle::SP_ArrowUp, QStringLiteral("Выше"));
    QToolButton *downRec = tool("SbDownRec", QStyle::SP_ArrowDown, QStringLiteral("Ниже"));
    connect(upRec, &QToolButton::clicked, this, &ViewSettingsWindow::SbUpRecClick);
    connect(downRec, &QToolButton::clicked, this, &ViewSettingsWindow::SbDownRecClick);
    arrows->addWidget(upRec);
    arrows->addWidget(downRec);
    arrows->addStretch();
    left->addLayout(arrows);
    grid->addLayout(left, 0, 0, 2, 1);

    auto *form = new QGridLayout;
    position_ = new QLabel(page);
    position_->setObjectName(QStringLiteral("LabelPos"));
    form->addWidget(position_, 0, 0, 1, 3);
    editMsg_ = new QLineEdit(page);
    editMsg_->setObjectName(QStringLiteral("EditMsg"));
    connect(editMsg_, &QLineEdit::textEdited, this, [this](const QString &text) {
        data::ColorRule *r = currentRule();
        // An emptied edit does not reach the rule: clearing "AB" in one stroke leaves the rule
        // named "AB". This keeps the list entry and the sample readable.
        if (!r || text.isEmpty())
            return;
        r->name = text;
        listRecs_->item(rule_)->setText(text);
        showSample();
    });
    form->addWidget(new QLabel(QStringLiteral("Комментарий"), page), 1, 0);
    form->addWidget(editMsg_, 1, 1, 1, 2);
    editCondition_ = new gui::ButtonEdit(page);
    editCondition_->setObjectName(QStringLiteral("EditCondition"));
    editCondition_->buttonAction()->setToolTip(QStringLiteral("Конструктор выражений"));
    // textChanged, not textEdited, because the expression builder delivers its result with
    // setText. The test for rule_ > 0 keeps the base rule without a condition, since it applies
    // unconditionally.
    connect(editCondition_, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (data::ColorRule *r = currentRule(); r && !showing_ && rule_ > 0)
            r->condition = text;
    });
    connect(editCondition_, &gui::ButtonEdit::buttonClicked, this,
            &ViewSettingsWindow::EditConditionButtonClick);
    form->addWidget(new QLabel(QStringLiteral("Условие"), page), 2, 0);
    form->addWidget(editCondition_, 2, 1, 1, 2);

    sample_ = new QLabel(page);
    sample_->setObjectName(QStringLiteral("LabelSample"));
    sample_->setAutoFillBackground(true);
    sample_->setAlignment(Qt::AlignCenter);
    sample_->setMinimumHeight(40);
    sample_->setFrameShape(QFrame::StyledPanel);
    form->addWidget(new QLabel(QStringLiteral("Образец"), page), 3, 0);
    form->addWidget(sample_, 3, 1, 1, 2);
    auto *font = new QPushButton(QStringLiteral("Шрифт...."), page);
    font->setObjectName(QStringLiteral("RzBitBtn1"));
    connect(font, &QPushButton::clicked, this, &ViewSettingsWindow::RzBitBtn1Click);
    auto *back = new QPushButton(QStringLiteral("Фон..."), page);
    back->setObjectName(QStringLiteral("RzBitBtn2"));
    connect(back, &QPushButton::clicked, this, &ViewSettingsWindow::RzBitBtn2Click);
    form->addWidget(font, 4, 1);
    form->addWidget(back, 4, 2);

    auto *range = new QGroupBox(QStringLiteral("Выделять"), page);
    range->setObjectName(QStringLiteral("rg"));
    rangeGroup_ = range;
    auto *rangeRow = new QHBoxLayout(range);
    wholeRow_ = new QRadioButton(QStringLiteral("Всю строку"), range);
    columnRange_ = new QRadioButton(QStringLiteral("Столбец от"), range);
    from_ = new QSpinBox(range);
    from_->setObjectName(QStringLiteral("RzSpinner1"));
    to_ = new QSpinBox(range);
    to_->setObjectName(QStringLiteral("RzSpinner2"));
    from_->setRange(0, 50);
    to_->setRange(0, 50);
    rangeRow->addWidget(wholeRow_);
    rangeRow->addWidget(columnRange_);
    rangeRow->addWidget(from_);
    rangeRow->addWidget(new QLabel(QStringLiteral("до"), range));
    rangeRow->addWidget(to_);
    // Column 0 stands for the whole row, the same test showRule makes. Setting both spinners to 0
    // passes through their valueChanged handlers and so clears the range in the rule as well.
    connect(wholeRow_, &QRadioButton::clicked, this, [this] {
        from_->setValue(0);
        to_->setValue(0);
        from_->setEnabled(false);
        to_->setEnabled(false);
    });
    // Only unlocks the spinners; the rule changes when a number does. If the start stays 0, the
    // rule still counts as a whole-row one and is shown so at the next selection.
    connect(columnRange_, &QRadioButton::clicked, this, [this] {
        from_->setEnabled(true);
        to_->setEnabled(true);
    });
    connect(from_, &QSpinBox::valueChanged, this, [this](int v) {
        if (data::ColorRule *r = currentRule(); r && !showing_)
            r->column = v;
    });
    connect(to_, &QSpinBox::valueChanged, this, [this](int v) {
        if (data::ColorRule *r = currentRule(); r && !showing_)
            r->column2 = v;
    });
    form->addWidget(range, 5, 0, 1, 3);
    grid->addLayout(form, 0, 1);

    help_ = new QTextBrowser(page);
    help_->setObjectName(QStringLiteral("RichHelp"));
    help_->setMaximumHeight(110);
    grid->addWidget(help_, 1, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    // The help text follows the focus of these three widgets. showHelpText has a branch for each,
    // so a widget added here needs one there.
    for (QWidget *w : {static_cast<QWidget *>(listRecs_), static_cast<QWidget *>(editMsg_),
                       static_cast<QWidget *>(editCondition_)})
        w->installEventFilter(this);
    return page;
}

// Only looks at the event and passes it on, so the watched widgets still handle their focus as
// usual.
bool ViewSettingsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        showHelpText(qobject_cast<QWidget *>(watched));
    return gui::ChildWindow::eventFilter(watched, event);
}

// Collects plain and highlighted stretches for the focused widget and renders them with helpHtml.
// A widget without a text of its own leaves the previous help in place. The condition's help
// includes title_, which may hold characters special to HTML; helpHtml escapes it with the rest.
void ViewSettingsWindow::showHelpText(QWidget *focused)
{
    HelpParts parts;
    const auto plain = [&](const char *t) { parts.emplace_back(QString::fromUtf8(t), false); };
    const auto bold = [&](const QString &t) { parts.emplace_back(t, true); };
    if (focused == listRecs_) {
        plain("   Список цветовых схем, причем первый элемент в списке это ");
        bold(QStringLiteral("основной шрифт и фон списка"));
        plain(", далее идут цветовые схемы, для которых необходимо задать ");
        bold(QStringLiteral("условие"));
        plain(", при выполнении которого эта схема применяется.");
    } else if (focused == editMsg_) {
        plain("   Здесь Вы указываете ");
        bold(QStringLiteral("название "));
        plain("цветовой схемы - это произвольный текст, который ");
        bold(QStringLiteral("уточняет "));
        plain("заданное условие ");
    } else if (focused == editCondition_) {
        plain("   Здесь Вы указываете ");
        bold(QStringLiteral("логическое выражение, "));
        plain("при выполнении которого ");
        bold(QStringLiteral("вся строка или отдельная колонка "));
        plain("будут отображаться выбранным ");
        bold(QStringLiteral("цветом и шрифтом "));
        plain(". В этом выражении можно использовать поля ");
        bold(title_);
        plain(" , функции над числами, строками и датами  , а также ");
        bold(QStringLiteral("арифметические и логические"));
        plain(" операции. Для этого Вы можете воспользоваться ");
        bold(QStringLiteral("конструктором логических выражений."));
    } else {
        return;
    }
    help_->setHtml(helpHtml(parts));
}

// ---- loading ----

void ViewSettingsWindow::LoadViewColumns()
{
    // Emptied before the check, so without the list or the data module the page shows no columns
    // instead of old ones.
    columns_.clear();
    listColumns_->clear();
    data::TDMform *dm = host_.dataModule();
    if (!list_ || !dm)
        return;
    ShownList shown;
    const ListModel &model = list_->model();
    shown.layout = model.layout();
    shown.codeColumn = model.source().codeColumn;
    // Fields and widths both come from the column plans, index by index. ViewColumns relies on
    // that when it steps over the code column and when it leaves out fields the grid already
    // shows.
    for (const ColumnPlan &p : model.columnPlans())
        shown.gridFields.push_back(p.field);
    for (int c = 0; c < int(model.columnPlans().size()); ++c)
        shown.gridWidths.push_back(list_->grid()->columnWidth(c));
    // Measured in the font of the list's grid, not of this window, because the offered widths are
    // meant for that grid.
    const int zeroWidth = QFontMetrics(list_->grid()->font()).horizontalAdvance(QLatin1Char('0'));
    columns_ = ViewColumns(
        shown, BuilderFields(*dm, BuilderStructureCode(kind_), FieldOrder::ByNumber), zeroWidth);

    // Creating items, setting their flags and filling them all raise itemChanged. The guard keeps
    // half-built rows from writing back into columns_.
    showing_ = true;
    for (size_t r = 0; r < columns_.size(); ++r) {
        auto *item = new QTreeWidgetItem(listColumns_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        fillColumnItem(int(r));
    }
    books_ = ViewBooks(*dm);
    spr_->clear();
    for (const ViewBook &b : books_)
        spr_->addItem(b.name, b.id);
    showing_ = false;
}

void ViewSettingsWindow::LoadColorRules()
{
    QString memo;
    if (data::TDMform *dm = host_.dataModule()) {
        data::FormsStore store(*dm, host_.userInfo());
        memo = store.operatorRow(kind_, subKind_).colors;
    }
    // Without a data module the memo is empty and ViewRules supplies the default base rule, so
    // rules_ has an entry and the selectRule(0) below finds one.
    rules_ = ViewRules(memo);
    showing_ = true;
    listRecs_->clear();
    for (const data::ColorRule &r : rules_)
        listRecs_->addItem(r.name);
    showing_ = false;
    selectRule(0);
}

// ---- the columns page ----

void ViewSettingsWindow::fillColumnItem(int row)
{
    QTreeWidgetItem *item = listColumns_->topLevelItem(row);
    if (!item || row < 0 || row >= int(columns_.size()))
        return;
    const ViewColumn &c = columns_[size_t(row)];
    // Restores the earlier value instead of setting false, because the method runs both inside and
    // outside a guarded stretch. In LoadViewColumns a plain false would lift the guard after the
    // first row, and creating the second would already reach the handler.
    const bool was = showing_;
    showing_ = true;
    item->setText(0, c.caption);
    item->setText(1, c.name);
    item->setText(2, QString::number(c.width));
    item->setCheckState(0, c.visible ? Qt::Checked : Qt::Unchecked);
    showing_ = was;
}

// Null when nothing is selected. The pointer is into columns_ and names a position, not a column:
// after moveColumn the same address holds the neighbour.
ViewColumn *ViewSettingsWindow::currentColumn()
{
    return column_ >= 0 && column_ < int(columns_.size()) ? &columns_[size_t(column_)] : nullptr;
}

// The one place that changes the selected column: an index out of range becomes -1, the tree
// follows under the guard, then the edits are refilled.
void ViewSettingsWindow::selectColumn(int row)
{
    column_ = row >= 0 && row < int(columns_.size()) ? row : -1;
    showing_ = true;
    listColumns_->setCurrentItem(column_ >= 0 ? listColumns_->topLevelItem(column_) : nullptr);
    showing_ = false;
    showColumn();
}

void ViewSettingsWindow::showColumn()
{
    const ViewColumn *c = currentColumn();
    showing_ = true;
    editField_->setText(c ? c->name : QString());
    editName_->setText(c ? c->caption : QString());
    width_->setValue(c ? c->width : 0);
    cbSprav_->setChecked(c && c->useSprav);
    cbReadOnly_->setChecked(c && c->readOnly);
    cbFixed_->setChecked(c && c->fixed);
    // The book is matched without regard to case. An id that is not among the books leaves the
    // combo blank, yet the row keeps its stored id, since only the operator's choice writes it.
    int book = -1;
    for (int i = 0; c && i < spr_->count(); ++i)
        if (spr_->itemData(i).toString().compare(c->sprav, Qt::CaseInsensitive) == 0)
            book = i;
    spr_->setCurrentIndex(book);
    showing_ = false;
    // With 3 columns, row 0 can only go down, row 2 only up and row 1 both ways; with no selection
    // (-1) neither button is enabled.
    button(QStringLiteral("SbUp"))->setEnabled(column_ > 0);
    button(QStringLiteral("SbDown"))
        ->setEnabled(column_ >= 0 && column_ < int(columns_.size()) - 1);
}

// Swaps the data of two neighbouring rows and refills both tree items in place, so items are
// neither moved nor recreated. The selection goes along: row 2 moved by -1 ends as row 1 and stays
// current, so repeated clicks carry one column further. This order is the one SavedLayout stores.
void ViewSettingsWindow::moveColumn(int by)
{
    const int to = column_ + by;
    if (column_ < 0 || to < 0 || to >= int(columns_.size()))
        return;
    std::swap(columns_[size_t(column_)], columns_[size_t(to)]);
    fillColumnItem(column_);
    fillColumnItem(to);
    selectColumn(to);
}

void ViewSettingsWindow::SbUpClick()
{
    moveColumn(-1);
}

void ViewSettingsWindow::SbDownClick()
{
    moveColumn(1);
}

// ---- the colours page ----

data::ColorRule *ViewSettingsWindow::currentRule()
{
    // Points into rules_, so adding or deleting a rule can invalidate it; fetch it again after
    // anything that may change the list.
    return rule_ >= 0 && rule_ < int(rules_.size()) ? &rules_[size_t(rule_)] : nullptr;
}

// Counterpart of selectColumn for the rules: an index out of range becomes -1, and the guard keeps
// the list's own signal from calling back here.
void ViewSettingsWindow::selectRule(int index)
{
    rule_ = index >= 0 && index < int(rules_.size()) ? index : -1;
    showing_ = true;
    listRecs_->setCurrentRow(rule_);
    showing_ = false;
    showRule();
}

// Fills the controls from the current rule under the guard, then redraws the sample and the
// buttons. With no rule the edits are empty and the range reads as a whole row.
void ViewSettingsWindow::showRule()
{
    const data::ColorRule *r = currentRule();
    showing_ = true;
    editMsg_->setText(r ? r->name : QString());
    editCondition_->setText(r ? r->condition : QString());
    const bool whole = !r || r->column == 0;
    wholeRow_->setChecked(whole);
    columnRange_->setChecked(!whole);
    from_->setValue(r ? r->column : 0);
    to_->setValue(r ? r->column2 : 0);
    from_->setEnabled(!whole);
    to_->setEnabled(!whole);
    // Counted from 1 with the base rule included: rule_ 1 of 3 rules shows "Условие 2:3".
    position_->setText(QStringLiteral("Условие %1:%2").arg(rule_ + 1).arg(rules_.size()));
    showing_ = false;
    showSample();
    showRuleButtons();
}

void ViewSettingsWindow::showRuleButtons()
{
    // The base rule at index 0 applies to the list as a whole, so condition, range and deletion
    // are open only from index 1 on. The arrows ask the same functions that moveRule checks.
    const bool further = rule_ > 0;
    editCondition_->setEnabled(further);
    rangeGroup_->setEnabled(further);
    button(QStringLiteral("SbDel"))->setEnabled(further);
    button(QStringLiteral("SbUpRec"))->setEnabled(RuleMovesUp(rule_));
    button(QStringLiteral("SbDownRec"))->setEnabled(RuleMovesDown(rule_, int(rules_.size())));
}

void ViewSettingsWindow::showSample()
{
    const data::ColorRule *r = currentRule();
    if (!r) {
        sample_->clear();
        return;
    }
    sample_->setText(r->name);
    sample_->setFont(gui::RuleFont(*r));
    QPalette p = sample_->palette();
    // Stored colours are resolved against the window's palette, not the sample's: the sample's
    // palette still carries the colours of the rule shown before, which must not feed into this
    // one.
    const QPalette base = palette();
    p.setColor(QPalette::Window, gui::StoredColor(r->background).color(base));
    p.setColor(QPalette::WindowText, gui::StoredColor(r->fontColor).color(base));
    sample_->setPalette(p);
}

void ViewSettingsWindow::SbAddClick()
{
    // The new rule takes the base rule's font size, or 8 when there are no rules. It goes into
    // rules_ before selectRule, which would refuse an index outside the vector.
    rules_.push_back(NewViewRule(rules_.empty() ? 8 : rules_.front().size));
    showing_ = true;
    listRecs_->addItem(rules_.back().name);
    showing_ = false;
    selectRule(int(rules_.size()) - 1);
    editCondition_->clear();
}

void ViewSettingsWindow::SbDelClick()
{
    // Covers both the base rule, which cannot be deleted, and no selection at all.
    if (rule_ <= 0)
        return;
    const int removed = rule_;
    rules_.erase(rules_.begin() + removed);
    showing_ = true;
    // takeItem hands over ownership of the item, so it is deleted here. The guard ignores the row
    // change this causes, as rule_ is stale until selectRule sets it.
    delete listRecs_->takeItem(removed);
    showing_ = false;
    // Selects the rule that moved up into the gap, or the last one: of 4 rules, deleting 1 selects
    // 1 again, and deleting 3 selects 2.
    selectRule(std::min(removed, int(rules_.size()) - 1));
}

void ViewSettingsWindow::moveRule(int by)
{
    // Checked here too and not just by disabling the arrows, so that the base rule keeps its first
    // place however the move is called. Of 3 rules, rule 1 may go down to 2, but not up to 0.
    const bool allowed = by < 0 ? RuleMovesUp(rule_) : RuleMovesDown(rule_, int(rules_.size()));
    if (!allowed)
        return;
    const int to = rule_ + by;
    std::swap(rules_[size_t(rule_)], rules_[size_t(to)]);
    // Only the names of the two entries are exchanged in the list; selectRule then follows the
    // moved rule and refreshes the rest.
    listRecs_->item(rule_)->setText(rules_[size_t(rule_)].name);
    listRecs_->item(to)->setText(rules_[size_t(to)].name);
    selectRule(to);
}

void ViewSettingsWindow::SbUpRecClick()
{
    moveRule(-1);
}

void ViewSettingsWindow::SbDownRecClick()
{
    moveRule(1);
}

// The rule's font with its colour in one dialog. A colour left as shown keeps its stored number,
// so a system colour stays one.
void ViewSettingsWindow::RzBitBtn1Click()
{
    data::ColorRule *r = currentRule();
    if (!r)
        return;
    const QColor shownColor = gui::StoredColor(r->fontColor).color(palette());
    // A rule without a positive size opens the dialog at 8. Nothing is written to the rule unless
    // the dialog is accepted.
    gui::FontChoice choice{
        r->fontName, r->size > 0 ? r->size : 8, shownColor, r->bold, r->italic, r->underline,
        r->strikeOut};
    if (!gui::FontColorDialog::getFont(choice, this))
        return;
    // Fetched again because the modal dialog runs its own event loop, in which rules_ may change
    // and leave the earlier pointer dangling.
    r = currentRule();
    if (!r)
        return;
    r->fontName = choice.family;
    r->size = choice.size;
    if (choice.color != shownColor)
        r->fontColor = gui::StoredColor::fromColor(choice.color).stored();
    r->bold = choice.bold;
    r->italic = choice.italic;
    r->underline = choice.underline;
    r->strikeOut = choice.strikeOut;
    showSample();
}

void ViewSettingsWindow::RzBitBtn2Click()
{
    data::ColorRule *r = currentRule();
    if (!r)
        return;
    const QColor chosen =
        QColorDialog::getColor(gui::StoredColor(r->background).color(palette()), this);
    r = currentRule();
    // An invalid colour means the dialog was cancelled, and the background stays as it was.
    if (!r || !chosen.isValid())
        return;
    r->background = gui::StoredColor::fromColor(chosen).stored();
    showSample();
}

void ViewSettingsWindow::EditConditionButtonClick()
{
    // Uses the form name and key that ExpressionWindow sets for itself, so one builder per kind is
    // open at a time. The builder gets the condition edit as its target and this window as its
    // caller.
    if (!host_.ShowOpenChild(QStringLiteral("FormEval"), kind_))
        ExpressionWindow::Execute(host_, kind_, table_, editCondition_, this);
}

// ---- saving ----

bool ViewSettingsWindow::BitBtn1Click()
{
    // Returns true only when both memos were written. Without the list or the data module nothing
    // is attempted, and after a failed write the window stays open with the edits intact.
    data::TDMform *dm = host_.dataModule();
    if (!list_ || !dm)
        return false;
    data::FormsStore store(*dm, host_.userInfo());
    const data::FormsWrite written =
        SaveViewSettings(store, {kind_, subKind_, host_.userInfo().UserId}, columns_, rules_);
    // Done before the result is checked: SavedLayout may have ticked the first column, and the
    // tree must show that tick after a failed write too.
    for (int r = 0; r < int(columns_.size()); ++r)
        fillColumnItem(r);
    if (!written.written)
        return false;
    // Runs only after a successful write, since the list is to pick up what was stored, and before
    // close, which schedules this window for deletion.
    list_->OpenList();
    close();
    return true;
}

// Saves as the button does and returns true whether or not the save succeeded.
bool ViewSettingsWindow::saveKeyPressed()
{
    BitBtn1Click();
    return true;
}

} // namespace lists
