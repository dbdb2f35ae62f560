/*
 * Builds the settings window and keeps its controls and a SettingsForm in step. Execute loads the
 * form before fill() puts its values into the controls; after that, edits go back into the form as
 * they are made, and SaveClick has the form write them. The look controls share one route:
 * lookChanged copies them into the form, fillLook shows what the form made of them, and
 * previewLook passes the result to the main window at once. The filling_ flag keeps that route
 * from starting while fillLook itself sets the controls. closeEvent puts the stored hint style
 * back and closes the base list.
 */
#include "app/settings/settings_window.h"

#include "app/extras/help_services.h"
#include "app/main_window.h"
#include "app/startup/base_entry_dialog.h"
#include "app/window_panel_rules.h"
#include "common/dates.h"
#include "common/field_types.h"
#include "common/messenger.h"
#include "gui/button_edit.h"
#include "gui/services.h"
#include "gui/stored_look.h"
#include "lists/record/edit_mask.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace app {

namespace {

// The same id is passed to ShowOpenChild and to the ChildWindow constructor, so both must use this
// constant for an open settings window to be found again.
constexpr const char *kFormId = "FormSet";

QCheckBox *makeBox(const QString &objectName, const QString &text)
{
    auto *b = new QCheckBox(text);
    b->setObjectName(objectName);
    return b;
}

// Auto-default is turned off so that Enter pressed in another control of a dialog does not trigger
// one of these buttons.
QPushButton *makeButton(const QString &objectName, const QString &text)
{
    auto *b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    return b;
}

// A combo box whose items carry their stored codes.
QComboBox *makeCombo(const QString &objectName,
                     std::initializer_list<std::pair<const char *, int>> items)
{
    auto *c = new QComboBox;
    c->setObjectName(objectName);
    // The code travels as item data, so the readers use currentData() and the order of the items
    // can change without touching stored values.
    for (const auto &[text, code] : items)
        c->addItem(QString::fromUtf8(text), code);
    return c;
}

// findData gives -1 for a code the list does not have, and the fallback's item is then selected.
// If the fallback is missing too, index -1 leaves the box with no selection.
void selectCode(QComboBox *c, int code, int fallback)
{
    int i = c->findData(code);
    if (i < 0)
        i = c->findData(fallback);
    c->setCurrentIndex(i);
}

// Radio buttons in a group box, each with its stored code as its id.
QGroupBox *makeRadios(const QString &title, QButtonGroup *&group, const QString &objectName,
                      std::initializer_list<std::pair<const char *, int>> items, QWidget *owner)
{
    // The box is a plain widget that the caller places in a layout, while the button group is no
    // widget and so gets `owner` as its parent. `group` is an output: since the ids are the stored
    // codes, checkedId() later returns the code itself. Names join prefix and code, for example
    // RadioHint1.
    auto *box = new QGroupBox(title);
    box->setObjectName(objectName);
    group = new QButtonGroup(owner);
    auto *layout = new QVBoxLayout(box);
    for (const auto &[text, code] : items) {
        auto *radio = new QRadioButton(QString::fromUtf8(text));
        radio->setObjectName(objectName + QString::number(code));
        group->addButton(radio, code);
        layout->addWidget(radio);
    }
    return box;
}

// A code without a button changes nothing, so the button checked before stays checked.
void checkRadio(QButtonGroup *group, int code)
{
    if (QAbstractButton *b = group->button(code))
        b->setChecked(true);
}

// Shows the colour as a 32 by 14 icon and also keeps it in the button's "color" property, where it
// can be read without looking at the pixels.
void paintSwatch(QPushButton *button, const QColor &color)
{
    QPixmap swatch(32, 14);
    swatch.fill(color);
    button->setIcon(QIcon(swatch));
    button->setIconSize(swatch.size());
    button->setProperty("color", color);
}

// The palette is asked on each call, so a stored 0 shows the tooltip colour in force when the
// swatch is painted, and the colour dialog opens on that same colour.
QColor hintColor(quint32 stored)
{
    return stored == 0 ? QApplication::palette().color(QPalette::ToolTipBase)
                       : ColorFromBgr(stored);
}

// The way back from a picked colour to the number kept in COLORWIN and COLORHINT; PanelColor and
// hintColor turn that number into a colour again.
quint32 storedColor(const QColor &c)
{
    return quint32(gui::StoredColor::fromColor(c).stored());
}

} // namespace

// The command holds a plain pointer to the main window, so it must not be run after that window is
// gone. It opens the settings on page 0.
void ProvideSettingsCommand(MainWindow &main)
{
    MainWindow *window = &main;
    main.setCommand(QStringLiteral("SetItemClick"), [window] { FormSet::Execute(*window, 0); });
}

// Returns the new window, or null in three cases: ShowOpenChild took care of the request, there is
// no data module, or the settings could not be loaded. Null is therefore not proof of a failure,
// and `page` has no effect when ShowOpenChild returned true.
FormSet *FormSet::Execute(MainWindow &main, int page)
{
    if (main.ShowOpenChild(QString::fromLatin1(kFormId), {}))
        return nullptr;
    if (!main.dataModule())
        return nullptr;
    auto *window = new FormSet(main);
    // Loading comes before fill() and before the window is shown. On failure it is deleted
    // directly, without a close event, so the hint style is left untouched.
    if (!window->form_->load()) {
        delete window;
        return nullptr;
    }
    window->fill();
    // The hint choice is applied once, as the window opens.
    const PanelSettings &p = window->form_->values().panel;
    main.SetHintStyle(p.HINT, p.CORNER, p.COLORHINT);
    // Limits the requested page to the existing ones: with three pages, 5 opens page 2 and -1
    // opens page 0.
    window->pages_->setCurrentIndex(qBound(0, page, window->pages_->count() - 1));
    window->showInHost(main);
    return window;
}

// The data module is dereferenced in the initialiser list, so the caller must have checked it for
// null, as Execute does. form_ has to exist before the pages are built, because their handlers
// write into it.
FormSet::FormSet(MainWindow &main)
    : gui::ChildWindow(QString::fromLatin1(kFormId)), main_(main),
      form_(std::make_unique<SettingsForm>(*main.dataModule(), main.helpServices().shellSettings(),
                                           main.messenger()))
{
    setWindowTitle(QStringLiteral("Программные настройки"));
    setHelpTopic(QStringLiteral("zarsetup.htm"));
    pages_ = new QTabWidget;
    pages_->setObjectName(QStringLiteral("PageControl1"));
    pages_->addTab(buildGeneralPage(), QStringLiteral("Общие"));
    pages_->addTab(buildLookPage(), QStringLiteral("Вид"));
    pages_->addTab(buildBasesPage(), QStringLiteral("Базы данных"));

    auto *save = makeButton(QStringLiteral("BitBtnSave"), QStringLiteral("Сохранить"));
    auto *close = makeButton(QStringLiteral("BitBtnClose"), QStringLiteral("Закрыть"));
    auto *help = makeButton(QStringLiteral("BitBtnHelp"), QStringLiteral("Справка"));
    connect(save, &QPushButton::clicked, this, &FormSet::SaveClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(help, &QPushButton::clicked, this, [this] { main_.ShowHelp(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {save, close, help})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);

    // Ctrl+PgUp and Ctrl+PgDn are seen before any control (a spin box, the tab widget itself)
    // takes them for its own.
    qApp->installEventFilter(this);
    // Both colour handlers go through this one callable. A cancelled dialog gives an invalid
    // colour, which they take as "no change".
    colorChooser_ = [this](const QColor &current) { return QColorDialog::getColor(current, this); };
    resize(640, 470);
}

FormSet::~FormSet() = default;

// The edits and boxes of this page write straight into the form from their signals, without the
// filling_ check that the look page needs: each handler touches just its own field, so filling one
// control cannot overwrite the value of another.
QWidget *FormSet::buildGeneralPage()
{
    auto *page = new QWidget;
    auto *codes = new QGroupBox(QStringLiteral("Виды оплат по умолчанию"));
    auto *grid = new QGridLayout(codes);
    const char *captions[4] = {"задолженность\nза предприятием ", "за работником",
                               "Начисления другого\nпредприятия", "Облагаемый доход"};
    // The mask is built for a numeric field of width 3 with no decimals. It is set only if the
    // conversion succeeded; otherwise the maximum length below still holds the text to three
    // characters.
    const lists::QtEditMask mask =
        lists::ConvertEditMask(common::FieldEditMask(QStringLiteral("N"), 3, 0, {}));
    // Asked once while the page is built: the pick buttons stay disabled when no PickRecord
    // service is available, and codes can still be typed.
    const bool canPick = main_.services().available(gui::Services::Entry::PickRecord);
    for (int k = 0; k < 4; ++k) {
        vop_[k] = new gui::ButtonEdit;
        vop_[k]->setObjectName(QStringLiteral("EditVop%1").arg(k + 1));
        if (mask.ok)
            vop_[k]->setInputMask(mask.inputMask);
        vop_[k]->setMaxLength(3);
        vop_[k]->setButtonIcon(gui::ButtonEdit::findGlyph());
        vop_[k]->buttonAction()->setEnabled(canPick);
        vop_[k]->setFixedWidth(80);
        vopName_[k] = new QLineEdit;
        vopName_[k]->setObjectName(QStringLiteral("EditVopName%1").arg(k + 1));
        vopName_[k]->setReadOnly(true);
        vopName_[k]->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(new QLabel(QString::fromUtf8(captions[k])), k, 0);
        grid->addWidget(vop_[k], k, 1);
        grid->addWidget(vopName_[k], k, 2);
        // Runs for typed text as well as for text set by fill(), so the name beside the code
        // follows in both cases. k is captured by value because the loop variable is gone by the
        // time the signal arrives.
        connect(vop_[k], &QLineEdit::textChanged, this, [this, k](const QString &text) {
            form_->edit().vop[size_t(k)] = SettingsForm::codeOf(text);
            vopName_[k]->setText(form_->vopName(text));
        });
        connect(vop_[k], &gui::ButtonEdit::buttonClicked, this, [this, k] { pickVop(k); });
    }
    grid->setColumnStretch(2, 1);

    vopDel_ =
        makeBox(QStringLiteral("CheckVopDel"), QStringLiteral("Разрешить удалять виды оплат"));
    vopFind_ =
        makeBox(QStringLiteral("CheckVopFind"),
                QStringLiteral("Поиск по наименованию заменить фильтром на вхождение фразы"));
    ignoreSt_ =
        makeBox(QStringLiteral("CheckIgnoreSt"),
                QStringLiteral("Игнорировать штатное расписание при оформлении кадровых приказов"));
    closeMsg_ = makeBox(QStringLiteral("CheckCloseMsg"),
                        QStringLiteral("Спрашивать при завершении работы с программой"));
    connect(vopDel_, &QCheckBox::toggled, this, [this](bool on) { form_->edit().VOPDEL = on; });
    connect(vopFind_, &QCheckBox::toggled, this, [this](bool on) { form_->edit().VOPFIND = on; });
    connect(ignoreSt_, &QCheckBox::toggled, this, [this](bool on) { form_->edit().IGNOREST = on; });
    connect(closeMsg_, &QCheckBox::toggled, this, [this](bool on) { form_->edit().CLOSEMSG = on; });

    auto *stop = new QGroupBox;
    auto *stopLayout = new QHBoxLayout(stop);
    stopLabel_ = new QLabel;
    stopLabel_->setObjectName(QStringLiteral("LabelStopMonth"));
    QFont bold = stopLabel_->font();
    bold.setBold(true);
    stopLabel_->setFont(bold);
    raise_ = makeButton(QStringLiteral("BitBtnRaise"), QStringLiteral("Увеличить на месяц"));
    lower_ = makeButton(QStringLiteral("BitBtnLower"), QStringLiteral("Уменьшить на месяц"));
    connect(raise_, &QPushButton::clicked, this, &FormSet::RaiseClick);
    connect(lower_, &QPushButton::clicked, this, &FormSet::LowerClick);
    auto *stopText = new QVBoxLayout;
    auto *line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("Дата запрета редактирования по")));
    line->addWidget(stopLabel_);
    line->addWidget(new QLabel(QStringLiteral("включительно")));
    line->addStretch();
    auto *steps = new QHBoxLayout;
    steps->addWidget(raise_);
    steps->addWidget(lower_);
    steps->addStretch();
    stopText->addLayout(line);
    stopText->addLayout(steps);
    stopLayout->addLayout(stopText);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(codes);
    for (QCheckBox *b : {vopDel_, vopFind_, ignoreSt_, closeMsg_})
        layout->addWidget(b);
    layout->addWidget(stop);
    layout->addStretch();
    return page;
}

// Creates the controls first and connects them to lookChanged at the end. The two colour buttons
// have click handlers of their own, as a colour has no control that lookChanged could read.
QWidget *FormSet::buildLookPage()
{
    auto *page = new QWidget;
    auto *panel = new QGroupBox(QStringLiteral("Панель окон"));
    panelView_ = makeCombo(QStringLiteral("ComboPanelView"), {{"Прямоугольный", 0},
                                                              {"Срезаный угол слева", 1},
                                                              {"Срезаный угол справа", 2},
                                                              {"Срезаный угол слева и справа", 3}});
    corners_ = makeBox(QStringLiteral("CheckCorners"), QStringLiteral("Сглаживать острые углы"));
    colorBut_ = makeBox(QStringLiteral("CheckColorBut"), QStringLiteral("Цветные кнопки"));
    msgBold_ = makeBox(QStringLiteral("CheckMsgBold"), QStringLiteral("Выделять жирным"));
    tabDrag_ =
        makeBox(QStringLiteral("CheckTabDrag"), QStringLiteral("Разрешить перетаскивать окна"));
    colorWin_ = makeButton(QStringLiteral("ButtonColorWin"), QStringLiteral("Цвет активного окна"));
    connect(colorWin_, &QPushButton::clicked, this, &FormSet::ColorWinClick);
    // Codes and list positions differ here: "Нет" is item 0 but stores 9, and "Внизу" is item 1
    // but stores 0. Reading currentIndex() instead of the item data would save the wrong
    // placement.
    panelOr_ = makeCombo(QStringLiteral("ComboPanelOr"),
                         {{"Нет", 9}, {"Внизу", 0}, {"Вверху", 1}, {"Слева", 2}, {"Справа", 3}});
    QGroupBox *hv = makeRadios(QStringLiteral("Текст"), panelHv_, QStringLiteral("RadioPanelHv"),
                               {{"Горизонтально", 0}, {"Вертикально", 1}}, this);
    panelLen_ = new QSpinBox;
    panelLen_->setObjectName(QStringLiteral("SpinPanelLen"));
    const QScreen *screen = QApplication::primaryScreen();
    // The upper limit follows the screen: 1920 pixels allow 640. With no primary screen a width of
    // 1024 is assumed, which gives 341.
    panelLen_->setRange(0, SettingsForm::maxPanelLength(screen ? screen->size().width() : 1024));
    panelH_ = new QSpinBox;
    panelH_->setObjectName(QStringLiteral("SpinPanelH"));
    panelH_->setRange(0, kMaxPanelHeight);

    auto *panelGrid = new QFormLayout(panel);
    panelGrid->addRow(QStringLiteral("Вид закладок"), panelView_);
    panelGrid->addRow(corners_);
    panelGrid->addRow(colorBut_);
    panelGrid->addRow(msgBold_);
    panelGrid->addRow(tabDrag_);
    panelGrid->addRow(colorWin_);
    panelGrid->addRow(QStringLiteral("Размещение"), panelOr_);
    panelGrid->addRow(hv);
    panelGrid->addRow(QStringLiteral("Ширина"), panelLen_);
    panelGrid->addRow(QStringLiteral("Высота"), panelH_);

    QGroupBox *hints =
        makeRadios(QStringLiteral("Подсказка при наведении мышки"), hint_,
                   QStringLiteral("RadioHint"), {{"Стандартная", 0}, {"Элипсообразная", 1}}, this);
    corner_ = makeCombo(QStringLiteral("ComboCorner"), {{"Нет", 0},
                                                        {"Внизу слева", 1},
                                                        {"Внизу справа", 2},
                                                        {"Вверху слева", 3},
                                                        {"Вверху справа", 4}});
    colorHint_ =
        makeButton(QStringLiteral("ButtonColorHint"), QStringLiteral("Цвет фона подсказки"));
    connect(colorHint_, &QPushButton::clicked, this, &FormSet::ColorHintClick);
    // Relies on makeRadios using a QVBoxLayout; with another layout type the cast gives null and
    // the lines below would fail. The corner and colour controls go under the radio buttons in the
    // same box.
    auto *hintLayout = qobject_cast<QVBoxLayout *>(hints->layout());
    auto *cornerLine = new QHBoxLayout;
    cornerLine->addWidget(new QLabel(QStringLiteral("Уголок")));
    cornerLine->addWidget(corner_, 1);
    hintLayout->addLayout(cornerLine);
    hintLayout->addWidget(colorHint_);
    hintLayout->addStretch();

    // These connections come after the controls are filled with items and ranges. Adding the first
    // item to a combo box already changes its index, and lookChanged would then read a half-built
    // page into the form.
    for (QCheckBox *b : {corners_, colorBut_, msgBold_, tabDrag_})
        connect(b, &QCheckBox::toggled, this, &FormSet::lookChanged);
    for (QComboBox *c : {panelView_, panelOr_, corner_})
        connect(c, &QComboBox::currentIndexChanged, this, &FormSet::lookChanged);
    for (QSpinBox *s : {panelLen_, panelH_})
        connect(s, &QSpinBox::valueChanged, this, &FormSet::lookChanged);
    for (QButtonGroup *g : {panelHv_, hint_})
        connect(g, &QButtonGroup::idToggled, this, [this](int, bool on) {
            // Switching a radio button emits two signals, off for the old one and on for the new
            // one. Reacting to "on" alone runs lookChanged once, when the new choice is in place.
            if (on)
                lookChanged();
        });

    auto *layout = new QHBoxLayout(page);
    layout->addWidget(panel, 1);
    layout->addWidget(hints, 1);
    return page;
}

// The four flag boxes are indexed like startFlags: ask, add, edit, delete. The ask box stands
// apart from the "Разрешить " group, which is why the layout loop below starts at 1.
QWidget *FormSet::buildBasesPage()
{
    auto *page = new QWidget;
    grid_ = new QTableWidget(0, 2);
    grid_->setObjectName(QStringLiteral("DBGridBases"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Название"), QStringLiteral("Размещение")});
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(0, 220);
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    add_ = makeButton(QStringLiteral("BitBtnAdd"), QStringLiteral("Добавить"));
    edit_ = makeButton(QStringLiteral("BitBtnEdit"), QStringLiteral("Править"));
    delete_ = makeButton(QStringLiteral("BitBtnDelete"), QStringLiteral("Удалить"));
    connect(add_, &QPushButton::clicked, this, &FormSet::AddClick);
    connect(edit_, &QPushButton::clicked, this, &FormSet::EditClick);
    connect(delete_, &QPushButton::clicked, this, &FormSet::DeleteClick);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {add_, edit_, delete_})
        buttons->addWidget(b);
    buttons->addStretch();

    flags_[0] = makeBox(QStringLiteral("CheckAskBase"),
                        QStringLiteral("Запрашивать выбор информационной базы  "));
    flags_[1] =
        makeBox(QStringLiteral("CheckAddBase"), QStringLiteral("Добавлять информационные базы"));
    flags_[2] =
        makeBox(QStringLiteral("CheckEditBase"), QStringLiteral("Править информационные базы"));
    flags_[3] =
        makeBox(QStringLiteral("CheckDeleteBase"), QStringLiteral("Удалять информационные базы"));
    for (int k = 0; k < 4; ++k)
        connect(flags_[k], &QCheckBox::toggled, this,
                [this, k](bool on) { form_->edit().startFlags[size_t(k)] = on; });
    auto *allow = new QGroupBox(QStringLiteral("Разрешить "));
    auto *allowLayout = new QVBoxLayout(allow);
    for (int k = 1; k < 4; ++k)
        allowLayout->addWidget(flags_[k]);

    auto *top = new QHBoxLayout;
    top->addWidget(grid_, 1);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top, 1);
    layout->addWidget(flags_[0]);
    layout->addWidget(allow);
    return page;
}

// Must run after a successful load(). Setting the code edits fires their textChanged handlers,
// which also look up the payment type names.
void FormSet::fill()
{
    filling_ = true;
    const SettingsValues &v = form_->values();
    for (int k = 0; k < 4; ++k)
        vop_[k]->setText(QString::number(v.vop[size_t(k)]));
    vopDel_->setChecked(v.VOPDEL);
    vopFind_->setChecked(v.VOPFIND);
    ignoreSt_->setChecked(v.IGNOREST);
    ignoreSt_->setEnabled(form_->ignoreStaffAvailable());
    closeMsg_->setChecked(v.CLOSEMSG);
    showStopMonth();
    fillLook();
    fillGrid();
    // A freshly filled table has no current row, so the first one is chosen here; without it
    // currentRecno() would return 0 and Delete would do nothing until a row was clicked.
    if (grid_->rowCount() > 0)
        grid_->setCurrentCell(0, 0);
    filling_ = false;
}

void FormSet::fillLook()
{
    // fill() calls this with the flag already set, so the earlier state is restored at the end
    // instead of plain false. Without the flag, the first control changed here would make
    // lookChanged copy the controls not yet updated over the form's values.
    const bool wasFilling = filling_;
    filling_ = true;
    const PanelSettings &p = form_->values().panel;
    selectCode(panelView_, p.PANELVIEW, 0);
    corners_->setChecked(p.CORNERS);
    colorBut_->setChecked(p.COLORBUT);
    msgBold_->setChecked(p.MSGBOLD);
    tabDrag_->setChecked(p.TABDRAG);
    paintSwatch(colorWin_, PanelColor(p.COLORWIN));
    selectCode(panelOr_, p.PANELOR, 0);
    checkRadio(panelHv_, p.PANELHV == 1 ? 1 : 0);
    // The spin box cuts a value to its range: a stored 700 shows as 640 on a screen 1920 wide. The
    // form keeps 700 until the next look change, when lookChanged reads the shown 640 back.
    panelLen_->setValue(p.PANELLEN);
    panelH_->setValue(p.PANELH);
    checkRadio(hint_, p.HINT);
    selectCode(corner_, p.CORNER, 0);
    paintSwatch(colorHint_, hintColor(p.COLORHINT));
    // Runs after the values are set, so the enabled state matches the placement just shown: the
    // text direction can be chosen for codes 2 and 3, but not for 0, 1 or 9.
    const bool side = SettingsForm::textDirectionEnabled(p.PANELOR);
    for (QAbstractButton *b : panelHv_->buttons())
        b->setEnabled(side);
    corner_->setEnabled(SettingsForm::cornerEnabled(p.HINT));
    filling_ = wasFilling;
}

// One handler serves all the connected look controls and reads the whole set, whichever of them
// changed. The colours are missing here because the form already holds them.
void FormSet::lookChanged()
{
    if (filling_)
        return;
    PanelSettings &p = form_->edit().panel;
    p.PANELVIEW = panelView_->currentData().toInt();
    p.CORNERS = corners_->isChecked();
    p.COLORBUT = colorBut_->isChecked();
    p.MSGBOLD = msgBold_->isChecked();
    p.TABDRAG = tabDrag_->isChecked();
    p.PANELOR = panelOr_->currentData().toInt();
    p.PANELHV = panelHv_->checkedId() == 1 ? 1 : 0;
    p.PANELLEN = panelLen_->value();
    p.PANELH = panelH_->value();
    p.CORNER = corner_->currentData().toInt();
    // Has to follow the CORNER assignment: setHint resets the corner for standard hints, and a
    // later copy from the combo box would bring the old corner back. fillLook then shows the reset
    // corner and disables the box.
    form_->setHint(hint_->checkedId());
    fillLook();
    previewLook();
}

// Shows the unsaved look in the main window; the table is not written. The settings are applied
// before the relayout so that the panel is laid out with the new ones.
void FormSet::previewLook()
{
    main_.applyPanelSettings(form_->values().panel);
    main_.relayoutWindowPanel();
}

// Writes the chosen colour directly into the form, then calls fillLook to repaint the swatch,
// since no control signal leads to lookChanged here.
void FormSet::ColorWinClick()
{
    PanelSettings &p = form_->edit().panel;
    const QColor chosen = colorChooser_(PanelColor(p.COLORWIN));
    if (!chosen.isValid())
        return;
    p.COLORWIN = storedColor(chosen);
    fillLook();
    previewLook();
}

void FormSet::ColorHintClick()
{
    PanelSettings &p = form_->edit().panel;
    const QColor chosen = colorChooser_(hintColor(p.COLORHINT));
    if (!chosen.isValid())
        return;
    p.COLORHINT = storedColor(chosen);
    fillLook();
    previewLook();
}

// The request names the code's own edit as its target, so a code placed there passes through the
// textChanged handler like a typed one and updates both form and name. The text is trimmed because
// an input mask can leave blanks in it.
void FormSet::pickVop(int k)
{
    gui::PickRequest r;
    r.kind = QStringLiteral("VOP");
    r.current = vop_[k]->text().trimmed();
    r.target = vop_[k];
    r.callerName = objectName();
    r.caller = this;
    main_.services().PickRecord(r);
}

// ---- the edit-stop month ----

void FormSet::showStopMonth()
{
    // Called after each step so that the raise button follows the limit. With May as the pay month
    // the limit is April: at April the button is disabled, and lowering to March enables it again.
    stopLabel_->setText(common::DateToText(7, form_->stopMonth()));
    raise_->setEnabled(form_->canRaiseStopMonth());
}

void FormSet::RaiseClick()
{
    form_->raiseStopMonth();
    showStopMonth();
}

void FormSet::LowerClick()
{
    form_->lowerStopMonth();
    showStopMonth();
}

// ---- the base list ----

void FormSet::fillGrid()
{
    // The selection is remembered by record number, not by row, because rows can shift when the
    // list is read again. If that record is no longer there, goToRecno leaves the selection alone.
    const uint32_t current = currentRecno();
    const std::vector<BaseEntry> entries = form_->bases();
    grid_->setRowCount(int(entries.size()));
    for (int row = 0; row < int(entries.size()); ++row) {
        const BaseEntry &e = entries[size_t(row)];
        auto *name = new QTableWidgetItem(e.name);
        // The record number sits on the name item in column 0; currentRecno() and goToRecno() read
        // it from there, so each row needs this item.
        name->setData(Qt::UserRole, e.recno);
        grid_->setItem(row, 0, name);
        grid_->setItem(row, 1, new QTableWidgetItem(e.path));
    }
    if (current > 0)
        goToRecno(current);
    applyBaseRules();
}

// Lets the form apply its base-count rule first and then shows the resulting flags. With one base
// in an open list Edit is enabled and Delete is not; with the list not open, the boxes and the
// three buttons are all disabled.
void FormSet::applyBaseRules()
{
    form_->applyBaseCountRule();
    const bool open = form_->baseListOpen();
    const std::array<bool, 4> &flags = form_->values().startFlags;
    for (int k = 0; k < 4; ++k) {
        flags_[k]->setChecked(flags[size_t(k)]);
        flags_[k]->setEnabled(open);
    }
    // Overrides what the loop has just set for the ask box: with two or more bases it stays
    // disabled even though the list is open.
    flags_[0]->setEnabled(open && !form_->askFlagForced());
    add_->setEnabled(open);
    edit_->setEnabled(open && grid_->rowCount() > 0);
    delete_->setEnabled(open && form_->deleteEnabled());
}

// 0 means that no row is current or that the row has no name item, so callers must test for it
// before using the number as a record.
uint32_t FormSet::currentRecno() const
{
    const int row = grid_->currentRow();
    if (row < 0 || !grid_->item(row, 0))
        return 0;
    return grid_->item(row, 0)->data(Qt::UserRole).toUInt();
}

// Selects the first row holding this record number and leaves the current row as it is when none
// matches.
void FormSet::goToRecno(uint32_t recno)
{
    for (int row = 0; row < grid_->rowCount(); ++row)
        if (grid_->item(row, 0)->data(Qt::UserRole).toUInt() == recno) {
            grid_->setCurrentCell(row, 0);
            return;
        }
}

// The dialog lives only for this call, with the window as its parent, and works on the form's own
// list editor. When entryRunner_ is set it is run in place of Execute(). The callers treat a
// result of 0 as nothing to refresh.
uint32_t FormSet::runEntry(QChar mode)
{
    BaseEntryDialog dialog(form_->baseList(), mode, currentRecno(), this);
    return entryRunner_ ? entryRunner_(dialog) : dialog.Execute();
}

void FormSet::AddClick()
{
    if (!add_->isEnabled())
        return;
    const uint32_t recno = runEntry(QLatin1Char('n'));
    if (recno > 0) {
        // The grid is refilled before the move because the new record has no row until then;
        // fillGrid itself returns to the row that was current earlier.
        fillGrid();
        goToRecno(recno);
    }
    grid_->setFocus();
}

void FormSet::EditClick()
{
    if (!edit_->isEnabled())
        return;
    const uint32_t recno = runEntry(QLatin1Char('k'));
    if (recno > 0) {
        // A refill is needed even though the record stays the same, since the cells hold copies of
        // the name and path.
        fillGrid();
        goToRecno(recno);
    }
    grid_->setFocus();
}

void FormSet::DeleteClick()
{
    if (!delete_->isEnabled())
        return;
    const uint32_t recno = currentRecno();
    // The row position is taken before the deletion, because afterwards the record number can no
    // longer lead back to this place in the grid.
    const int r = grid_->currentRow();
    if (recno == 0 || r < 0)
        return;
    // The tip points 50 pixels right of the grid's left edge, 5 below the middle of the row.
    const int h = grid_->rowHeight(r);
    // rowViewportPosition counts from the viewport, below the header, so the header height is
    // added to measure from the top of the grid. With a header of 24 and a row of height 30 at
    // position 30, y is 54 and the offset passed on is -(54 + 15 + 5) = -74.
    const int y = grid_->horizontalHeader()->height() + grid_->rowViewportPosition(r);
    const QString text = BaseListEditor::deleteQuestion(form_->baseList().entry(recno).name);
    // The && order matters: removeBase runs only after the user has confirmed, and the grid is
    // refilled only if the removal succeeded.
    if (main_.messenger().ConfirmBox(grid_, text, 50, -(y + h / 2 + 5)) &&
        form_->removeBase(recno)) {
        fillGrid();
        // Keeps the selection near the deleted row: after deleting row 2 of three, two rows remain
        // and min(2, 1) selects row 1.
        if (grid_->rowCount() > 0)
            grid_->setCurrentCell(qMin(r, grid_->rowCount() - 1), 0);
    }
    applyBaseRules();
    grid_->setFocus();
}

// ---- saving and closing ----

void FormSet::SaveClick()
{
    // The two parts of the result are used separately. Once the settings row is written the main
    // window takes the new stop date, even if the flags failed. The window closes only when both
    // were written, so after a partial failure the user's choices stay on screen for another try.
    const SettingsSaveResult result = form_->save();
    if (result.settingsWritten) {
        main_.setEditStopDate(form_->stopMonth());
        main_.ShowStatusBar();
    }
    if (result.ok())
        close();
}

// Returns true whatever the save achieved: the key counts as handled, and a failed save leaves the
// window open.
bool FormSet::saveKeyPressed()
{
    SaveClick();
    return true;
}

// The filter is installed on the application and so sees key presses meant for other windows too;
// the ancestor test limits it to this window's own controls. isAncestorOf is false for a separate
// top-level window, so a dialog opened from here keeps its keys. The keypad modifier is masked out
// to accept the numeric pad's keys as well, while Ctrl+Shift does not match.
bool FormSet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        if ((key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier && widget &&
            (widget == this || isAncestorOf(widget))) {
            NextPage();
            return true;
        }
    }
    return gui::ChildWindow::eventFilter(watched, event);
}

// Wraps round at the end: from the last of three pages, (2 + 1) % 3 leads back to page 0.
void FormSet::NextPage()
{
    pages_->setCurrentIndex((pages_->currentIndex() + 1) % pages_->count());
}

// The close button and a complete save both end here, since both call close().
void FormSet::closeEvent(QCloseEvent *event)
{
    // The stored hint style comes back; the panel keeps what was last shown until the next
    // start.
    const PanelSettings &p = form_->storedValues().panel;
    main_.SetHintStyle(p.HINT, p.CORNER, p.COLORHINT);
    form_->closeBaseList();
    gui::ChildWindow::closeEvent(event);
}

} // namespace app
