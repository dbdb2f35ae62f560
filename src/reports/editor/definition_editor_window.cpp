/*
 * Builds the tabbed window that edits one report definition and writes it back. Open loads a
 * DefinitionDraft, the page builders create the controls, loadControls and applyRules fill and
 * restrict them, and collect carries their values back into draft_, the working copy on which
 * saving and the change test rely. The column, sum and parameter pages share one pattern: show
 * copies the selected entry into a panel, store copies the panel back to the remembered position,
 * and loading_ silences storing while a panel is being filled. Fonts, colours and the icon go
 * straight into draft_ when chosen. Closing compares draft_ with asLoaded_, the copy taken at the
 * end of construction.
 */
#include "reports/editor/definition_editor_window.h"

#include "reports/definitions/report_kinds.h"
#include "reports/definitions/text_formats.h"
#include "reports/document/print_form.h"
#include "reports/editor/draft_lists.h"
#include "reports/list/definition_editor_hook.h"
#include "reports/reference/formula_reference_window.h"
#include "reports/workspace/report_workspace.h"

#include "common/messenger.h"
#include "data/data_module.h"
#include "gui/editors/code_editor.h"
#include "gui/font_color_dialog.h"
#include "gui/masked_edit.h"
#include "gui/save_prompt.h"
#include "gui/window_host.h"
#include "platform/desktop_open.h"
#include "richtext/document.h"
#include "richtext/document_view.h"
#include "richtext/page_setup.h"
#include "richtext/styles.h"
#include "richtext/table.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace reports {

namespace {

// Indexed by tab position, so the order has to follow the addTab calls in the constructor and the
// Page values. A new tab needs a text here at the same place, otherwise pageChanged shows the
// wrong one.
const char *const kPageStatus[] = {
    "Общие сведения",
    "Характеристики таблицы",
    "Шаблоны",
    "Параметры",
    "Алгоритм",
    "Условия",
    "Списк полей для таблицы",
    "Списк полей для суммирования",
};

const char *const kTemplateNames[] = {"Титул", "Заголовок", "Информация", "Подвал", "Итоги"};

// Gives the five template masks a common index, in the order of kTemplateNames, templates_ and
// templateLabels_. The index is not checked and must be 0 to 4. The local array holds addresses of
// members of m, so the returned pointer stays good for as long as m itself does.
QString *templateField(InfoMask &m, int index)
{
    QString *fields[] = {&m.MaskTitle, &m.MaskHeading, &m.MaskInfo, &m.MaskFooter, &m.MaskSumSheet};
    return fields[index];
}

constexpr int kPageIconSize = 32;

// A sheet of paper upright or on its side, with a few lines of text: the picture of an
// orientation button.
QIcon PageIcon(bool landscape)
{
    QPixmap picture(kPageIconSize, kPageIconSize);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    // Both shapes are centred in the 32 pixel square. Upright, 21 by 30 starts at x = (32 - 21) /
    // 2 = 5 and y = 1; on its side, 30 by 21 starts at x = 1 and y = 5.
    const QSize page = landscape ? QSize(30, 21) : QSize(21, 30);
    const QRect sheet(
        QPoint((kPageIconSize - page.width()) / 2, (kPageIconSize - page.height()) / 2), page);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // An outline drawn with a one pixel pen covers one pixel more than the rectangle's size to the
    // right and below, so the rectangle is shrunk by one to stay within the sheet.
    p.drawRect(sheet.adjusted(0, 0, -1, -1));
    p.setPen(Qt::gray);
    // The text lines keep clear of the paper's edges and are three pixels apart. The upright sheet
    // spans y 1 to 30 and gets lines at 5, 8 and so on up to 26, eight in total; the sideways one
    // spans 5 to 25 and gets five, from 9 to 21.
    for (int y = sheet.top() + 4; y < sheet.bottom() - 3; y += 3)
        p.drawLine(sheet.left() + 3, y, sheet.right() - 4, y);
    return QIcon(picture);
}

// The range matters beyond typing: setValue clamps to it, and collect then writes the clamped
// number back. With the default maximum a stored margin of 150 is shown as 100 and becomes 100 in
// the draft, so a field that may hold more needs a larger max here.
QSpinBox *spin(int max = 100)
{
    auto *s = new QSpinBox;
    s->setRange(0, max);
    return s;
}

QComboBox *combo(const QStringList &items)
{
    auto *c = new QComboBox;
    c->addItems(items);
    return c;
}

// An empty family falls back to Arial and a size of zero or less to 8 points, so a row with no
// font set still yields a usable one; setPointSize does not accept sizes below 1.
QFont fontOf(const QString &family, int size, const StyleFlags &s)
{
    QFont f(family.isEmpty() ? QStringLiteral("Arial") : family);
    f.setPointSize(size > 0 ? size : 8);
    f.setBold(s.bold);
    f.setItalic(s.italic);
    f.setUnderline(s.underline);
    f.setStrikeOut(s.strikeOut);
    return f;
}

// The font dialog with its colour over one stored look; false when cancelled. A colour left as
// it was keeps its stored number (a system colour stays one).
bool chooseStoredFont(QWidget *parent, QString &family, int &size, StyleFlags &style,
                      qint64 &colour)
{
    // The dialog starts from the font with its defaults filled in, not from the raw fields. For an
    // unset font it therefore opens on Arial 8, and OK stores the family and size it returns,
    // which makes the default explicit in the row.
    const QFont shown = fontOf(family, size, style);
    gui::FontChoice c{shown.family(), shown.pointSize(), richtext::fromWinColor(quint32(colour)),
                      style.bold,     style.italic,      style.underline,
                      style.strikeOut};
    // Kept for the comparison after the dialog. Turning a system colour into a QColor and back
    // would give a plain RGB number, so the stored number is replaced only if the colour itself
    // has changed.
    const QColor before = c.color;
    if (!gui::FontColorDialog::getFont(c, parent))
        return false;
    family = c.family;
    size = c.size;
    style = {c.bold, c.italic, c.underline, c.strikeOut};
    if (c.color != before)
        colour = richtext::toWinColor(c.color);
    return true;
}

// A code editor's text into its field; a text that differs only in its line ends keeps the
// stored one, so a definition opened and saved untouched keeps its memos.
void takeCode(QString &field, const QString &code)
{
    // The two-character line end has to be replaced first. Were the single carriage return handled
    // before it, "a\r\nb" would turn into two line ends and no longer equal "a\nb". The text is
    // taken by value, so neither the field nor the editor's text is altered by the comparison.
    auto plain = [](QString t) {
        return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    };
    if (plain(field) != plain(code))
        field = code;
}

// Rebuilds a list so that row n stands for entries[n]; the handlers index the vectors with the
// list's row and depend on this. Clearing also loses the current row, so callers have to select
// one again afterwards.
template <typename Entry> void fillNames(QListWidget *list, const std::vector<Entry> &entries)
{
    list->clear();
    for (const Entry &e : entries)
        list->addItem(e.Name);
}

} // namespace

// Returns the new window, or nullptr in three cases: there is no data module, a window for this
// recNo is already open and was brought up instead, or the draft could not be loaded. A null
// result is thus not necessarily a failure. The window deletes itself on closing, so a caller must
// not hold the pointer beyond that.
TFormOtParms *TFormOtParms::Open(gui::WindowHost &host, int recNo)
{
    data::TDMform *dm = host.dataModule();
    if (!dm)
        return nullptr;
    const QString key = QString::number(recNo);
    // The key is the record number as text, the same string the constructor passes to
    // setWindowKey. The two have to agree, or the same definition could be opened in two windows
    // that overwrite each other's changes. Asking before LoadDraft also spares reading the
    // definition again.
    if (host.ShowOpenChild(QString::fromLatin1(kFormId), key))
        return nullptr;
    std::optional<DefinitionDraft> draft = LoadDraft(*dm, recNo, host.userInfo(), host.messenger());
    if (!draft)
        return nullptr;
    auto *w = new TFormOtParms(host, std::move(*draft));
    w->showInHost(host);
    return w;
}

// The order of the steps matters. The pages come first because loading needs their controls, and
// the status labels must exist before a list selection or a page change writes to them. sample_ is
// created in the initialiser list because the table page hands it to its view while being built.
TFormOtParms::TFormOtParms(gui::WindowHost &host, DefinitionDraft draft, QWidget *parent)
    : gui::ChildWindow(QString::fromLatin1(kFormId), parent), host_(host), draft_(std::move(draft)),
      sample_(std::make_unique<richtext::Document>())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowKey(QString::number(draft_.row.recNo));
    setHelpTopic(QStringLiteral("zarotparms.htm"));
    setWindowTitle(draft_.caption());

    pages_ = new QTabWidget;
    // The tall pages scroll in a small frame instead of squeezing their groups.
    auto scrolled = [](QWidget *page) {
        auto *area = new QScrollArea;
        area->setWidget(page);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        return area;
    };
    // The position of a tab doubles as its Page value: applyRules hides the table page by
    // PageTable, and pageChanged casts the tab index to Page. Inserting or reordering tabs means
    // changing the enumeration and kPageStatus along with them.
    pages_->addTab(scrolled(buildGeneralPage()), QStringLiteral("Страница"));
    pages_->addTab(buildTablePage(), QStringLiteral("Таблица"));
    pages_->addTab(buildTemplatesPage(), QStringLiteral("Шаблоны"));
    pages_->addTab(buildParamsPage(), QStringLiteral("Параметры"));
    pages_->addTab(buildCodePage(), QStringLiteral("Алгоритм"));
    pages_->addTab(buildConditionsPage(), QStringLiteral("Условия"));
    pages_->addTab(scrolled(buildColumnsPage()), QStringLiteral("Реквизиты"));
    pages_->addTab(buildSumsPage(), QStringLiteral("Суммирование"));

    auto *saveButton = new QPushButton(QStringLiteral("Сохранить"));
    auto *closeButton = new QPushButton(QStringLiteral("Закрыть"));
    auto *refButton = new QPushButton(QStringLiteral("Реквизиты и функции"));
    auto *helpButton = new QPushButton(QStringLiteral("Справка"));
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(refButton, &QPushButton::clicked, this, &TFormOtParms::openReference);
    connect(helpButton, &QPushButton::clicked, this, [this] {
        // The topic is set on the host just before help is shown, since the host is shared and may
        // still carry the topic of another window.
        host_.setHelpTopic(helpTopic());
        host_.ShowHelp();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(refButton);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    buttons->addWidget(helpButton);

    auto *status = new QStatusBar;
    status0_ = new QLabel;
    status1_ = new QLabel;
    status->addWidget(status0_, 1);
    status->addWidget(status1_, 1);
    status->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);
    layout->addWidget(status);

    loadControls();
    // Comes after loading because it decides what is enabled or visible from draft_.rules, and
    // before collect, so the first collected state belongs to the finished window.
    applyRules();
    // Loading can change values: numbers are clamped to spin box ranges, and a BORDERT of 9 is
    // shown as 4. Collecting once before the copy is taken puts those adjusted values into both
    // sides of the later comparison, so they don't raise the save question by themselves.
    collect(); // what the controls show counts as loaded
    asLoaded_ = draft_;
    // Connected late on purpose: adding the first tab already makes it current, at a time when the
    // status labels do not exist. For the same reason the first page's texts have to be set by the
    // direct call that follows.
    connect(pages_, &QTabWidget::currentChanged, this, &TFormOtParms::pageChanged);
    pageChanged(0);
    resize(820, 600);
}

// Defined here, where richtext::Document is a complete type, as the unique_ptr holding the sample
// requires for deleting it.
TFormOtParms::~TFormOtParms() = default;

// ---- pages ----

QWidget *TFormOtParms::buildGeneralPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout;
    name_ = new QLineEdit;
    menuFont_ = new QPushButton(QStringLiteral("Шрифт...."));
    menuBack_ = new QPushButton(QStringLiteral("Фон..."));
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(name_, 1);
    nameRow->addWidget(menuFont_);
    nameRow->addWidget(menuBack_);
    form->addRow(QStringLiteral("Название"), nameRow);
    kind_ = combo(KindListEntries());
    // The kind is displayed but cannot be changed here, and collect does not read it back.
    kind_->setEnabled(false);
    form->addRow(QStringLiteral("Тип"), kind_);
    group_ = combo(draft_.groupNames);
    form->addRow(QStringLiteral("Группа"), group_);
    // The mask limits the entry to five digits. An emptied field gives 0 in collect, because
    // toLongLong returns 0 for text that is no number.
    npp_ = new gui::MaskedEdit;
    npp_->setInputMask(QStringLiteral("99999"));
    code_ = new QLineEdit;
    form->addRow(QStringLiteral("№ п/п"), npp_);
    form->addRow(QStringLiteral("Код"), code_);
    dateType_ = combo({QStringLiteral("ГГГГ месяц"), QStringLiteral("ДД.ММ.ГГГГ")});
    dateTypeLabel_ = new QLabel(QStringLiteral("Тип даты"));
    form->addRow(dateTypeLabel_, dateType_);

    // Creates a box and ties it to a flag of the row. The pair in checks_ is what makes
    // loadControls set the box and collect read it, so a flag added through this helper needs no
    // further code in either. The field is a pointer to member and is applied to whichever row is
    // at hand.
    auto check = [this](const QString &caption, bool ReportDefinition::*field) {
        auto *box = new QCheckBox(caption);
        checks_.emplace_back(box, field);
        return box;
    };
    auto *menu = new QGroupBox(QStringLiteral("Меню"));
    auto *menuLayout = new QVBoxLayout(menu);
    menuLayout->addWidget(
        check(QStringLiteral("Выдавать в головном меню"), &ReportDefinition::MAIN_MENU));
    boldMenu_ = check(QStringLiteral("Выделять в головном меню"), &ReportDefinition::BOLD_MENU);
    menuLayout->addWidget(boldMenu_);
    selfMenu_ = check(QStringLiteral("Выдавать в меню \"Расчет\""), &ReportDefinition::SELF_MENU);
    menuLayout->addWidget(selfMenu_);
    menuLayout->addWidget(
        check(QStringLiteral("Кнопка быстрого доступа"), &ReportDefinition::SPEED));
    menuLayout->addWidget(
        check(QStringLiteral("Разделитель перед кнопкой"), &ReportDefinition::LINEBEFOR));
    menuLayout->addWidget(check(QStringLiteral("Иконка"), &ReportDefinition::SHOW_ICO));
    // showMenuLook also runs while the controls are being loaded, since it does not look at
    // loading_. That does no harm to the draft because it only reads from it.
    connect(boldMenu_, &QCheckBox::toggled, this, &TFormOtParms::showMenuLook);
    // The font goes straight into draft_, as no control holds it for collect to read. Cancelling
    // leaves the fields alone and the preview in the name field needs no update.
    connect(menuFont_, &QPushButton::clicked, this, [this] {
        if (chooseStoredFont(this, draft_.row.SRIFT_MENU, draft_.row.SIZE_MENU, draft_.styleMenu,
                             draft_.row.COLOR_MENU))
            showMenuLook();
    });
    connect(menuBack_, &QPushButton::clicked, this, [this] {
        const QColor c =
            QColorDialog::getColor(richtext::fromWinColor(quint32(draft_.row.FON_MENU)), this);
        // A cancelled colour dialog returns an invalid colour; without the test it would be stored
        // over the existing background.
        if (c.isValid())
            draft_.row.FON_MENU = richtext::toWinColor(c);
        showMenuLook();
    });

    auto *sheet = new QGroupBox(QStringLiteral("Лист"));
    auto *sheetForm = new QFormLayout(sheet);
    strListLabel_ = new QLabel;
    strList_ = spin(9999);
    sheetForm->addRow(strListLabel_, strList_);
    strFirstLabel_ = new QLabel(QStringLiteral("На 1-м листе"));
    strFirst_ = spin(9999);
    sheetForm->addRow(strFirstLabel_, strFirst_);
    autoList_ = check(QStringLiteral("Определять автоматически"), &ReportDefinition::AUTOLIST);
    sheetForm->addRow(autoList_);
    // spins_ works for numbers as checks_ does for flags, with one more user: redrawSample lays
    // these values over its copy of the row, so a changed margin or spacing shows in the sample
    // before it has been collected.
    spins_.emplace_back(strList_, &ReportDefinition::STRLIST);
    spins_.emplace_back(strFirst_, &ReportDefinition::STRFIRST);
    const std::pair<const char *, int ReportDefinition::*> margins[] = {
        {"Сверху", &ReportDefinition::TOP},
        {"Снизу", &ReportDefinition::BOTTOM},
        {"Слева", &ReportDefinition::LEFT},
        {"Справа", &ReportDefinition::RIGHT}};
    for (const auto &[caption, field] : margins) {
        QSpinBox *s = spin();
        spins_.emplace_back(s, field);
        sheetForm->addRow(QStringLiteral("Отступ (мм) ") + QString::fromUtf8(caption), s);
        connect(s, &QSpinBox::valueChanged, this, &TFormOtParms::redrawSample);
    }
    auto *orientation = new QWidget;
    auto *orientationLayout = new QHBoxLayout(orientation);
    orientationLayout->setContentsMargins(0, 0, 0, 0);
    portrait_ = new QRadioButton(QStringLiteral("Книжная"));
    landscape_ = new QRadioButton(QStringLiteral("Альбомная"));
    for (QRadioButton *b : {portrait_, landscape_}) {
        b->setIcon(PageIcon(b == landscape_));
        b->setIconSize(QSize(kPageIconSize, kPageIconSize));
        orientationLayout->addWidget(b);
    }
    orientationLayout->addStretch();
    sheetForm->addRow(QStringLiteral("Ориентация"), orientation);

    auto *keys = new QGroupBox(QStringLiteral("Ключи выполнения"));
    auto *keysLayout = new QHBoxLayout(keys);
    const char *keyNames[] = {"Предприятие", "Подразделение", "Сотрудник"};
    // These boxes and the access boxes below are not in checks_, because KEY_1 to KEY_3 are
    // numbers and the access flags live outside the row. loadControls and collect handle them by
    // index, so the caption order is significant.
    for (int i = 0; i < 3; ++i)
        keysLayout->addWidget(keys_[size_t(i)] = new QCheckBox(QString::fromUtf8(keyNames[i])));
    auto *access = new QGroupBox(QStringLiteral("Доступ"));
    accessGroup_ = access;
    auto *accessLayout = new QHBoxLayout(access);
    const char *accessNames[] = {"Администратор", "Бухгалтер", "Кадровик"};
    for (int i = 0; i < 3; ++i)
        accessLayout->addWidget(access_[size_t(i)] =
                                    new QCheckBox(QString::fromUtf8(accessNames[i])));

    auto *flags = new QGroupBox(QStringLiteral("Флаги"));
    auto *flagsLayout = new QVBoxLayout(flags);
    numList_ = check(QStringLiteral("Нумеровать листы"), &ReportDefinition::NUM_LIST);
    numCols_ = check(QStringLiteral("Нумеровать колонки"), &ReportDefinition::NUM_COLS);
    datTime_ = check(QStringLiteral("Выдавать дату/время"), &ReportDefinition::DAT_TIME);
    for (QCheckBox *b : {numList_, numCols_, datTime_}) {
        flagsLayout->addWidget(b);
        connect(b, &QCheckBox::toggled, this, &TFormOtParms::redrawSample);
    }
    flagsLayout->addWidget(check(QStringLiteral("Только на чтение"), &ReportDefinition::EDITREP));
    headFirst_ =
        check(QStringLiteral("Заголовок только на первом листе"), &ReportDefinition::HEADFIRST);
    footLast_ =
        check(QStringLiteral("Подвал только на последнем листе"), &ReportDefinition::FOOTLAST);
    nowDate_ = check(QStringLiteral("Всегда выдавать текущую дату"), &ReportDefinition::NOWDATE);
    putDate_ = check(QStringLiteral("Запрашивать интервал дат"), &ReportDefinition::PUT_DATE);
    month_ = check(QStringLiteral("Выполнять помесячно"), &ReportDefinition::MONTH);
    noRas_ = check(QStringLiteral("Не выполнять пересчет зарплаты"), &ReportDefinition::NORAS);
    for (QCheckBox *b : {headFirst_, footLast_, nowDate_, putDate_, month_, noRas_})
        flagsLayout->addWidget(b);

    auto *totals = new QGroupBox(QStringLiteral("Итоги"));
    auto *totalsLayout = new QVBoxLayout(totals);
    totalsLayout->addWidget(
        check(QStringLiteral("Выдавать итоговый лист"), &ReportDefinition::ITOG_LIST));
    totalsLayout->addWidget(check(QStringLiteral("Выдавать итоги"), &ReportDefinition::ITOG));
    itogCells_ = check(QStringLiteral("Выводить строку ИТОГО"), &ReportDefinition::ITOG_CELLS);
    totalsLayout->addWidget(itogCells_);
    totalsLayout->addWidget(
        check(QStringLiteral("Итоги на отдельном листе"), &ReportDefinition::ITOGSEP));

    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(menu);
    left->addWidget(keys);
    left->addWidget(access);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(sheet);
    right->addWidget(flags);
    right->addWidget(totals);
    right->addStretch();
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
    return page;
}

QWidget *TFormOtParms::buildTablePage()
{
    auto *page = new QWidget;
    colourList_ = new QListWidget;
    colourList_->addItems({QStringLiteral("Линии"), QStringLiteral("Текст"),
                           QStringLiteral("Заголовок : линии"), QStringLiteral("Заголовок : текст"),
                           QStringLiteral("Рамка"), QStringLiteral("Итог: линии"),
                           QStringLiteral("Итог: текст")});
    // Seven entries at the height of one row, plus one row to spare for the frame, so the list
    // does not take up the space of the controls below it.
    colourList_->setMaximumHeight(colourList_->sizeHintForRow(0) * 8);
    fontButton_ = new QPushButton(QStringLiteral("Шрифт...."));
    backButton_ = new QPushButton(QStringLiteral("Фон..."));
    // Rows 1, 3 and 6 are the text entries, the ones with a fill colour in chooseBackground. The
    // remaining rows stand for lines and the frame, for which that method has no field.
    connect(colourList_, &QListWidget::currentRowChanged, this,
            [this](int row) { backButton_->setEnabled(row == 1 || row == 3 || row == 6); });
    connect(fontButton_, &QPushButton::clicked, this, &TFormOtParms::chooseFont);
    connect(backButton_, &QPushButton::clicked, this, &TFormOtParms::chooseBackground);

    auto *form = new QFormLayout;
    const std::pair<const char *, int ReportDefinition::*> spacing[] = {
        {"Между рамкой таблицы и ячейками: горизонтальный", &ReportDefinition::BORDERHS},
        {"Между рамкой таблицы и ячейками: вертикальный", &ReportDefinition::BORDERVS},
        {"Между ячейками: горизонтальный", &ReportDefinition::CELLHS},
        {"Между ячейками: вертикальный", &ReportDefinition::CELLVS},
        {"Поля ячеек", &ReportDefinition::CELLPAD},
        {"Толщина линий", &ReportDefinition::BORDERW}};
    for (const auto &[caption, field] : spacing) {
        QSpinBox *s = spin();
        spins_.emplace_back(s, field);
        form->addRow(QString::fromUtf8(caption), s);
        connect(s, &QSpinBox::valueChanged, this, &TFormOtParms::redrawSample);
    }
    frame_ =
        combo({QStringLiteral("Выпуклая"), QStringLiteral("Вдавленная"), QStringLiteral("Плоская"),
               QStringLiteral("Выпуклая цветная"), QStringLiteral("Вдавленная цветная")});
    form->addRow(QStringLiteral("Тип рамки"), frame_);
    connect(frame_, &QComboBox::currentIndexChanged, this, &TFormOtParms::redrawSample);

    sampleView_ = new richtext::DocumentView;
    sampleView_->setRichDocument(sample_.get());

    auto *left = new QVBoxLayout;
    left->addWidget(colourList_);
    auto *row = new QHBoxLayout;
    row->addWidget(fontButton_);
    row->addWidget(backButton_);
    left->addLayout(row);
    left->addLayout(form);
    left->addStretch();
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(left);
    layout->addWidget(sampleView_, 1);
    return page;
}

// Template names are stored relative to the base folder and with backslashes. Choosing a file
// under the base folder at Forms/a.rtf gives Forms\a.rtf, and the code that opens a file turns the
// separators round again. The names stay in their line edits until collect, while the icon, which
// has no text field, is written to the draft at once.
QWidget *TFormOtParms::buildTemplatesPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    for (int i = 0; i < 5; ++i) {
        // The link target "t" is a mere placeholder: the label needs a link in order to emit
        // linkActivated, and the handler uses the captured index instead of the target.
        auto *label = new QLabel(
            QStringLiteral("<a href=\"t\">%1</a>").arg(QString::fromUtf8(kTemplateNames[i])));
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        connect(label, &QLabel::linkActivated, this, [this, i] { openTemplate(i); });
        auto *edit = new QLineEdit;
        auto *browse = new QPushButton(QStringLiteral("..."));
        connect(browse, &QPushButton::clicked, this, [this, edit] {
            const QString file = QFileDialog::getOpenFileName(
                this, QString(), host_.baseFolder(),
                QStringLiteral("RTF (*.rtf);;RVF (*.rvf);;Книга Excel (*.xlsx)"));
            if (!file.isEmpty())
                edit->setText(QDir(host_.baseFolder())
                                  .relativeFilePath(file)
                                  .replace(QLatin1Char('/'), QLatin1Char('\\')));
        });
        auto *row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(browse);
        form->addRow(label, row);
        templates_[size_t(i)] = edit;
        templateLabels_[size_t(i)] = label;
    }
    icon_ = new QLabel;
    icon_->setMinimumSize(40, 40);
    icon_->setFrameShape(QFrame::Box);
    icon_->setToolTip(QStringLiteral("Диалог выбора иконки"));
    auto *iconButton = new QPushButton(QStringLiteral("Иконка..."));
    connect(iconButton, &QPushButton::clicked, this, [this] {
        // Starts the dialog at the current icon's path, which preselects that file, or in the Ico
        // folder if no icon has been set.
        const QString folder =
            draft_.masks.MaskIco.isEmpty()
                ? QDir(host_.baseFolder()).filePath(QStringLiteral("Ico"))
                : QDir(host_.baseFolder())
                      .filePath(QString(draft_.masks.MaskIco)
                                    .replace(QLatin1Char('\\'), QLatin1Char('/')));
        const QString file = QFileDialog::getOpenFileName(this, QString(), folder,
                                                          QStringLiteral("Картинка (*.bmp)"));
        if (file.isEmpty())
            return;
        draft_.masks.MaskIco = QDir(host_.baseFolder())
                                   .relativeFilePath(file)
                                   .replace(QLatin1Char('/'), QLatin1Char('\\'));
        icon_->setPixmap(QPixmap(file));
    });
    auto *iconRow = new QHBoxLayout;
    iconRow->addWidget(icon_);
    iconRow->addWidget(iconButton);
    iconRow->addStretch();
    form->addRow(QStringLiteral("Иконка"), iconRow);
    return page;
}

// The four buttons beside a page's list: add, delete, move up, move down.
QVBoxLayout *TFormOtParms::listButtons(Page page, const std::array<const char *, 4> &captions)
{
    auto *buttons = new QVBoxLayout;
    const std::function<void()> actions[] = {
        [this, page] { addEntry(page); }, [this, page] { deleteEntry(page); },
        [this, page] { moveEntry(page, true); }, [this, page] { moveEntry(page, false); }};
    for (size_t i = 0; i < captions.size(); ++i) {
        auto *b = new QPushButton(QString::fromUtf8(captions[i]));
        connect(b, &QPushButton::clicked, this, actions[i]);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    return buttons;
}

QWidget *TFormOtParms::buildParamsPage()
{
    auto *page = new QWidget;
    paramList_ = new QListWidget;
    paramList_->installEventFilter(this);
    paramPanel_ = new QWidget;
    auto *form = new QFormLayout(paramPanel_);
    parName_ = new QLineEdit;
    parMsg_ = new QLineEdit;
    parType_ = combo(ValueTypeNames());
    parList_ = new QLineEdit;
    parLen_ = spin(255);
    parDec_ = spin(255);
    form->addRow(QStringLiteral("Название"), parName_);
    form->addRow(QStringLiteral("Коментарий"), parMsg_);
    form->addRow(QStringLiteral("Тип"), parType_);
    form->addRow(QStringLiteral("Список"), parList_);
    form->addRow(QStringLiteral("Длина"), parLen_);
    form->addRow(QStringLiteral("точность"), parDec_);
    const std::pair<QWidget *, const char *> help[] = {{paramList_, "list"},
                                                       {parName_, "name"},
                                                       {parMsg_, "msg"},
                                                       {parType_, "type"},
                                                       {parList_, "choices"}};
    for (const auto &[w, key] : help) {
        // The key is kept on the widget as a property and read in eventFilter when the widget
        // gains focus. This way the filter needs no table of controls, and a further field gets
        // its help by being added to this list.
        w->setProperty("paramHelp", QString::fromLatin1(key));
        w->installEventFilter(this);
    }
    paramHelp_ = new QLabel;
    paramHelp_->setWordWrap(true);
    // Text and numbers are stored when editing ends, not on each keystroke, so FitDecimals does
    // not correct a number that is still being typed.
    for (QLineEdit *e : {parName_, parMsg_, parList_})
        connect(e, &QLineEdit::editingFinished, this, &TFormOtParms::storeParam);
    connect(parLen_, &QSpinBox::editingFinished, this, &TFormOtParms::storeParam);
    connect(parDec_, &QSpinBox::editingFinished, this, &TFormOtParms::storeParam);
    // The signal activated comes from the user's choice and not from setCurrentIndex, so filling
    // the panel does not run this handler. A type change may alter other fields of the parameter,
    // so the panel is shown again from the entry; storeParam itself leaves the type alone.
    connect(parType_, &QComboBox::activated, this, [this](int position) {
        const int i = paramList_->currentRow();
        if (i < 0 || loading_)
            return;
        ChangeParamType(draft_.params[size_t(i)], position);
        showParam();
    });
    connect(paramList_, &QListWidget::currentRowChanged, this, &TFormOtParms::showParam);

    QVBoxLayout *buttons =
        listButtons(PageParams, {"Добавить параметр (Ins)", "Удалить параметр (Del)",
                                 "Переместить параметр выше", "Переместить параметр ниже"});
    auto *top = new QHBoxLayout;
    top->addWidget(paramList_, 1);
    top->addWidget(paramPanel_, 1);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top, 1);
    layout->addWidget(paramHelp_);
    return page;
}

// Creates an editor and records it under its role, through which loading, collecting and the focus
// handling find it. A role must be made once, as a second call would replace the pointer in
// editors_.
gui::CodeEditor *TFormOtParms::makeEditor(Editor e)
{
    auto *editor = new gui::CodeEditor;
    editor->installEventFilter(this);
    // The text area of a scrolling editor is a separate child widget that receives events of its
    // own, so both it and the editor are watched.
    editor->viewport()->installEventFilter(this);
    auto *find = new QShortcut(QKeySequence(QStringLiteral("Ctrl+F")), editor);
    // With widget scope the shortcut works only while this editor has the focus, so the same
    // Ctrl+F on the several editors of the window does not become ambiguous. The handler then sets
    // the search target to the editor it belongs to.
    find->setContext(Qt::WidgetShortcut);
    connect(find, &QShortcut::activated, this, [this, editor] {
        target_ = editor;
        openFind();
    });
    if (e == InLoop)
        connect(editor, &gui::CodeEditor::caretMoved, this, [this](int line, int column) {
            status0_->setText(QStringLiteral("%1 : %2").arg(line).arg(column));
        });
    editors_[size_t(e)] = editor;
    return editor;
}

QWidget *TFormOtParms::buildCodePage()
{
    auto *split = new QSplitter(Qt::Vertical);
    const std::pair<const char *, Editor> parts[] = {{"До цикла", BeforeLoop}, {"В цикле", InLoop}};
    for (const auto &[caption, e] : parts) {
        auto *box = new QWidget;
        auto *l = new QVBoxLayout(box);
        l->addWidget(new QLabel(QString::fromUtf8(caption)));
        l->addWidget(makeEditor(e), 1);
        split->addWidget(box);
    }
    // Index 1 is the lower part, the code inside the loop, which receives the extra height when
    // the window grows.
    split->setStretchFactor(1, 3);
    return split;
}

QWidget *TFormOtParms::buildConditionsPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Условия выборки для работников:")));
    layout->addWidget(makeEditor(EmployeeCondition), 1);
    // The label and the editor share a panel so that applyRules can hide both together for kinds
    // of report without this condition.
    accrualPanel_ = new QWidget;
    auto *l = new QVBoxLayout(accrualPanel_);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QStringLiteral("Условия выборки для начисления-удержания:")));
    l->addWidget(makeEditor(AccrualCondition), 1);
    layout->addWidget(accrualPanel_, 1);
    return page;
}

QWidget *TFormOtParms::buildColumnsPage()
{
    auto *page = new QWidget;
    columnList_ = new QListWidget;
    columnList_->installEventFilter(this);
    columnPanel_ = new QWidget;
    auto *form = new QFormLayout(columnPanel_);
    colName_ = new QLineEdit;
    colType_ = combo(ColumnTypeNames());
    colGroup_ = new QLineEdit;
    colLen_ = spin(255);
    colDec_ = spin(255);
    colWidth_ = spin(9999);
    colSort_ = new QCheckBox(QStringLiteral("Предлагать для сортировки"));
    colHAlign_ = combo(AlignNames());
    colVAlign_ =
        combo({QStringLiteral("Вверх"), QStringLiteral("По центру"), QStringLiteral("Вниз")});
    colSum_ = new QCheckBox(QStringLiteral("Суммировать"));
    colSumPage_ = new QCheckBox(QStringLiteral("Суммировать итого на листе"));
    colSumReport_ = new QCheckBox(QStringLiteral("Суммировать общий итог"));
    colGroupBy_ = new QCheckBox(QStringLiteral("Группировать"));
    colItog_ = new QCheckBox(QStringLiteral("Подбивать итоги"));
    colObject_ = combo({QStringLiteral("Все"), QStringLiteral("Заголовок"),
                        QStringLiteral("Информация"), QStringLiteral("Подвал")});
    // The format and output lists stay empty here because their entries depend on the column's
    // type; showColumn fills them for the selected column.
    colFormat_ = new QComboBox;
    colOut_ = new QComboBox;
    colOutNum_ = spin(999);
    colCut_ = new QCheckBox(QStringLiteral("Обрезать строки по ширине ячейки"));
    form->addRow(QStringLiteral("Название"), colName_);
    form->addRow(QStringLiteral("Тип"), colType_);
    colGroupLabel_ = new QLabel(QStringLiteral("Группа"));
    form->addRow(colGroupLabel_, colGroup_);
    auto *sizes = new QHBoxLayout;
    sizes->addWidget(colLen_);
    sizes->addWidget(new QLabel(QStringLiteral("дес")));
    sizes->addWidget(colDec_);
    sizes->addWidget(new QLabel(QStringLiteral("ширина")));
    sizes->addWidget(colWidth_);
    form->addRow(QStringLiteral("Длина"), sizes);
    form->addRow(QStringLiteral("Горизонтальное"), colHAlign_);
    form->addRow(QStringLiteral("Вертикальное"), colVAlign_);
    form->addRow(QStringLiteral("Обьект"), colObject_);
    form->addRow(QStringLiteral("Формат "), colFormat_);
    auto *out = new QHBoxLayout;
    out->addWidget(colOut_, 1);
    out->addWidget(colOutNum_);
    form->addRow(QStringLiteral("Выводить"), out);
    for (QCheckBox *b :
         {colSort_, colSum_, colSumPage_, colSumReport_, colGroupBy_, colItog_, colCut_}) {
        // A toggled box stores the whole panel at once. showColumn sets the same boxes from code,
        // which also emits toggled, and loading_ is what keeps those changes from being stored.
        form->addRow(b);
        connect(b, &QCheckBox::toggled, this, &TFormOtParms::storeColumn);
    }
    form->addRow(new QLabel(QStringLiteral("Алгоритм расчета:")));
    form->addRow(makeEditor(ColumnFormula));

    // A name is written on each keystroke so that the list follows the typing. textEdited is not
    // emitted by setText, so showing another column does not come through here.
    connect(colName_, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int i = columnList_->currentRow();
        if (i < 0)
            return;
        draft_.columns[size_t(i)].Name = text;
        columnList_->item(i)->setText(text);
    });
    connect(colGroup_, &QLineEdit::editingFinished, this, &TFormOtParms::storeColumn);
    for (QSpinBox *s : {colLen_, colDec_, colWidth_})
        connect(s, &QSpinBox::editingFinished, this, &TFormOtParms::storeColumn);
    // The output number has its own path into the entry through SetOutputNumber. storeColumn does
    // not write it, so dropping this connection would lose typed numbers.
    connect(colOutNum_, &QSpinBox::editingFinished, this, [this] {
        const int i = columnList_->currentRow();
        if (i >= 0 && !loading_)
            SetOutputNumber(draft_.columns[size_t(i)], colOutNum_->value());
    });
    for (QComboBox *c : {colHAlign_, colVAlign_, colObject_, colFormat_})
        connect(c, &QComboBox::activated, this, &TFormOtParms::storeColumn);
    connect(colOut_, &QComboBox::activated, this, [this](int position) {
        const int i = columnList_->currentRow();
        if (i < 0)
            return;
        ChooseOutput(draft_.columns[size_t(i)], position);
        // The number is open for the second output choice and, whatever the choice, for columns of
        // type "G". The value is then read back through OutputFor, because choosing an output may
        // have changed it.
        colOutNum_->setEnabled(position == 1 ||
                               draft_.columns[size_t(i)].Type == QLatin1String("G"));
        colOutNum_->setValue(OutputFor(draft_.columns[size_t(i)]).number);
    });
    connect(colType_, &QComboBox::activated, this, [this](int position) {
        const int i = columnList_->currentRow();
        if (i < 0)
            return;
        // The type decides which formats, outputs and options are offered, so the entry is changed
        // first and the whole panel is rebuilt from it. Merely updating the type box would leave
        // the old type's entries in the other lists.
        ChangeColumnType(draft_.columns[size_t(i)], position);
        showColumn();
    });
    connect(columnList_, &QListWidget::currentRowChanged, this, [this] {
        showColumn();
        showListPosition(PageColumns);
    });

    QVBoxLayout *buttons =
        listButtons(PageColumns, {"Добавить поле (Ins)", "Удалить поле (Del)", "Выше", "Ниже"});
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(columnList_, 1);
    layout->addLayout(buttons);
    layout->addWidget(columnPanel_, 2);
    return page;
}

// Follows the columns page with draft_.sums behind it. Sum lines are kept in the same TInfoColumn
// type as columns, but use a shorter list of types and add a sheet and a cell for Excel output.
QWidget *TFormOtParms::buildSumsPage()
{
    auto *page = new QWidget;
    sumList_ = new QListWidget;
    sumList_->installEventFilter(this);
    sumPanel_ = new QWidget;
    auto *form = new QFormLayout(sumPanel_);
    sumName_ = new QLineEdit;
    sumType_ = combo(ValueTypeNames());
    sumLen_ = spin(255);
    sumDec_ = spin(255);
    sumSheet_ = spin(255);
    sumCell_ = new QLineEdit;
    sumFormat_ = new QComboBox;
    sumOut_ = new QComboBox;
    sumOutNum_ = spin(999);
    sumTotal_ = new QCheckBox(QStringLiteral("Суммировать общий итог"));
    form->addRow(QStringLiteral("Название"), sumName_);
    form->addRow(QStringLiteral("Тип"), sumType_);
    form->addRow(QStringLiteral("Длина"), sumLen_);
    form->addRow(QStringLiteral("точность"), sumDec_);
    auto *excel = new QGroupBox(QStringLiteral("Вывод в шаблон EXCEL"));
    auto *excelForm = new QFormLayout(excel);
    excelForm->addRow(QStringLiteral("Лист"), sumSheet_);
    excelForm->addRow(QStringLiteral("Ячейка"), sumCell_);
    form->addRow(excel);
    form->addRow(QStringLiteral("Формат "), sumFormat_);
    auto *out = new QHBoxLayout;
    out->addWidget(sumOut_, 1);
    out->addWidget(sumOutNum_);
    form->addRow(QStringLiteral("Выводить"), out);
    form->addRow(sumTotal_);
    form->addRow(new QLabel(QStringLiteral("Алгоритм расчета:")));
    form->addRow(makeEditor(SumFormula));

    connect(sumName_, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int i = sumList_->currentRow();
        if (i < 0)
            return;
        draft_.sums[size_t(i)].Name = text;
        sumList_->item(i)->setText(text);
    });
    for (QSpinBox *s : {sumLen_, sumDec_, sumSheet_})
        connect(s, &QSpinBox::editingFinished, this, &TFormOtParms::storeSum);
    connect(sumCell_, &QLineEdit::editingFinished, this, &TFormOtParms::storeSum);
    connect(sumFormat_, &QComboBox::activated, this, &TFormOtParms::storeSum);
    connect(sumTotal_, &QCheckBox::toggled, this, &TFormOtParms::storeSum);
    connect(sumOutNum_, &QSpinBox::editingFinished, this, [this] {
        const int i = sumList_->currentRow();
        if (i >= 0 && !loading_)
            SetOutputNumber(draft_.sums[size_t(i)], sumOutNum_->value());
    });
    connect(sumOut_, &QComboBox::activated, this, [this](int position) {
        const int i = sumList_->currentRow();
        if (i < 0)
            return;
        ChooseOutput(draft_.sums[size_t(i)], position);
        // Unlike for columns, the number depends on the output choice alone, and it is read
        // directly from NumberTable.
        sumOutNum_->setEnabled(position == 1);
        sumOutNum_->setValue(draft_.sums[size_t(i)].NumberTable);
    });
    connect(sumType_, &QComboBox::activated, this, [this](int position) {
        const int i = sumList_->currentRow();
        if (i < 0)
            return;
        ChangeSumLineType(draft_.sums[size_t(i)], position);
        showSum();
    });
    connect(sumList_, &QListWidget::currentRowChanged, this, [this] {
        showSum();
        showListPosition(PageSums);
    });

    QVBoxLayout *buttons =
        listButtons(PageSums, {"Добавить поле (Ins)", "Удалить поле (Del)", "Выше", "Ниже"});
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(sumList_, 1);
    layout->addLayout(buttons);
    layout->addWidget(sumPanel_, 2);
    return page;
}

// ---- loading and collecting ----

void TFormOtParms::loadControls()
{
    // Setting values emits the same signals as the user's editing. The flag makes the store
    // methods and redrawSample return at once, so half-loaded controls are neither saved nor
    // drawn.
    loading_ = true;
    const ReportDefinition &r = draft_.row;
    name_->setText(r.NAMEOT);
    // The row's kind may have no place in the list; a negative position is then shown as the first
    // entry.
    kind_->setCurrentIndex(std::max(KindListPosition(r), 0));
    group_->setCurrentIndex(draft_.groupPos);
    npp_->setText(QString::number(r.NPP));
    code_->setText(r.ID_SYSTEM);
    dateType_->setCurrentIndex(r.TYPEDAT == 1 ? 1 : 0);
    for (auto &[box, field] : checks_)
        box->setChecked(r.*field);
    for (auto &[s, field] : spins_)
        s->setValue(r.*field);
    portrait_->setChecked(r.ORIENT == 0);
    landscape_->setChecked(r.ORIENT != 0);
    keys_[0]->setChecked(r.KEY_1 != 0);
    keys_[1]->setChecked(r.KEY_2 != 0);
    keys_[2]->setChecked(r.KEY_3 != 0);
    for (int i = 0; i < 3; ++i)
        access_[size_t(i)]->setChecked(AccessFlag(draft_.access, i));
    // The list has five frame types, so a stored value outside 0 to 4 is moved to the nearer end.
    // A TYPEDAT other than 1 is similarly shown as the first date type.
    frame_->setCurrentIndex(std::clamp(r.BORDERT, 0, 4));
    colourList_->setCurrentRow(0);
    for (int i = 0; i < 5; ++i)
        templates_[size_t(i)]->setText(*templateField(draft_.masks, i));
    // A missing icon is shown as none, its name kept.
    const QString icon =
        QDir(host_.baseFolder())
            .filePath(QString(draft_.masks.MaskIco).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (!draft_.masks.MaskIco.isEmpty() && QFileInfo::exists(icon))
        icon_->setPixmap(QPixmap(icon));
    editors_[BeforeLoop]->setCode(r.BEFOR);
    editors_[InLoop]->setCode(r.FORMULA);
    editors_[EmployeeCondition]->setCode(draft_.conditions.employee);
    editors_[AccrualCondition]->setCode(draft_.conditions.accrual);
    fillNames(paramList_, draft_.params);
    fillNames(columnList_, draft_.columns);
    fillNames(sumList_, draft_.sums);
    // Must be cleared before the calls below. loading_ is a plain flag without nesting:
    // showColumn, showSum and showParam set it and clear it again themselves, so calling them
    // earlier would end the protection midway. redrawSample would do nothing while it is still
    // set.
    loading_ = false;
    showParam();
    showColumn();
    showSum();
    showMenuLook();
    redrawSample();
}

// Applies the restrictions worked out in draft_.rules for this kind of report. It changes
// visibility and enabling but no values, so a hidden or disabled control still takes part in
// collect unless that method says otherwise.
void TFormOtParms::applyRules()
{
    const DraftRules &k = draft_.rules;
    dateType_->setVisible(!k.algorithm);
    dateTypeLabel_->setVisible(!k.algorithm);
    selfMenu_->setEnabled(k.selfMenuEnabled);
    nowDate_->setEnabled(k.nowDateEnabled);
    putDate_->setEnabled(k.putDateEnabled);
    month_->setEnabled(k.monthEnabled);
    noRas_->setEnabled(k.noRasEnabled);
    strListLabel_->setText(k.strListLabel);
    strListLabel_->setVisible(k.strListVisible);
    strList_->setVisible(k.strListVisible);
    strFirstLabel_->setVisible(k.strFirstVisible);
    strFirst_->setVisible(k.strFirstVisible);
    autoList_->setVisible(k.autoListVisible);
    // The indexes follow kTemplateNames: 2 is the information part, 1 and 3 are the heading and
    // the footer. For the information part both the name and its link are disabled; for the other
    // two it is the link, and the name can still be edited.
    templates_[2]->setEnabled(k.infoTemplateEnabled);
    templateLabels_[2]->setEnabled(k.infoTemplateEnabled);
    templateLabels_[1]->setEnabled(k.headingFooterTemplatesEnabled);
    templateLabels_[3]->setEnabled(k.headingFooterTemplatesEnabled);
    for (QCheckBox *b : {numList_, numCols_, datTime_, itogCells_, headFirst_, footLast_})
        b->setEnabled(k.pageFlagsEnabled);
    // Hiding a tab keeps its index, so the positions of the later pages still match Page and
    // kPageStatus.
    pages_->setTabVisible(PageTable, k.tablePageVisible);
    colGroup_->setVisible(k.columnGroupVisible);
    colGroupLabel_->setVisible(k.columnGroupVisible);
    colObject_->setEnabled(KindOf(draft_.row.ID_OT) == ReportKind::RAS);
    // Hiding the row rather than the box alone also removes its caption and closes the gap in the
    // form.
    if (auto *form = qobject_cast<QFormLayout *>(columnPanel_->layout()))
        form->setRowVisible(colObject_, KindOf(draft_.row.ID_OT) == ReportKind::RAS);
    accessGroup_->setEnabled(k.accessEnabled);
    accrualPanel_->setVisible(k.accrual);
}

// Brings draft_ up to date with the controls. It has to run before the draft is saved, compared or
// used for a template, because checks, numbers and most texts stay in their controls until then.
// Running it repeatedly without edits in between gives the same draft.
void TFormOtParms::collect()
{
    ReportDefinition &r = draft_.row;
    r.NAMEOT = name_->text();
    r.NPP = npp_->text().trimmed().toLongLong();
    r.ID_SYSTEM = code_->text();
    r.TYPEDAT = dateType_->currentIndex();
    for (auto &[box, field] : checks_)
        r.*field = box->isChecked();
    for (auto &[s, field] : spins_)
        r.*field = s->value();
    r.ORIENT = portrait_->isChecked() ? 0 : 1;
    r.KEY_1 = keys_[0]->isChecked() ? 1 : 0;
    r.KEY_2 = keys_[1]->isChecked() ? 1 : 0;
    r.KEY_3 = keys_[2]->isChecked() ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        SetAccessFlag(draft_.access, i, access_[size_t(i)]->isChecked());
    r.BORDERT = frame_->currentIndex();
    draft_.groupPos = group_->currentIndex();
    for (int i = 0; i < 5; ++i)
        *templateField(draft_.masks, i) = templates_[size_t(i)]->text().trimmed();
    takeCode(r.BEFOR, editors_[BeforeLoop]->code());
    takeCode(r.FORMULA, editors_[InLoop]->code());
    takeCode(draft_.conditions.employee, editors_[EmployeeCondition]->code());
    // Where the kind has no accrual condition its editor is hidden, and a stored text is left as
    // it was.
    if (draft_.rules.accrual)
        takeCode(draft_.conditions.accrual, editors_[AccrualCondition]->code());
    // The lists' panels are stored last, for the entries they currently show. With no entry shown,
    // these calls do nothing.
    storeColumn();
    storeSum();
    storeParam();
}

// ---- the lists ----

void TFormOtParms::showColumn()
{
    const int i = columnList_->currentRow();
    // Remembered separately from the list's current row, since storing must go to the entry whose
    // values the panel holds, even when the list has meanwhile moved on or is being rebuilt.
    shownColumn_ = i;
    columnPanel_->setEnabled(i >= 0);
    if (i < 0)
        return;
    // Without this, the first box that changes would call storeColumn while later fields still
    // show the previous column. Setting colSort_, for instance, would write the previous column's
    // Sum and Formula into this one.
    loading_ = true;
    const TInfoColumn &c = draft_.columns[size_t(i)];
    colName_->setText(c.Name);
    colType_->setCurrentIndex(TypePosition(c.Type));
    colGroup_->setText(c.Group);
    colLen_->setValue(c.Len);
    colDec_->setValue(c.Dec);
    colWidth_->setValue(c.Width);
    colSort_->setChecked(c.Sort != 0);
    colHAlign_->setCurrentIndex(AlignPosition(c));
    colVAlign_->setCurrentIndex(std::clamp(c.VAlign, 0, 2));
    colSum_->setChecked(c.Sum != 0);
    colSumPage_->setChecked(c.SumPage != 0);
    colSumReport_->setChecked(c.SumReport != 0);
    colGroupBy_->setChecked(c.KeyGroup != 0);
    colItog_->setChecked(c.KeyItog != 0);
    colObject_->setCurrentIndex(std::clamp(c.Object, 0, 3));
    colCut_->setChecked(c.CutLine != 0);
    colFormat_->clear();
    colFormat_->addItems(FormatEntries(c.Type));
    // A format number beyond the entries for this type leaves the box with no selection, index -1.
    // storeColumn recognises that and keeps the stored number instead of writing -1.
    colFormat_->setCurrentIndex(c.Format);
    // Entries, position, number and its enabling come from one OutputFor call, so the box and the
    // number beside it agree with each other.
    const OutputChoice out = OutputFor(c);
    colOut_->clear();
    colOut_->addItems(out.entries);
    colOut_->setCurrentIndex(out.position);
    colOutNum_->setValue(out.number);
    colOutNum_->setEnabled(out.numberEnabled);
    const TypeControls t = ControlsForType(c.Type);
    colDec_->setEnabled(t.decimalsEnabled);
    colLen_->setEnabled(t.lengthEnabled);
    for (QCheckBox *b : {colSum_, colSumPage_, colSumReport_})
        b->setEnabled(t.sumsEnabled);
    colCut_->setEnabled(t.cutLineEnabled);
    const ReportKind kind = KindOf(draft_.row.ID_OT);
    colGroupBy_->setEnabled(kind == ReportKind::SUM || kind == ReportKind::SRS);
    editors_[ColumnFormula]->setCode(c.Formula);
    loading_ = false;
}

// Writes the panel to the shown column. Type and output number are missing here because they have
// handlers of their own. It is called on toggles, finished edits, loss of focus in the formula and
// from collect, so it has to tolerate being called with no change made.
void TFormOtParms::storeColumn()
{
    const int i = shownColumn_;
    if (i < 0 || loading_)
        return;
    TInfoColumn &c = draft_.columns[size_t(i)];
    c.Name = colName_->text();
    c.Group = colGroup_->text();
    c.Len = colLen_->value();
    c.Dec = colDec_->value();
    c.Width = colWidth_->value();
    c.Sort = colSort_->isChecked();
    ChooseAlign(c, colHAlign_->currentIndex());
    c.VAlign = colVAlign_->currentIndex();
    c.Sum = colSum_->isChecked();
    c.SumPage = colSumPage_->isChecked();
    c.SumReport = colSumReport_->isChecked();
    c.KeyGroup = colGroupBy_->isChecked();
    c.KeyItog = colItog_->isChecked();
    c.Object = colObject_->currentIndex();
    c.CutLine = colCut_->isChecked();
    if (colFormat_->currentIndex() >= 0)
        c.Format = colFormat_->currentIndex();
    takeCode(c.Formula, editors_[ColumnFormula]->code().trimmed());
}

void TFormOtParms::showSum()
{
    const int i = sumList_->currentRow();
    shownSum_ = i;
    sumPanel_->setEnabled(i >= 0);
    if (i < 0)
        return;
    loading_ = true;
    const TInfoColumn &s = draft_.sums[size_t(i)];
    sumName_->setText(s.Name);
    // The sum page offers four types, positions 0 to 3, while TypePosition serves the longer list
    // of columns as well; a later position is shown as the last of the four.
    sumType_->setCurrentIndex(std::min(TypePosition(s.Type), 3));
    sumLen_->setValue(s.Len);
    sumDec_->setValue(s.Dec);
    sumSheet_->setValue(s.ExcelList);
    sumCell_->setText(s.ExcelCell);
    sumFormat_->clear();
    sumFormat_->addItems(FormatEntries(s.Type));
    sumFormat_->setCurrentIndex(s.Format);
    const OutputChoice out = OutputFor(s);
    sumOut_->clear();
    sumOut_->addItems(out.entries);
    sumOut_->setCurrentIndex(out.position);
    sumOutNum_->setValue(out.number);
    sumOutNum_->setEnabled(out.numberEnabled);
    const TypeControls t = ControlsForType(s.Type);
    sumDec_->setEnabled(t.decimalsEnabled);
    sumTotal_->setEnabled(t.sumsEnabled);
    sumTotal_->setChecked(s.Sum != 0);
    editors_[SumFormula]->setCode(s.Formula);
    loading_ = false;
}

// The counterpart of storeColumn for sum lines. Type and output number are likewise left to their
// own handlers.
void TFormOtParms::storeSum()
{
    const int i = shownSum_;
    if (i < 0 || loading_)
        return;
    TInfoColumn &s = draft_.sums[size_t(i)];
    s.Name = sumName_->text();
    s.Len = sumLen_->value();
    // The decimals have to suit the length, so both are taken together and FitDecimals has the
    // last word. If it returns another number, the box is corrected too, so that the next store
    // does not start from the rejected value.
    s.Dec = FitDecimals(s.Len, sumDec_->value());
    if (s.Dec != sumDec_->value())
        sumDec_->setValue(s.Dec);
    s.ExcelList = sumSheet_->value();
    s.ExcelCell = sumCell_->text();
    if (sumFormat_->currentIndex() >= 0)
        s.Format = sumFormat_->currentIndex();
    s.Sum = sumTotal_->isChecked();
    takeCode(s.Formula, editors_[SumFormula]->code().trimmed());
}

void TFormOtParms::showParam()
{
    const int i = paramList_->currentRow();
    shownParam_ = i;
    paramPanel_->setEnabled(i >= 0);
    if (i < 0)
        return;
    loading_ = true;
    const InfoParm &p = draft_.params[size_t(i)];
    parName_->setText(p.Name);
    parMsg_->setText(p.Msg);
    // The type is first put through LatinParamType so that TypePosition can find it, then limited
    // to the four offered types. The position also decides what can be edited: a list of choices
    // for the first two types, decimals for the first.
    const int type = std::min(TypePosition(LatinParamType(p.Type)), 3);
    parType_->setCurrentIndex(type);
    parList_->setText(p.List);
    parList_->setEnabled(type <= 1);
    parLen_->setValue(p.Len);
    parDec_->setValue(p.Dec);
    parDec_->setEnabled(type == 0);
    loading_ = false;
}

// Stores the shown parameter and then refreshes its name in the list. The names of columns and
// sums follow the typing instead, so their store methods have no such step.
void TFormOtParms::storeParam()
{
    const int i = shownParam_;
    if (i < 0 || loading_)
        return;
    InfoParm &p = draft_.params[size_t(i)];
    p.Name = parName_->text();
    p.Msg = parMsg_->text();
    p.List = parList_->text();
    p.Len = parLen_->value();
    p.Dec = FitDecimals(p.Len, parDec_->value());
    if (p.Dec != parDec_->value()) {
        // Marks the correction of the box as coming from code, so that a handler that stores the
        // parameter would not run again in the middle of this store.
        loading_ = true;
        parDec_->setValue(p.Dec);
        loading_ = false;
    }
    paramList_->item(i)->setText(p.Name);
}

// Called before a list changes. The panels are saved while the remembered positions still match
// the vectors; afterwards the positions are dropped. Otherwise a focus change during the rebuild
// could store the panel under its old number, where after a deletion or a move another entry
// stands.
void TFormOtParms::storeShown()
{
    storeColumn();
    storeSum();
    storeParam();
    shownColumn_ = shownSum_ = shownParam_ = -1;
}

// Adds an entry to the page's vector, rebuilds the list and selects the new row, which in turn
// loads its panel. Columns are added with regard to the current row, so it has to be read before
// fillNames clears the list; sums and parameters are added without a position.
void TFormOtParms::addEntry(Page page)
{
    storeShown();
    if (page == PageColumns) {
        const int at = AddColumn(draft_.columns, columnList_->currentRow());
        fillNames(columnList_, draft_.columns);
        columnList_->setCurrentRow(at);
    } else if (page == PageSums) {
        const int at = AddSumLine(draft_.sums);
        fillNames(sumList_, draft_.sums);
        sumList_->setCurrentRow(at);
    } else if (page == PageParams) {
        const int at = AddParam(draft_.params);
        fillNames(paramList_, draft_.params);
        paramList_->setCurrentRow(at);
    }
}

void TFormOtParms::deleteEntry(Page page)
{
    storeShown();
    auto remove = [](QListWidget *list, auto &entries) {
        const int at = DeleteEntry(entries, list->currentRow());
        // The list is rebuilt silently with no row current. Setting the row after unblocking is
        // then a real change and reloads the panel, even if the number is the same as before:
        // after deleting row 1 a new entry may stand at row 1, and its values have to replace the
        // old ones.
        QSignalBlocker block(list);
        fillNames(list, entries);
        list->setCurrentRow(-1);
        block.unblock();
        list->setCurrentRow(at);
        // When nothing is left to select, the row stays at -1 and Qt sends no signal. It is sent
        // by hand so that the panel is disabled and the position text is updated.
        if (at < 0)
            emit list->currentRowChanged(-1);
    };
    if (page == PageColumns)
        remove(columnList_, draft_.columns);
    else if (page == PageSums)
        remove(sumList_, draft_.sums);
    else if (page == PageParams)
        remove(paramList_, draft_.params);
}

void TFormOtParms::moveEntry(Page page, bool up)
{
    auto move = [up](QListWidget *list, auto &entries) {
        // The entry is moved in the vector first and the list is then rebuilt from it, so the
        // order is kept in one place. The returned row selects the moved entry at its new
        // position, which lets the user press the button several times in a row.
        const int at = MoveEntry(entries, list->currentRow(), up);
        QSignalBlocker block(list);
        fillNames(list, entries);
        block.unblock();
        list->setCurrentRow(at);
    };
    storeShown();
    if (page == PageColumns)
        move(columnList_, draft_.columns);
    else if (page == PageSums)
        move(sumList_, draft_.sums);
    else if (page == PageParams)
        move(paramList_, draft_.params);
}

// Passes the zero-based row, or -1 without a selection, together with the count. Pages other than
// columns and sums leave the panel alone; pageChanged has cleared it before calling this.
void TFormOtParms::showListPosition(Page page)
{
    if (page == PageColumns)
        status1_->setText(FieldsPositionText(columnList_->currentRow(), columnList_->count()));
    else if (page == PageSums)
        status1_->setText(FieldsPositionText(sumList_->currentRow(), sumList_->count()));
}

void TFormOtParms::showParamHelp(const QString &control)
{
    const QStringList pieces = ParamHelpPieces(control);
    QString html;
    // The pieces alternate between plain and highlighted text, beginning with plain: of three
    // pieces the one at index 1 is bold. The text is escaped before the tags are put round it, so
    // a "<" in a help text appears as such and is not taken for markup.
    for (int i = 0; i < pieces.size(); ++i)
        html += i % 2 ? QStringLiteral("<b><font color=\"#000080\">%1</font></b>")
                            .arg(pieces[i].toHtmlEscaped())
                      : pieces[i].toHtmlEscaped();
    paramHelp_->setText(html);
}

// ---- page 1 ----

void TFormOtParms::showMenuLook()
{
    const bool on = boldMenu_->isChecked();
    menuFont_->setEnabled(on);
    menuBack_->setEnabled(on);
    if (!on) {
        name_->setFont(QFont());
        name_->setStyleSheet(QString());
        return;
    }
    const ReportDefinition &r = draft_.row;
    name_->setFont(fontOf(r.SRIFT_MENU, r.SIZE_MENU, draft_.styleMenu));
    // Two zeros are treated as no colours chosen. Read literally, 0 is black for text and
    // background alike, and the name would be unreadable; it is shown black on white instead. If
    // one of the two is set, both are used as stored.
    const bool unset = r.COLOR_MENU == 0 && r.FON_MENU == 0;
    const QColor text = unset ? QColor(Qt::black) : richtext::fromWinColor(quint32(r.COLOR_MENU));
    const QColor back = unset ? QColor(Qt::white) : richtext::fromWinColor(quint32(r.FON_MENU));
    name_->setStyleSheet(
        QStringLiteral("QLineEdit { color: %1; background: %2; }").arg(text.name(), back.name()));
}

void TFormOtParms::chooseFont()
{
    ReportDefinition &r = draft_.row;
    struct Target
    {
        QString *family;
        int *size;
        qint64 *colour;
        StyleFlags *style;
    };
    // One entry for each row of colourList_, in the same order, since the row is used as the
    // index. Rows with a family open the font dialog, which includes the colour; those with null
    // pointers have a colour and nothing else. A row added to the list needs an entry here.
    const Target targets[] = {
        {nullptr, nullptr, &r.COLOR_ML, nullptr},
        {&r.SRIFT, &r.SIZE, &r.COLOR_MT, &draft_.style},
        {nullptr, nullptr, &r.COLOR_TL, nullptr},
        {&r.SRIFT_TIT, &r.SIZE_TIT, &r.COLOR_TT, &draft_.styleTit},
        {nullptr, nullptr, &r.COLOR_BORD, nullptr},
        {nullptr, nullptr, &r.COLOR_IL, nullptr},
        {&r.SRIFT_ITOG, &r.SIZE_ITOG, &r.COLOR_IT, &draft_.styleItog},
    };
    const int row = colourList_->currentRow();
    if (row < 0)
        return;
    const Target &t = targets[row];
    if (t.family) {
        if (chooseStoredFont(this, *t.family, *t.size, *t.style, *t.colour))
            redrawSample();
        return;
    }
    // A line's or a border's colour alone.
    const QColor c = QColorDialog::getColor(richtext::fromWinColor(quint32(*t.colour)), this);
    if (c.isValid())
        *t.colour = richtext::toWinColor(c);
    redrawSample();
}

void TFormOtParms::chooseBackground()
{
    // The rows match those for which the button is enabled. The test for null covers a call with
    // another row or with none selected.
    ReportDefinition &r = draft_.row;
    qint64 *fill = colourList_->currentRow() == 1   ? &r.COLOR_MF
                   : colourList_->currentRow() == 3 ? &r.COLOR_TF
                   : colourList_->currentRow() == 6 ? &r.COLOR_IF
                                                    : nullptr;
    if (!fill)
        return;
    const QColor c = QColorDialog::getColor(richtext::fromWinColor(quint32(*fill)), this);
    if (c.isValid())
        *fill = richtext::toWinColor(c);
    redrawSample();
}

// The sample is made the way a run makes its table, from the look the row gives.
void TFormOtParms::redrawSample()
{
    // The general page connects its margins to this method before the table page has created the
    // view, so a missing view is an expected state. While loading, the controls are a mixture of
    // old and new values.
    if (loading_ || !sampleView_)
        return;
    // A copy, so that drawing a sample leaves the draft as it is. The controls not yet collected
    // are laid over it, while fonts and colours are already current in draft_.row.
    ReportDefinition r = draft_.row;
    for (auto &[s, field] : spins_)
        r.*field = s->value();
    r.BORDERT = frame_->currentIndex();
    r.NUM_LIST = numList_->isChecked();
    r.NUM_COLS = numCols_->isChecked();
    r.DAT_TIME = datTime_->isChecked();
    // The window keeps font styles as separate flags beside the row. They are encoded into the
    // copy here because SetReport takes its look from the row.
    r.STYLE = RetStyle(draft_.style);
    r.STYLE_TIT = RetStyle(draft_.styleTit);
    r.STYLE_ITOG = RetStyle(draft_.styleItog);
    const ReportDefine look = SetReport(r);
    richtext::StyleSheet sheet = ReportWorkspace::RunnerDocumentStyles();
    DefineSrift(sheet, look);
    auto doc = std::make_unique<richtext::Document>(sheet);
    richtext::PageSetup page;
    DefMargin(page, look);
    doc->pageSetup() = page;
    QString line;
    if (r.DAT_TIME)
        line = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    if (r.NUM_LIST)
        line += QStringLiteral(" Лист 1");
    if (!line.isEmpty())
        doc->addParagraph(line, 0, 0);
    // One heading row, an optional row of column numbers, two rows of text and one of totals. With
    // NUM_COLS the rows are 0 heading, 1 numbers, 2 and 3 text, 4 totals; without it the totals
    // are in row 3.
    const int rows = r.NUM_COLS ? 5 : 4;
    richtext::Table t = doc->addTable(rows, 5);
    InitTable(t, look);
    for (int col = 0; col < 5; ++col) {
        t.setColumnWidth(col, richtext::ColumnWidth::fixed(64));
        for (int row = 0; row < rows; ++row) {
            // The number row counts as heading and takes its colours. The heading test comes first
            // in the choices below, then totals, and what is left is ordinary text.
            const bool heading = row == 0 || (r.NUM_COLS && row == 1);
            const bool totals = row == rows - 1;
            const QString text = row == 0  ? QStringLiteral("Заголовок %1").arg(col + 1)
                                 : heading ? QString::number(col + 1)
                                 : totals  ? QStringLiteral("Итоги")
                                           : QStringLiteral("Текст");
            t.setCellText(row, col, text, heading ? 1 : totals ? 2 : 0, 1);
            t.setCellLineColor(row, col,
                               richtext::fromWinColor(heading  ? look.COLOR_TL
                                                      : totals ? look.COLOR_IL
                                                               : look.COLOR_ML));
            t.setCellFill(row, col,
                          richtext::fromWinColor(heading  ? look.COLOR_TF
                                                 : totals ? look.COLOR_IF
                                                          : look.COLOR_MF));
        }
    }
    // The view is given the new document before the assignment below destroys the old one; in the
    // reverse order it would for a moment point to a deleted document.
    sampleView_->setRichDocument(doc.get());
    sample_ = std::move(doc);
}

// ---- templates, reference, search ----

void TFormOtParms::openTemplate(int index)
{
    const QString name = templates_[size_t(index)]->text().trimmed();
    const QString path = QDir(host_.baseFolder())
                             .filePath(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
    common::Messenger &m = host_.messenger();
    // The empty name needs its own test, because filePath then returns the base folder, which
    // exists and would pass as a file found.
    if (name.isEmpty() || !QFileInfo::exists(path)) {
        m.ErrorBox(templates_[size_t(index)], QStringLiteral("Файл %1 не существует!!!").arg(name));
        return;
    }
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("xlsx")) {
        platform::OpenWithDesktop(path);
        return;
    }
    if (ext != QLatin1String("rtf") && ext != QLatin1String("rvf")) {
        m.ErrorBox(templates_[size_t(index)],
                   QStringLiteral("Файл %1 может быть форматов: rtf, rvf, xlsx !!!").arg(name));
        return;
    }
    // The print form takes margins, orientation and columns from the draft, so unsaved edits have
    // to be in it first. This changes the draft but stores nothing in the database.
    collect();
    auto *w = new TPrintForm(host_);
    w->setCaption(QLatin1Char(' ') + QFileInfo(path).completeBaseName() + QLatin1Char(' '));
    w->logic().DocFileName = name;
    w->logic().Orient = draft_.row.ORIENT;
    richtext::PageSetup page;
    DefMargin(page, SetReport(draft_.row));
    page.landscape = draft_.row.ORIENT != 0;
    w->logic().pageSetup = page;
    // The second argument is the index of the last column. The size is converted to int before the
    // subtraction, so a definition without columns gives -1 and not a huge unsigned number.
    w->Execute(draft_.columns, int(draft_.columns.size()) - 1);
}

// Changes the field alone; the name reaches the draft with the next collect and then counts as an
// edit.
void TFormOtParms::setTemplateName(int index, const QString &name)
{
    templates_[size_t(index)]->setText(name);
}

void TFormOtParms::openReference()
{
    // target_ is the code editor that last had the focus. If none has had it yet, the reference
    // works with the code inside the loop.
    if (!target_)
        target_ = editors_[InLoop];
    TFormHelp::Execute(host_, objectName(), target_);
}

// Returns true when the text was found. A missing target gives false without a message, whereas an
// unsuccessful search also tells the user.
bool TFormOtParms::findInTarget(const QString &text, bool caseSensitive, bool wholeWord, bool down)
{
    if (!target_)
        return false;
    if (target_->findText(text, caseSensitive, wholeWord, down))
        return true;
    host_.messenger().WarningBox(target_, QStringLiteral("Не могу найти"));
    return false;
}

void TFormOtParms::openFind()
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Поиск"));
    auto *what = new QLineEdit(target_ ? target_->selectedText() : QString());
    auto *caseBox = new QCheckBox(QStringLiteral("С учетом регистра"));
    auto *wordBox = new QCheckBox(QStringLiteral("Слово целиком"));
    auto *downBox = new QCheckBox(QStringLiteral("Вниз"));
    downBox->setChecked(true);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Найти"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    auto *form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("Найти"), what);
    form->addRow(caseBox);
    form->addRow(wordBox);
    form->addRow(downBox);
    form->addRow(box);
    // The Find button runs a search without accepting the dialog, so it stays open for the next
    // match and ends with Cancel. The lambda refers to local variables, which is possible because
    // exec does not return before the dialog is closed.
    connect(box, &QDialogButtonBox::accepted, &dialog, [&] {
        findInTarget(what->text(), caseBox->isChecked(), wordBox->isChecked(),
                     downBox->isChecked());
    });
    connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.exec();
}

QString TFormOtParms::statusText(int panel) const
{
    return panel == 0 ? status0_->text() : status1_->text();
}

void TFormOtParms::pageChanged(int page)
{
    // Qt reports -1 when no tab is current. The upper limit takes PageSums as the last page, so a
    // page added behind it needs this test and kPageStatus extended.
    if (page < 0 || page > PageSums)
        return;
    status0_->setText(QString::fromUtf8(kPageStatus[page]));
    status1_->clear();
    showListPosition(Page(page));
}

// ---- saving and closing ----

bool TFormOtParms::isModified()
{
    collect();
    return !(draft_.row == asLoaded_.row && draft_.columns == asLoaded_.columns &&
             draft_.sums == asLoaded_.sums && draft_.params == asLoaded_.params &&
             draft_.masks == asLoaded_.masks && draft_.conditions == asLoaded_.conditions &&
             draft_.style == asLoaded_.style && draft_.styleTit == asLoaded_.styleTit &&
             draft_.styleItog == asLoaded_.styleItog && draft_.styleMenu == asLoaded_.styleMenu &&
             draft_.groupPos == asLoaded_.groupPos && draft_.access == asLoaded_.access);
}

// Saves without closing, and is used both by the save button's path and by the question asked on
// closing. The result is kept in saved_, which tells closeEvent that nothing is left to ask about.
// On failure the window and its draft stay as they are.
bool TFormOtParms::write()
{
    data::TDMform *dm = host_.dataModule();
    if (!dm)
        return false;
    collect();
    const DraftSaved result = SaveDraft(*dm, draft_, host_.mainCalculation(), host_.messenger());
    saved_ = result.saved;
    return saved_;
}

bool TFormOtParms::save()
{
    if (!write())
        return false;
    // write has set saved_ by now, so closeEvent lets the window go without a question. Deletion
    // on close is deferred to the event loop, and returning from here afterwards still works.
    close();
    return true;
}

void TFormOtParms::closeEvent(QCloseEvent *event)
{
    // saved_ is tested first, which skips collecting and comparing after a successful save.
    // Otherwise a changed draft leads to the question, and saving from it goes through write. If
    // that says the window may not close, for example after a failed save, the event is ignored
    // and the edits remain.
    if (!saved_ && isModified() &&
        !gui::MayCloseAfterAskingToSave(host_.messenger(), this, [this] { return write(); })) {
        event->ignore();
        return;
    }
    event->accept();
    gui::ChildWindow::closeEvent(event);
}

// In a code editor Enter has to start a new line, so moving the focus is refused there. The focus
// may lie on a child of the editor such as its text area, hence the ancestor test. Other fields
// follow the base class.
bool TFormOtParms::enterMovesFocus(QWidget *focused) const
{
    for (gui::CodeEditor *e : editors_)
        if (e && (focused == e || e->isAncestorOf(focused)))
            return false;
    return gui::ChildWindow::enterMovesFocus(focused);
}

bool TFormOtParms::eventFilter(QObject *watched, QEvent *event)
{
    // Clicking a button moves the focus away from the editor, so the last one is remembered here
    // for the reference window and the search. The parameter help also follows the focus, through
    // the property set in buildParamsPage.
    if (event->type() == QEvent::FocusIn) {
        for (gui::CodeEditor *e : editors_)
            if (e && (watched == e || watched == e->viewport()))
                target_ = e;
        const QString help = watched->property("paramHelp").toString();
        if (!help.isEmpty())
            showParamHelp(help);
    }
    if (event->type() == QEvent::FocusOut) {
        auto is = [watched](gui::CodeEditor *e) {
            return watched == e || watched == e->viewport();
        };
        // The formulas of columns and sums share one editor for many entries, so they are stored
        // as soon as the focus leaves, before another row can be selected with the mouse. The
        // other editors each belong to one text and are read in collect.
        if (is(editors_[ColumnFormula]))
            storeColumn();
        else if (is(editors_[SumFormula]))
            storeSum();
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Insert and Delete act on entries only when the list itself has the focus; in a text
        // field they keep their usual meaning. Returning true stops the list from handling the key
        // as well.
        const std::pair<QListWidget *, Page> lists[] = {
            {columnList_, PageColumns}, {sumList_, PageSums}, {paramList_, PageParams}};
        for (const auto &[list, page] : lists) {
            if (watched != list)
                continue;
            if (key == Qt::Key_Insert) {
                addEntry(page);
                return true;
            }
            if (key == Qt::Key_Delete) {
                deleteEntry(page);
                return true;
            }
        }
    }
    return gui::ChildWindow::eventFilter(watched, event);
}

// Hands the report list a function that opens this window, so the list's code depends on the hook
// and not on this class. The pointer from Open is dropped, as the window manages its own lifetime.
void ProvideDefinitionEditor()
{
    SetDefinitionEditor([](gui::WindowHost &host, int recNo) { TFormOtParms::Open(host, recNo); });
}

} // namespace reports
