/*
 * Runs the editor window of one object, with tabs for its description, enumeration parameters,
 * field structure and form. Execute builds the widgets, then setUp reads the catalogue row, which
 * helps decide the tabs shown and what is filled. On the structure tab the grid's current row
 * drives FieldStructure, whose signals refill the boxes; a text, type or size box is written back
 * when it is left, through eventFilter, queueLeave and leaveBox. The flags displaying_,
 * loadingAbout_ and returning_ keep the window's own changes from being taken for the user's.
 * Closing runs the outstanding box checks, saves the description, then asks about the form.
 */
#include "lists/objects/object_window.h"

#include "lists/objects/object_description.h"
#include "lists/objects/table_restructure.h"

#include "lists/designer/designer_page.h"

#include "common/field_types.h"
#include "common/messenger.h"
#include "data/data_module.h"
#include "gui/editors/rich_text_editor.h"
#include "gui/progress_window.h"
#include "gui/services.h"
#include "gui/upper_case.h"
#include "gui/window_host.h"
#include "lists/objects/row_fields.h"
#include "richtext/document.h"
#include "xbase/table.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace lists {

using namespace rowfields;

namespace {

// The titles double as keys: page, pageShown and showPage find a tab by its text, so the tabs have
// to be added with these same constants.
const QString kDescriptionPage = QStringLiteral("Описание");
const QString kParametersPage = QStringLiteral("Параметры");
const QString kStructurePage = QStringLiteral("Структура");
const QString kFormPage = QStringLiteral("Форма");

} // namespace

// Gives null when the host has no data module, which setUp uses without a test. The window deletes
// itself when closed, so the pointer returned is good only until then. The focus is set last, once
// the window is shown.
ObjectWindow *ObjectWindow::Execute(gui::WindowHost &host, const EditorArguments &arguments)
{
    if (!host.dataModule())
        return nullptr;
    auto *window = new ObjectWindow(host, arguments);
    window->setUp();
    window->showInHost(host);
    if (window->pageShown(kParametersPage) && arguments.mode == QLatin1Char('n'))
        window->enumId_->setFocus();
    return window;
}

ObjectWindow::ObjectWindow(gui::WindowHost &host, const EditorArguments &arguments)
    : gui::ChildWindow(QString::fromLatin1(kFormId)), host_(host), args_(arguments)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setHelpTopic(QString::fromLatin1(kDescriptionTopic));
    buildWidgets();
}

// Members are destroyed before the base class deletes the child widgets, so fields_ would vanish
// while the grid still had it as its model; the grid is detached first. The object table is closed
// through the data module, if the host still has one.
ObjectWindow::~ObjectWindow()
{
    if (grid_)
        grid_->setModel(nullptr);
    if (objectTable_.isOpen() && host_.dataModule())
        host_.dataModule()->CloseTable(objectTable_);
}

// ---- set-up ----

bool ObjectWindow::readCatalogueEntry()
{
    // Copies the row into entry_ from a cursor of its own. A record number past the end gives
    // false without a message, and an exception is caught here so that the table is closed on that
    // path too.
    data::TDMform &dm = *host_.dataModule();
    data::TableObject sys(QStringLiteral("TableSysEntry"));
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QStringLiteral("SYSFILE");
    if (!dm.OpenApDBF(sys, r).ok())
        return false;
    bool ok = false;
    try {
        xbase::Table &t = *sys.get();
        if (uint32_t(args_.recNo) <= t.recCount()) {
            t.goTo(uint32_t(args_.recNo));
            entry_.recNo = args_.recNo;
            entry_.type = textOf(t, "TYPE");
            entry_.name = textOf(t, "NAME");
            entry_.num = int(t.number(t.fieldIndex("NUM")));
            ok = true;
        }
    } catch (const std::exception &e) {
        dm.messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
    }
    dm.CloseTable(sys);
    return ok;
}

// A kind without a table leaves object_ empty and the caption as it was. object_ stays set even
// when the open fails, so it tells that the kind has a table, not that objectTable_ is open.
void ObjectWindow::openObjectTable()
{
    object_ = ObjectTableOf(args_.kind, args_.subKind, entry_);
    if (!object_)
        return;
    setWindowTitle(object_->caption);
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = object_->table;
    r.tag = object_->tag;
    host_.dataModule()->OpenApDBF(objectTable_, r); // a missing table was reported
}

// The order matters: the catalogue row comes first, since PagesOf reads its type; then aboutKind_,
// which loadDescription reads; then the object table, whose pointer setUpStructure hands to the
// field list. The caption taken from the catalogue may be replaced by a later step.
void ObjectWindow::setUp()
{
    aboutKind_ = args_.kind;
    if (args_.recNo > 0 && readCatalogueEntry())
        setWindowTitle(entry_.name);
    const EditorPages shown = PagesOf(args_.kind, entry_);
    // A new enumeration starts with an empty description, saved under its own identifier.
    if (shown.parameters && args_.mode == QLatin1Char('n'))
        aboutKind_.clear();
    loadDescription();
    pages_->setTabVisible(pages_->indexOf(page(kParametersPage)), shown.parameters);
    pages_->setTabVisible(pages_->indexOf(page(kStructurePage)), shown.structure);
    pages_->setTabVisible(pages_->indexOf(formPage_), shown.form);
    // An enumeration stops here, so fields_, object_ and designer_ stay empty for it; showRow,
    // leaveBox and designerLetsClose test for that.
    if (shown.parameters) {
        setUpParameters();
        showPage(kParametersPage);
        return;
    }
    openObjectTable();
    const bool employees = args_.kind == QLatin1String("SR");
    archiv_->setVisible(employees);
    clear_->setVisible(employees);
    // Disabled until fillBoxes decides for each row whether it may be used.
    clear_->setEnabled(false);
    if (shown.structure)
        setUpStructure();
    if (shown.form) {
        auto *layout = new QVBoxLayout(formPage_);
        layout->setContentsMargins(0, 0, 0, 0);
        designer_ = new DesignerPage(host_, args_, formPage_);
        layout->addWidget(designer_);
        designer_->load();
    }
}

// ---- widgets ----

QPushButton *ObjectWindow::addButton(QWidget *parent, const char *name, const QString &text)
{
    // Files the button under its object name, the key by which the set-up code and the handlers
    // fetch it; a name that was never added would yield a null pointer.
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    buttons_[b->objectName()] = b;
    return b;
}

void ObjectWindow::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    pages_->addTab(buildDescriptionPage(), kDescriptionPage);
    pages_->addTab(buildParametersPage(), kParametersPage);
    pages_->addTab(buildStructurePage(), kStructurePage);
    formPage_ = new QWidget(pages_);
    formPage_->setObjectName(QStringLiteral("TabSheetMain3"));
    pages_->addTab(formPage_, kFormPage);
    layout->addWidget(pages_);
    // Connected after the tabs are added: the first addTab already emits currentChanged, at a
    // moment when the other tabs and formPage_ do not exist yet.
    connect(pages_, &QTabWidget::currentChanged, this, &ObjectWindow::pageChanged);
    // Watches the whole application because the focus may land in a child of the editor, not in
    // the editor itself. Once the flag is set, enterMovesFocus leaves Enter to the focused widget.
    // With the window as context, the connection ends when the window does.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && about_ && about_->isAncestorOf(now))
            aboutEntered_ = true;
    });
    resize(760, 520);
}

QWidget *ObjectWindow::buildDescriptionPage()
{
    auto *pageWidget = new QWidget;
    auto *v = new QVBoxLayout(pageWidget);
    about_ = new gui::RichTextEditor(pageWidget);
    about_->setObjectName(QStringLiteral("rveAbout"));
    // loadDescription raises loadingAbout_ while it puts a document in, so only later changes mark
    // the text for saving on close.
    connect(about_, &gui::RichTextEditor::changed, this, [this] {
        if (!loadingAbout_)
            aboutChanged_ = true;
    });
    v->addWidget(about_, 1);
    auto *bar = new QHBoxLayout;
    connect(addButton(pageWidget, "RzBitBtn1", QStringLiteral("Открыть в редакторе")),
            &QPushButton::clicked, this, &ObjectWindow::OpenInEditor);
    bar->addWidget(buttons_[QStringLiteral("RzBitBtn1")]);
    bar->addStretch(1);
    connect(addButton(pageWidget, "RzBitBtn3", QStringLiteral("Справка")), &QPushButton::clicked,
            this, [this] { host_.ShowHelp(); });
    bar->addWidget(buttons_[QStringLiteral("RzBitBtn3")]);
    connect(addButton(pageWidget, "RzBitBtnEsc1", QStringLiteral("Закрыть")), &QPushButton::clicked,
            this, &QWidget::close);
    bar->addWidget(buttons_[QStringLiteral("RzBitBtnEsc1")]);
    v->addLayout(bar);
    return pageWidget;
}

QWidget *ObjectWindow::buildParametersPage()
{
    auto *pageWidget = new QWidget;
    auto *v = new QVBoxLayout(pageWidget);
    auto *form = new QFormLayout;
    const auto edit = [&](const char *name, const QString &label, int maxLength) {
        auto *e = new QLineEdit(pageWidget);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        form->addRow(label, e);
        return e;
    };
    enumName_ = edit("EditFullName", QStringLiteral("Название полное"), 100);
    enumShort_ = edit("EditShort", QStringLiteral("короткое"), 50);
    enumId_ = edit("EditId", QStringLiteral("Идентификатор"), kEnumIdWidth + 1);
    enumId_->installEventFilter(this);
    showMenu_ = new QCheckBox(QStringLiteral("Показывать в головном меню"), pageWidget);
    showMenu_->setObjectName(QStringLiteral("cbShowMenu"));
    form->addRow(QString(), showMenu_);
    group_ = new QComboBox(pageWidget);
    group_->setObjectName(QStringLiteral("cbGroup"));
    group_->setEditable(true);
    group_->addItems(EnumGroups());
    form->addRow(QStringLiteral("В составе группы"), group_);
    v->addLayout(form);

    auto *code = new QGroupBox(QStringLiteral("Тип кода"), pageWidget);
    code->setObjectName(QStringLiteral("rgCode"));
    auto *codeLayout = new QHBoxLayout(code);
    numeric_ = new QRadioButton(QStringLiteral("Цифровой"), code);
    numeric_->setObjectName(QStringLiteral("rbNumeric"));
    character_ = new QRadioButton(QStringLiteral("Символьный"), code);
    character_->setObjectName(QStringLiteral("rbCharacter"));
    codeLayout->addWidget(numeric_);
    codeLayout->addWidget(character_);
    codeLayout->addWidget(new QLabel(QStringLiteral("Длина кода"), code));
    codeLength_ = new QSpinBox(code);
    codeLength_->setObjectName(QStringLiteral("EditLenKey"));
    codeLength_->setRange(1, 20);
    codeLayout->addWidget(codeLength_);
    codeLayout->addStretch(1);
    // clicked is not emitted by setChecked, so setUpParameters can tick a button without the
    // stored code length giving way to the default one.
    connect(numeric_, &QRadioButton::clicked, this,
            [this] { codeLength_->setValue(CodeLengthOf(true)); });
    connect(character_, &QRadioButton::clicked, this,
            [this] { codeLength_->setValue(CodeLengthOf(false)); });
    v->addWidget(code);

    auto *access = new QGroupBox(QStringLiteral("Доступ"), pageWidget);
    auto *accessLayout = new QHBoxLayout(access);
    const auto box = [&](const char *name, const QString &text) {
        auto *c = new QCheckBox(text, access);
        c->setObjectName(QString::fromLatin1(name));
        accessLayout->addWidget(c);
        return c;
    };
    accAdmin_ = box("cbAdmin", QStringLiteral("Администратор"));
    accAccountant_ = box("cbAccountant", QStringLiteral("Бухгалтер"));
    accUser_ = box("cbUser", QStringLiteral("Пользователь"));
    accessLayout->addStretch(1);
    v->addWidget(access);
    v->addStretch(1);

    auto *bar = new QHBoxLayout;
    for (const auto &[name, text] : std::initializer_list<std::pair<const char *, QString>>{
             {"RzBitBtn4", QStringLiteral("Записать")},
             {"RzBitBtn7", QStringLiteral("Список значений")},
             {"RzBitBtn6", QStringLiteral("Справка")},
             {"RzBitBtnEsc2", QStringLiteral("Закрыть")}})
        bar->addWidget(addButton(pageWidget, name, text));
    // Index 2 puts the stretch behind the first two buttons and pushes help and close to the right
    // edge.
    bar->insertStretch(2, 1);
    connect(buttons_[QStringLiteral("RzBitBtn4")], &QPushButton::clicked, this,
            &ObjectWindow::WriteEnumClick);
    connect(buttons_[QStringLiteral("RzBitBtn7")], &QPushButton::clicked, this,
            &ObjectWindow::EnumValuesClick);
    connect(buttons_[QStringLiteral("RzBitBtn6")], &QPushButton::clicked, this,
            [this] { host_.ShowHelp(); });
    connect(buttons_[QStringLiteral("RzBitBtnEsc2")], &QPushButton::clicked, this, &QWidget::close);
    v->addLayout(bar);
    return pageWidget;
}

QWidget *ObjectWindow::buildStructurePage()
{
    auto *pageWidget = new QWidget;
    auto *v = new QVBoxLayout(pageWidget);
    auto *h = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    grid_ = new QTableView(pageWidget);
    grid_->setObjectName(QStringLiteral("RxDBGrid1"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid only shows the rows; every change goes through the boxes beside it.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 4);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->installEventFilter(this);
    left->addWidget(grid_, 1);
    count_ = new QLabel(pageWidget);
    count_->setObjectName(QStringLiteral("LabelCount"));
    left->addWidget(count_);
    h->addLayout(left, 1);

    auto *form = new QFormLayout;
    file_ = new QLineEdit(pageWidget);
    file_->setObjectName(QStringLiteral("EditFile"));
    file_->setEnabled(false);
    form->addRow(QStringLiteral("Файл"), file_);
    auto *nameRow = new QHBoxLayout;
    name_ = new QLineEdit(pageWidget);
    name_->setObjectName(QStringLiteral("EditName"));
    name_->setMaxLength(10);
    // Field names are typed in capitals, Latin letters, digits and '_'.
    name_->setValidator(new gui::UpperCaseValidator(name_));
    nameRow->addWidget(name_);
    nameTick_ = new QLabel(QStringLiteral("✔"), pageWidget);
    nameTick_->setObjectName(QStringLiteral("ImageOk"));
    nameTick_->setStyleSheet(QStringLiteral("color: green; font-weight: bold;"));
    nameTick_->setVisible(false);
    nameRow->addWidget(nameTick_);
    form->addRow(QStringLiteral("Имя поля БД"), nameRow);
    synonym_ = new QLineEdit(pageWidget);
    synonym_->setObjectName(QStringLiteral("EditNameRus"));
    synonym_->setMaxLength(20);
    form->addRow(QStringLiteral("Синоним"), synonym_);
    comment_ = new QLineEdit(pageWidget);
    comment_->setObjectName(QStringLiteral("EditMsg"));
    comment_->setMaxLength(150);
    form->addRow(QStringLiteral("Комментарий"), comment_);
    type_ = new QComboBox(pageWidget);
    type_->setObjectName(QStringLiteral("cbType"));
    type_->addItems(TypeBoxNames());
    form->addRow(QStringLiteral("Тип"), type_);
    width_ = new QSpinBox(pageWidget);
    width_->setObjectName(QStringLiteral("EditLen"));
    width_->setRange(1, 255);
    form->addRow(QStringLiteral("Длина"), width_);
    decimals_ = new QSpinBox(pageWidget);
    decimals_->setObjectName(QStringLiteral("EditDec"));
    decimals_->setRange(0, 10);
    form->addRow(QStringLiteral("точность"), decimals_);
    lock_ = new QCheckBox(QStringLiteral("Запрет редактирования"), pageWidget);
    lock_->setObjectName(QStringLiteral("cbEdit"));
    form->addRow(QString(), lock_);
    archiv_ = new QCheckBox(QStringLiteral("Сбрасывать в архив"), pageWidget);
    archiv_->setObjectName(QStringLiteral("cbArc"));
    form->addRow(QString(), archiv_);
    clear_ = new QCheckBox(QStringLiteral("Очищать при закрытии месяца"), pageWidget);
    clear_->setObjectName(QStringLiteral("cbClear"));
    form->addRow(QString(), clear_);
    h->addLayout(form, 1);
    v->addLayout(h, 1);

    // Losing the focus is what writes these six boxes: eventFilter sees the FocusOut and leads to
    // leaveBox. The three check boxes are left out, as each writes at once when clicked.
    for (QWidget *box :
         std::initializer_list<QWidget *>{name_, synonym_, comment_, type_, width_, decimals_})
        box->installEventFilter(this);
    // textEdited, activated and clicked report the user alone, so filling the boxes does not set
    // them off. valueChanged also fires for setValue, which is why sizeChanged tests displaying_.
    connect(name_, &QLineEdit::textEdited, this, &ObjectWindow::nameEdited);
    connect(type_, &QComboBox::activated, this, &ObjectWindow::typeChosen);
    connect(width_, &QSpinBox::valueChanged, this, &ObjectWindow::sizeChanged);
    connect(decimals_, &QSpinBox::valueChanged, this, &ObjectWindow::sizeChanged);
    // showRow runs whatever the write returned: after a refusal it puts the tick back to what the
    // row holds, and after a success it refreshes which boxes may be used.
    connect(lock_, &QCheckBox::clicked, this, [this](bool on) {
        fields_->writeLock(on, lock_);
        showRow();
    });
    // Unticking this mark also takes CLEAR off in the row, so the box below has to be shown afresh
    // as well.
    connect(archiv_, &QCheckBox::clicked, this, [this](bool on) {
        fields_->writeArchiv(on, archiv_);
        showRow();
    });
    connect(clear_, &QCheckBox::clicked, this, [this](bool on) {
        fields_->writeClear(on, clear_);
        showRow();
    });

    auto *bar = new QHBoxLayout;
    for (const auto &[name, text] : std::initializer_list<std::pair<const char *, QString>>{
             {"SbIns", QStringLiteral("Новый")},
             {"SbEdit", QStringLiteral("Править")},
             {"SbDelete", QStringLiteral("Удалить")},
             {"SbSort", QStringLiteral("Сортировка")},
             {"RzBitBtnOk", QStringLiteral("Изменить структуру файла")},
             {"RzBitBtnHelp", QStringLiteral("Справка")},
             {"RzBitBtnEsc3", QStringLiteral("Закрыть")}})
        bar->addWidget(addButton(pageWidget, name, text));
    bar->insertStretch(5, 1);
    connect(buttons_[QStringLiteral("SbIns")], &QPushButton::clicked, this,
            &ObjectWindow::SbInsClick);
    connect(buttons_[QStringLiteral("SbEdit")], &QPushButton::clicked, this,
            &ObjectWindow::SbEditClick);
    connect(buttons_[QStringLiteral("SbDelete")], &QPushButton::clicked, this,
            &ObjectWindow::SbDeleteClick);
    connect(buttons_[QStringLiteral("SbSort")], &QPushButton::clicked, this,
            &ObjectWindow::SbSortClick);
    connect(buttons_[QStringLiteral("RzBitBtnOk")], &QPushButton::clicked, this,
            &ObjectWindow::RzBitBtnOkClick);
    connect(buttons_[QStringLiteral("RzBitBtnHelp")], &QPushButton::clicked, this,
            [this] { host_.ShowHelp(); });
    connect(buttons_[QStringLiteral("RzBitBtnEsc3")], &QPushButton::clicked, this, &QWidget::close);
    v->addLayout(bar);
    return pageWidget;
}

QWidget *ObjectWindow::page(const QString &title) const
{
    for (int i = 0; i < pages_->count(); ++i)
        if (pages_->tabText(i) == title)
            return pages_->widget(i);
    // pageShown and showPage take null as a page that is not there.
    return nullptr;
}

bool ObjectWindow::pageShown(const QString &title) const
{
    QWidget *w = page(title);
    return w && pages_->isTabVisible(pages_->indexOf(w));
}

void ObjectWindow::showPage(const QString &title)
{
    if (QWidget *w = page(title))
        pages_->setCurrentWidget(w);
}

void ObjectWindow::pageChanged(int index)
{
    QWidget *w = pages_->widget(index);
    const char *topic = nullptr;
    if (w == page(kDescriptionPage)) {
        topic = kDescriptionTopic;
    } else if (w == page(kStructurePage)) {
        topic = kStructureTopic;
        grid_->setFocus();
    } else if (w == formPage_) {
        topic = kFormTopic;
    }
    // The parameters tab has no topic of its own and leaves the one set before in force.
    if (!topic)
        return;
    setHelpTopic(QString::fromLatin1(topic));
    // The page is changed in the window in use: F1 shows the new page's topic at once, not the
    // one the window had when it became active.
    host_.setHelpTopic(helpTopic());
}

// ---- description ----

void ObjectWindow::loadDescription()
{
    // With aboutKind_ empty nothing is looked up and the page starts blank. A missing file is no
    // refusal: the page shows the note but stays editable, so a description can be begun there.
    auto doc = std::make_unique<richtext::Document>();
    // A description that may not or does not read stays as it is: the page only says why.
    const bool refused = !aboutKind_.isEmpty() && LoadDescription(host_.baseFolder(), aboutKind_,
                                                                  *doc) == DescriptionLoad::Refused;
    about_->setReadOnly(refused);
    buttons_[QStringLiteral("RzBitBtn1")]->setEnabled(!refused);
    // The flag spans both calls, so a change signal raised by either does not count as the user's;
    // otherwise merely opening the window could make closing it write the file.
    loadingAbout_ = true;
    about_->setDocument(std::move(doc));
    about_->setModified(false);
    loadingAbout_ = false;
    aboutChanged_ = false;
}

// True means the caller may go on, which includes having no name to save under: nothing is stored
// for a new enumeration until WriteEnumClick gives aboutKind_ its identifier.
bool ObjectWindow::saveDescription()
{
    if (aboutKind_.isEmpty())
        return true;
    QString error;
    if (SaveDescription(host_.baseFolder(), aboutKind_, about_->document(), &error)) {
        aboutChanged_ = false;
        return true;
    }
    host_.messenger().ErrorBox(about_, QStringLiteral("Не могу сохранить описание в файл ") +
                                           DescriptionFileName(aboutKind_) + QStringLiteral(": ") +
                                           error);
    return false;
}

// Saves whether or not the text was changed, so that the file named in the request exists and
// holds what the page shows. When the save fails, its message is all that happens.
void ObjectWindow::OpenInEditor()
{
    if (aboutKind_.isEmpty() || !saveDescription())
        return;
    gui::DocumentWindowRequest r;
    r.callerName = objectName();
    r.callerEditor = about_;
    r.caption = windowTitle();
    r.loadFile = r.saveFile = DescriptionFileName(aboutKind_);
    host_.services().OpenDocumentWindow(r);
}

// ---- structure ----

void ObjectWindow::setUpStructure()
{
    data::TDMform &dm = *host_.dataModule();
    // Has to run before open below, so that the rows it appends are among those read.
    if (args_.kind == QLatin1String("ARC"))
        BringArchiveInLine(dm);
    if (object_)
        file_->setText(QStringLiteral("dbf\\") + object_->fileName);
    fields_ = std::make_unique<FieldStructure>(dm, args_.kind);
    fields_->setObjectTable(objectTable_.get());
    fields_->open();
    grid_->setModel(fields_.get());
    // open ran before these connections were made, so the count label and the boxes are filled by
    // hand further down.
    connect(fields_.get(), &FieldStructure::countChanged, this,
            [this](int n) { count_->setText(QStringLiteral("Полей: %1").arg(n)); });
    // Grid and field list drive each other: a row picked in the grid goes to setCurrentRow, and a
    // row made current by the list comes back here. Comparing the rows ends the round trip, since
    // the grid is told only of a row it is not already on.
    connect(fields_.get(), &FieldStructure::currentRowChanged, this, [this](int row) {
        if (row >= 0 && grid_->currentIndex().row() != row)
            grid_->setCurrentIndex(fields_->index(row, 0));
        showRow();
    });
    // setModel gives the grid a new selection model, so this connection can only be made after it
    // and would have to be made again if the model were replaced.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &now) { fields_->setCurrentRow(now.row()); });
    count_->setText(QStringLiteral("Полей: %1").arg(fields_->count()));
    if (fields_->count() > 0)
        grid_->setCurrentIndex(fields_->index(0, 0));
    // Needed for an empty dictionary, where no row becomes current and nothing above fills or
    // disables the boxes.
    showRow();
}

void ObjectWindow::showRow()
{
    if (!fields_)
        return;
    fillBoxes(fields_->display());
}

// Shows a row without writing it, replacing whatever the boxes held. displaying_ is up throughout;
// without it, setting the width would let sizeChanged couple the new row's width with the previous
// row's decimals and change the boxes half way.
void ObjectWindow::fillBoxes(const FieldDisplay &d)
{
    displaying_ = true;
    const FieldRow &r = d.row;
    name_->setText(r.name);
    synonym_->setText(r.synonym);
    comment_->setText(r.comment);
    // "Мемо" is shown for a memo field and offered to none.
    const bool memo = TypeBoxIndex(r.type) == kMemoTypeIndex;
    if (auto *items = qobject_cast<QStandardItemModel *>(type_->model()))
        items->item(kMemoTypeIndex)->setEnabled(memo);
    type_->setCurrentIndex(TypeBoxIndex(r.type));
    // An empty FieldRow has width 0, below the spin box's least value of 1.
    width_->setValue(std::max(r.width, 1));
    decimals_->setValue(r.decimals);
    lock_->setEnabled(d.lockEnabled);
    // A reserved field shows as locked even when the row's own flag is off.
    lock_->setChecked(r.locked || d.reserved);
    archiv_->setChecked(r.archiv);
    clear_->setChecked(r.clear);
    clear_->setEnabled(d.clearEnabled);
    for (QWidget *w : std::initializer_list<QWidget *>{name_, synonym_, type_})
        w->setEnabled(d.definitionEnabled);
    width_->setEnabled(d.widthEnabled);
    decimals_->setEnabled(d.decimalsEnabled);
    // Depends on there being a row, not on its lock: the comment of a locked field may still be
    // edited.
    comment_->setEnabled(fields_->count() > 0);
    buttons_[QStringLiteral("SbEdit")]->setEnabled(d.definitionEnabled);
    buttons_[QStringLiteral("SbDelete")]->setEnabled(d.definitionEnabled);
    nameTick_->setVisible(false);
    displaying_ = false;
}

// Only the boxes change here; leaveBox writes type, width and decimals together when the type box
// is left. displaying_ keeps sizeChanged from running between the two setValue calls, when the
// width is new and the decimals are still the old ones.
void ObjectWindow::typeChosen(int index)
{
    const QString letter = TypeBoxLetter(index);
    const FieldSize s = TypePreset(letter, decimals_->value());
    displaying_ = true;
    width_->setValue(s.width);
    decimals_->setValue(s.decimals);
    displaying_ = false;
    decimals_->setEnabled(letter == QLatin1String("N"));
}

// Serves both spin boxes. CoupleSize gets the pair they hold now, and its result is put back under
// displaying_, since setValue would otherwise call this method again. Nothing is written until the
// box is left.
void ObjectWindow::sizeChanged()
{
    if (displaying_)
        return;
    const FieldSize s =
        CoupleSize(TypeBoxLetter(type_->currentIndex()), width_->value(), decimals_->value());
    displaying_ = true;
    width_->setValue(s.width);
    decimals_->setValue(s.decimals);
    displaying_ = false;
}

// Works for the archive's dictionary alone. The name is tried at each keystroke together with the
// type the box shows, which may not be written to the row yet.
void ObjectWindow::nameEdited(const QString &text)
{
    if (args_.kind != QLatin1String("ARC") || !fields_)
        return;
    nameTick_->setVisible(fields_->employeeHasField(text, TypeBoxLetter(type_->currentIndex())));
}

// Returns true when the box may be left: it is unchanged, may not be used, or was written. An
// unchanged value skips the write and with it the row's lock. Esc waives the name, the synonym and
// the identifier; the comment, type, width and decimals are still written.
bool ObjectWindow::leaveBox(QWidget *box)
{
    if (box == enumId_) {
        if (escaped_ || enumWritten_ || !enumId_->isEnabled())
            return true;
        return CheckEnumId(*host_.dataModule(), enumId_->text(), enumId_) == IdCheck::Ok;
    }
    if (!fields_ || fields_->count() == 0 || !box->isEnabled())
        return true;
    if (box == name_)
        return escaped_ || name_->text() == fields_->current().name ||
               fields_->writeName(name_->text(), name_);
    // The row holds its text trimmed, so blanks typed around the synonym are no change.
    if (box == synonym_)
        return escaped_ || synonym_->text().trimmed() == fields_->current().synonym ||
               fields_->writeSynonym(synonym_->text(), synonym_);
    if (box == comment_)
        return comment_->text().trimmed() == fields_->current().comment ||
               fields_->writeComment(comment_->text(), comment_);
    const FieldRow r = fields_->current();
    if (box == type_) {
        const QString letter = TypeBoxLetter(type_->currentIndex());
        // All three values are compared because typeChosen resets the size as well: going from N
        // to C and back to N leaves the letter as it was, but perhaps not the width.
        if (letter == r.type && width_->value() == r.width && decimals_->value() == r.decimals)
            return true;
        // The preset width and decimals go with the type, so the row never holds a date ten
        // characters wide.
        if (fields_->writeType(letter, width_->value(), decimals_->value(), type_))
            return true;
        showRow(); // a refused type: the boxes show the row as it is
        return false;
    }
    // Both numbers are compared, since sizeChanged may have altered the decimals when the width
    // was narrowed.
    if (box == width_)
        return width_->value() == r.width && decimals_->value() == r.decimals
                   ? true
                   : fields_->writeSize(width_->value(), decimals_->value(), width_);
    if (box == decimals_)
        return decimals_->value() == r.decimals
                   ? true
                   : fields_->writeSize(width_->value(), decimals_->value(), decimals_);
    return true;
}

// Puts the check off to the event loop, so that a message or a change of focus coming from
// leaveBox does not happen inside the focus event being handled. The box waits in pending_
// meanwhile; closeEvent takes that list over, and a timer that no longer finds its box there does
// nothing. The QPointer turns null if the box is destroyed first.
void ObjectWindow::queueLeave(QWidget *box)
{
    pending_.push_back(box);
    QTimer::singleShot(0, this, [this, guarded = QPointer<QWidget>(box)] {
        const auto it = std::find(pending_.begin(), pending_.end(), guarded);
        if (it == pending_.end() || !guarded || closing_)
            return;
        // Removed before the check, so a close that comes while leaveBox is at work does not find
        // this entry again.
        pending_.erase(it);
        if (!leaveBox(guarded))
            refocus(guarded);
    });
}

// setFocus takes the focus from another box, whose FocusOut would count as leaving it. If a name
// is refused when the user is already in the width box, returning_ keeps the width from being
// checked on the way back.
void ObjectWindow::refocus(QWidget *box)
{
    returning_ = true;
    box->setFocus();
    returning_ = false;
}

// ---- commands of the structure page ----

void ObjectWindow::SbInsClick()
{
    if (!fields_)
        return;
    // A negative row means nothing was added, and the focus then stays where it is.
    if (fields_->addField(buttons_[QStringLiteral("SbIns")]) >= 0)
        name_->setFocus();
}

// Enter in the grid gets here even while the button is disabled. On a locked row the name box is
// disabled too, and the comment is what can still be edited.
void ObjectWindow::SbEditClick()
{
    if (name_->isEnabled())
        name_->setFocus();
    else
        comment_->setFocus();
}

void ObjectWindow::SbDeleteClick()
{
    // The Delete key calls this directly, so the button's state is tested here to hold back rows
    // whose definition may not be changed.
    if (fields_ && buttons_[QStringLiteral("SbDelete")]->isEnabled())
        fields_->deleteCurrent(grid_);
}

void ObjectWindow::SbSortClick()
{
    if (fields_)
        fields_->toggleSort();
}

// Gives RestructureTable a copy of the object's data and of the rows as now listed, and the
// progress window to report in. Failed also stands for a kind without a table, where nothing is
// attempted.
RestructureResult ObjectWindow::RzBitBtnOkClick()
{
    if (!fields_ || !object_)
        return RestructureResult::Failed;
    RestructureRequest r;
    r.object = *object_;
    for (int i = 0; i < fields_->count(); ++i)
        r.rows.push_back(fields_->row(i));
    r.caption = windowTitle();
    r.progress = &host_.progressWindow();
    // The buttons that would leave or interrupt the work wait until it is over.
    std::vector<QPushButton *> held;
    // Only buttons enabled at this moment are collected, so one that was disabled before does not
    // come back enabled afterwards.
    for (const char *name : {"RzBitBtnOk", "RzBitBtnEsc3", "RzBitBtnHelp"})
        if (QPushButton *b = buttons_[QString::fromLatin1(name)]; b->isEnabled()) {
            b->setEnabled(false);
            held.push_back(b);
        }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const RestructureResult result = RestructureTable(*host_.dataModule(), objectTable_, r);
    QApplication::restoreOverrideCursor();
    for (QPushButton *b : held)
        b->setEnabled(true);
    // RestructureTable works on objectTable_ itself, so the table pointer is fetched anew whatever
    // the result; the one fields_ had may no longer be valid.
    fields_->setObjectTable(objectTable_.get());
    if (result == RestructureResult::Rebuilt)
        fields_->reload(); // the rows forgot the names they were renamed from
    return result;
}

// ---- parameters of an enumeration ----

void ObjectWindow::setUpParameters()
{
    EnumSetup s;
    // After a failure the boxes stay as they were built and the caption is not changed.
    if (!SetUpEnumeration(*host_.dataModule(), args_.mode, args_.recNo, s))
        return;
    setWindowTitle(s.caption);
    const EnumValues &v = s.values;
    enumName_->setText(v.name);
    enumShort_->setText(v.shortName);
    enumId_->setText(v.id);
    enumId_->setEnabled(s.idEnabled);
    showMenu_->setChecked(v.showMenu);
    group_->setCurrentText(v.group);
    numeric_->setChecked(v.numeric);
    character_->setChecked(!v.numeric);
    numeric_->setEnabled(s.codeTypeEnabled);
    character_->setEnabled(s.codeTypeEnabled);
    codeLength_->setValue(v.length);
    accAdmin_->setChecked(v.admin);
    accAccountant_->setChecked(v.accountant);
    accUser_->setChecked(v.user);
    // A new enumeration has no values yet.
    buttons_[QStringLiteral("RzBitBtn7")]->setEnabled(args_.mode != QLatin1Char('n'));
}

// Reads the boxes as they stand, the identifier untrimmed. numeric is the reverse of the character
// button, so with neither button ticked the code counts as numeric.
EnumValues ObjectWindow::enumValues() const
{
    EnumValues v;
    v.name = enumName_->text();
    v.shortName = enumShort_->text();
    v.id = enumId_->text();
    v.showMenu = showMenu_->isChecked();
    v.group = group_->currentText();
    v.numeric = !character_->isChecked();
    v.length = codeLength_->value();
    v.admin = accAdmin_->isChecked();
    v.accountant = accAccountant_->isChecked();
    v.user = accUser_->isChecked();
    return v;
}

// A result of 0 is a failure: the window stays open, and for a new enumeration the focus goes back
// to the identifier. After a success the flag and the description's name have to be set before
// close, because closeEvent may check the identifier box and saves the description under
// aboutKind_.
void ObjectWindow::WriteEnumClick()
{
    const EnumValues v = enumValues();
    auto *button = buttons_[QStringLiteral("RzBitBtn4")];
    QWidget *at = args_.mode == QLatin1Char('n') ? static_cast<QWidget *>(enumId_) : button;
    if (WriteEnumeration(*host_.dataModule(), args_.mode, args_.recNo, v, at) == 0) {
        if (args_.mode == QLatin1Char('n'))
            refocus(enumId_);
        return;
    }
    enumWritten_ = true; // its identifier is its own now: no check of it on closing
    if (aboutKind_.isEmpty())
        aboutKind_ = v.id.trimmed();
    close();
}

void ObjectWindow::EnumValuesClick()
{
    if (args_.mode == QLatin1Char('n') || args_.recNo <= 0)
        return;
    // A value list already open for this identifier is used; otherwise one is requested by its
    // catalogue record, which is why a record number is required above.
    if (host_.ShowOpenChild(QStringLiteral("FormSprOne"), enumId_->text().trimmed()))
        return;
    gui::ReferenceBookRequest r;
    r.sysfileRecNo = args_.recNo;
    r.callerName = objectName();
    host_.services().OpenReferenceBook(r);
}

// ---- keys, focus and closing ----

bool ObjectWindow::escapeCloses(QWidget *) const
{
    // Esc closes without the checks of the box it was pressed in.
    const_cast<ObjectWindow *>(this)->escaped_ = true;
    return true;
}

// Enter in the grid has to reach eventFilter, which turns it into SbEditClick; in the description
// it belongs to the text.
bool ObjectWindow::enterMovesFocus(QWidget *focused) const
{
    if (aboutEntered_ || focused == grid_)
        return false;
    return gui::ChildWindow::enterMovesFocus(focused);
}

// A FocusOut is only noted here and still passed on to the box, while the grid's Enter, Insert and
// Delete are consumed, so the table view does not act on them as well.
bool ObjectWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        auto *w = qobject_cast<QWidget *>(watched);
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // A popup, another window taking the focus, the focus coming back to a refused box and
        // the window going away are no leaving of the box.
        if (w && !closing_ && !returning_ && reason != Qt::PopupFocusReason &&
            reason != Qt::ActiveWindowFocusReason)
            queueLeave(w);
    } else if (event->type() == QEvent::KeyPress && watched == grid_) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SbEditClick();
            return true;
        }
        if (key == Qt::Key_Insert) {
            SbInsClick();
            return true;
        }
        if (key == Qt::Key_Delete) {
            SbDeleteClick();
            return true;
        }
    }
    return gui::ChildWindow::eventFilter(watched, event);
}

// Brings the form page forward, so the question is asked over the form it concerns. Yes lets the
// window close only if the save succeeds, No drops the changes, and any other answer keeps the
// window open.
bool ObjectWindow::designerLetsClose()
{
    if (!designer_ || !designer_->modified())
        return true;
    pages_->setCurrentWidget(formPage_);
    switch (host_.messenger().ConfirmCancelBox(designer_,
                                               QStringLiteral("Сохранить изменения на форме?"))) {
    case common::DialogResult::Yes:
        // A description that could not be written keeps the window and its surface.
        return designer_->BitBtnSaveClick();
    case common::DialogResult::No:
        return true;
    default:
        return false;
    }
}

// The first step that refuses ignores the event and keeps the window. Each refusal also takes
// escaped_ back, or the name, synonym and identifier would go unchecked from then on. closing_ is
// raised only once all steps have agreed, so that in a window that stays open the boxes are still
// checked when left.
void ObjectWindow::closeEvent(QCloseEvent *event)
{
    // What was typed in the box the window is left from is written as if the box were left
    // (Esc skips the checked boxes).
    std::vector<QPointer<QWidget>> left = std::move(pending_);
    // With pending_ empty, timers already queued find nothing and do not check the boxes a second
    // time.
    pending_.clear();
    QWidget *focused = focusWidget();
    if (focused &&
        (focused == name_ || focused == synonym_ || focused == comment_ || focused == type_ ||
         focused == width_ || focused == decimals_ || focused == enumId_))
        left.push_back(focused);
    for (const QPointer<QWidget> &box : left)
        if (box && !leaveBox(box)) {
            escaped_ = false;
            refocus(box);
            event->ignore();
            return;
        }
    // Comes after the boxes and before the question about the form; a description saved here stays
    // saved even if that answer keeps the window open.
    if (aboutChanged_ && !saveDescription()) {
        escaped_ = false;
        event->ignore();
        return;
    }
    if (!designerLetsClose()) {
        escaped_ = false;
        event->ignore();
        return;
    }
    closing_ = true;
    event->accept();
    gui::ChildWindow::closeEvent(event);
}

} // namespace lists
