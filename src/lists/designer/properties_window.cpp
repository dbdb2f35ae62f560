/*
 * Puts the properties of one design element on screen and carries the user's edits back. Execute
 * has InitProperties make a PropertiesView, show spreads it over the widgets that build created,
 * view() gathers the widgets into a new PropertiesView, and OkClick hands that to ApplyProperties.
 * The member view_ ties these together: it keeps the target and the flags that have no widget. The
 * font and background buttons go round this path and write to the model at once, for the target
 * held in view_.
 */
#include "lists/designer/properties_window.h"

#include "gui/editors/code_editor.h"
#include "gui/font_color_dialog.h"
#include "gui/stored_look.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lists {
namespace {

// The tab titles also serve as keys: pageShown and setCurrentPage find a page by comparing its tab
// text with the title they are given.
const QString kGeneral = QStringLiteral("Общие");
const QString kType = QStringLiteral("Тип");
const QString kExtra = QStringLiteral("Дополнительно");
const QString kAction = QStringLiteral("Действие");

// QSpinBox clamps what setValue gives it, so a number outside low..high is shown, and then read
// back by view(), as the nearest limit. Widths and heights pass 0 as low, while positions may be
// negative.
QSpinBox *spin(QWidget *parent, const char *name, int low = -kLargestPlace,
               int high = kLargestPlace)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(low, high);
    return s;
}

QLineEdit *edit(QWidget *parent, const char *name, bool readOnly = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one; in this window Enter moves the focus (see keyPressEvent).
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The two choosers are plain function members filled with the real dialogs here, so they can be
// replaced any time after construction. Both return false for a cancelled choice and then the
// click handlers change nothing.
PropertiesWindow::PropertiesWindow(FormDesigner &designer, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), designer_(designer)
{
    setObjectName(QStringLiteral("FormCharObj"));
    setWindowTitle(QStringLiteral("Свойства"));
    setModal(false);
    build();
    chooseFont = [this](gui::FontChoice &choice) {
        return gui::FontColorDialog::getFont(choice, this);
    };
    chooseColor = [this](QColor &color) {
        const QColor picked = QColorDialog::getColor(color, this);
        // QColorDialog gives back an invalid colour on cancel; the caller's colour is left as it
        // was.
        if (!picked.isValid())
            return false;
        color = picked;
        return true;
    };
}

// Runs once, from the constructor, and must come before show or view, since the widget pointers
// are null until then. Later fillings only set, hide or disable what is made here.
void PropertiesWindow::build()
{
    auto *v = new QVBoxLayout(this);
    auto *h = new QHBoxLayout;
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));

    // Made without a parent: addTab below puts it under the tab widget, which then owns it. The
    // other three pages are made the same way.
    general_ = new QWidget;
    auto *g = new QFormLayout(general_);
    object_ = edit(general_, "EditObj", true);
    g->addRow(QStringLiteral("Объект"), object_);
    name_ = edit(general_, "EditName", true);
    g->addRow(QStringLiteral("Название"), name_);
    textLabel_ = new QLabel(QStringLiteral("Текст"), general_);
    auto *textRow = new QHBoxLayout;
    // The text and the number share one row and one label; show makes just one of the two visible.
    text_ = edit(general_, "EditText");
    richNumber_ = spin(general_, "EditNumRichView", 0, 999);
    textRow->addWidget(text_);
    textRow->addWidget(richNumber_);
    g->addRow(textLabel_, textRow);
    numberLabel_ = new QLabel(QStringLiteral("Номер п/п"), general_);
    // The upper limit here is provisional; show sets it to the number of pages in the model.
    pageNumber_ = spin(general_, "SpinEditNum", 1, 100);
    g->addRow(numberLabel_, pageNumber_);
    coords_ = new QGroupBox(QStringLiteral("Координаты и размеры"), general_);
    auto *c = new QFormLayout(coords_);
    top_ = spin(coords_, "EditTop");
    left_ = spin(coords_, "EditLeft");
    width_ = spin(coords_, "EditWidth", 0);
    height_ = spin(coords_, "EditHeight", 0);
    c->addRow(QStringLiteral("Сверху"), top_);
    c->addRow(QStringLiteral("Слева"), left_);
    c->addRow(QStringLiteral("Ширина"), width_);
    c->addRow(QStringLiteral("Высота"), height_);
    g->addRow(coords_);
    pages_->addTab(general_, kGeneral);

    typePage_ = new QWidget;
    auto *t = new QFormLayout(typePage_);
    type_ = new QComboBox(typePage_);
    type_->setObjectName(QStringLiteral("cbType"));
    type_->addItems({QStringLiteral("Числовой"), QStringLiteral("Символьный"),
                     QStringLiteral("Дата"), QStringLiteral("Логический")});
    // The type is for display only: the box stays disabled and view() doesn't read it.
    type_->setEnabled(false);
    t->addRow(QStringLiteral("Тип"), type_);
    length_ = edit(typePage_, "EditLen", true);
    t->addRow(QStringLiteral("Длина"), length_);
    decimals_ = edit(typePage_, "EditDec", true);
    t->addRow(QStringLiteral("точность"), decimals_);
    mask_ = edit(typePage_, "EditMask");
    t->addRow(QStringLiteral("Маска"), mask_);
    out_ = new QGroupBox(QStringLiteral("Выводить"), typePage_);
    out_->setObjectName(QStringLiteral("rgOut"));
    auto *o = new QVBoxLayout(out_);
    const QString choices[] = {QStringLiteral("Как есть в соответствии с типом"),
                               QStringLiteral("Как выпадающий список перечисления"),
                               QStringLiteral("Как поле ввода с кнопкой выбора справочника")};
    // The index of a button is cast to OutChoice here and in view(), and show casts back, so the
    // captions must stay in the order of that enum's values.
    for (int i = 0; i < 3; ++i) {
        outChoice_[i] = new QRadioButton(choices[i], out_);
        o->addWidget(outChoice_[i]);
        // Connected to clicked and not to toggled: setChecked in show doesn't emit clicked, so
        // filling the window doesn't run outClicked.
        connect(outChoice_[i], &QRadioButton::clicked, this,
                [this, i] { outClicked(OutChoice(i)); });
    }
    spr_ = new QComboBox(out_);
    spr_->setObjectName(QStringLiteral("Spr"));
    spr_->setMaxVisibleItems(20);
    o->addWidget(spr_);
    t->addRow(out_);
    pages_->addTab(typePage_, kType);

    extra_ = new QWidget;
    auto *e = new QFormLayout(extra_);
    hint_ = edit(extra_, "EditHint");
    e->addRow(QStringLiteral("Подсказка"), hint_);
    countLabel_ = new QLabel(QStringLiteral("Строк в списке"), extra_);
    count_ = spin(extra_, "EditCountDown", 0, 100);
    e->addRow(countLabel_, count_);
    readOnly_ = new QCheckBox(QStringLiteral("Только на чтение"), extra_);
    readOnly_->setObjectName(QStringLiteral("cbReadOnly"));
    e->addRow(readOnly_);
    kladrOn_ = new QCheckBox(QStringLiteral("Кнопка выбора КЛАДР"), extra_);
    kladrOn_->setObjectName(QStringLiteral("cbButton"));
    e->addRow(kladrOn_);
    kladr_ = edit(extra_, "EditKLADR");
    e->addRow(kladr_);
    kladrNote_ = new QLabel(QStringLiteral("через запятую: Индекс, Республика, Район, Город, \r\n"
                                           "Населенный пункт, Улица, Дом, Корпус, Квартира"),
                            extra_);
    e->addRow(kladrNote_);
    // toggled is emitted by setChecked too, so this also runs while show fills the window; show
    // sets the enabled state of the field again afterwards.
    connect(kladrOn_, &QCheckBox::toggled, kladr_, &QLineEdit::setEnabled);
    pages_->addTab(extra_, kExtra);

    action_ = new QWidget;
    auto *a = new QVBoxLayout(action_);
    script_ = new gui::CodeEditor(action_);
    script_->setObjectName(QStringLiteral("SynMemo1"));
    a->addWidget(script_, 1);
    auto *r = new QHBoxLayout;
    r->addWidget(new QLabel(QStringLiteral("Выполнить отчет"), action_));
    report_ = edit(action_, "cbOt");
    r->addWidget(report_, 1);
    a->addLayout(r);
    pages_->addTab(action_, kAction);
    h->addWidget(pages_, 1);

    auto *buttons = new QVBoxLayout;
    auto *ok = button(this, "RzBitBtn1", QStringLiteral("Ok"));
    auto *font = button(this, "BitBtnSrift", QStringLiteral("Шрифт"));
    auto *background = button(this, "BitBtnFon", QStringLiteral("Фон"));
    auto *close = button(this, "RzBitBtn2", QStringLiteral("Закрыть"));
    // Only these two buttons are kept as members, because show enables or disables them by the
    // target.
    fontButton_ = font;
    backgroundButton_ = background;
    for (QPushButton *b : {ok, font, background, close})
        buttons->addWidget(b);
    buttons->addStretch(1);
    h->addLayout(buttons);
    v->addLayout(h);
    connect(ok, &QPushButton::clicked, this, &PropertiesWindow::OkClick);
    connect(font, &QPushButton::clicked, this, &PropertiesWindow::FontClick);
    connect(background, &QPushButton::clicked, this, &PropertiesWindow::BackgroundClick);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    resize(520, 420);
}

// A title that no tab has counts as not shown.
bool PropertiesWindow::pageShown(const QString &title) const
{
    for (int i = 0; i < pages_->count(); ++i)
        if (pages_->tabText(i) == title)
            return pages_->isTabVisible(i);
    return false;
}

void PropertiesWindow::setCurrentPage(const QString &title)
{
    for (int i = 0; i < pages_->count(); ++i)
        if (pages_->tabText(i) == title)
            pages_->setCurrentIndex(i);
}

// catalogue_ has to be replaced before the window is filled, because show calls fillLookUp, which
// reads it.
void PropertiesWindow::Execute(const DesignTarget &target, const std::vector<FieldRow> &dictionary,
                               std::vector<CatalogueRow> catalogue, const QString &formCaption)
{
    catalogue_ = std::move(catalogue);
    show(InitProperties(designer_.model(), target, dictionary, formCaption));
    // The private show(const PropertiesView &) hides the inherited one, hence the qualified call.
    QDialog::show();
    raise();
}

// Lists the catalogue rows whose type matches the chosen way of output, with imrec as the data of
// each entry. The blank entry at index 0 stands for no choice; it is also what gets selected when
// view_.book isn't among the rows, since findData then gives -1. Reads view_, which must be up to
// date before the call.
void PropertiesWindow::fillLookUp()
{
    const QString type = OutFilter(view_.out);
    spr_->clear();
    spr_->addItem(QString(), QString());
    for (const CatalogueRow &row : catalogue_)
        if (!type.isEmpty() && row.type == type)
            spr_->addItem(row.name, row.imrec);
    const int at = spr_->findData(view_.book);
    spr_->setCurrentIndex(at < 0 ? 0 : at);
    spr_->setEnabled(view_.out != OutChoice::AsType && view_.typeControlsEnabled);
}

// The widgets are read into view_ first, so that edits not yet confirmed by "Ok" go along into
// OutChanged. Only the list is filled again; the other widgets keep what was typed.
void PropertiesWindow::outClicked(OutChoice out)
{
    view_ = view();
    OutChanged(view_, designer_.model(), out);
    fillLookUp();
}

// Sets view_ before the widgets, because fillLookUp works from view_ and not from the argument.
void PropertiesWindow::show(const PropertiesView &v)
{
    view_ = v;
    setWindowTitle(v.caption);
    object_->setText(v.object);
    name_->setText(v.name);
    text_->setText(v.text);
    text_->setReadOnly(!v.textEditable);
    text_->setVisible(!v.richNumberShown);
    richNumber_->setVisible(v.richNumberShown);
    richNumber_->setValue(v.richNumber);
    textLabel_->setText(v.richNumberShown ? QStringLiteral("Номер") : QStringLiteral("Текст"));
    numberLabel_->setVisible(v.pageNumberShown);
    pageNumber_->setVisible(v.pageNumberShown);
    // The range must be set before the value, which would otherwise be clamped to the range of the
    // last element shown. Three pages give 1..3; a model without pages still gets 1..1.
    pageNumber_->setRange(1, std::max<int>(1, int(designer_.model().pages.size())));
    pageNumber_->setValue(v.pageNumber);
    coords_->setVisible(v.coordinatesShown);
    top_->setValue(v.top);
    left_->setValue(v.left);
    width_->setValue(v.width);
    height_->setValue(v.height);
    pages_->setTabVisible(pages_->indexOf(typePage_), v.typePage);
    pages_->setTabVisible(pages_->indexOf(extra_), v.extraPage);
    pages_->setTabVisible(pages_->indexOf(action_), v.actionPage);
    // A type that isn't one of the four texts gives -1, which leaves the box blank.
    type_->setCurrentIndex(type_->findText(v.type));
    length_->setText(v.length);
    decimals_->setText(v.decimals);
    mask_->setText(v.mask);
    mask_->setEnabled(v.typeControlsEnabled);
    out_->setEnabled(v.typeControlsEnabled);
    // Radio buttons of one parent exclude each other, so checking this one clears the previous
    // choice.
    outChoice_[int(v.out)]->setChecked(true);
    fillLookUp();
    hint_->setText(v.hint);
    countLabel_->setVisible(v.dropDownShown);
    count_->setVisible(v.dropDownShown);
    count_->setValue(v.dropDownCount);
    readOnly_->setChecked(v.readOnly);
    kladrOn_->setChecked(v.kladrOn);
    kladrOn_->setEnabled(v.typeControlsEnabled);
    kladr_->setText(v.kladr);
    // Must stay after setChecked above: its toggled signal enables the field by the tick alone,
    // while here the type controls must be enabled as well.
    kladr_->setEnabled(v.kladrOn && v.typeControlsEnabled);
    for (QWidget *w : std::initializer_list<QWidget *>{kladrOn_, kladr_, kladrNote_})
        w->setVisible(v.kladrShown);
    script_->setCode(v.script);
    report_->setText(v.actionReport);
    fontButton_->setEnabled(v.fontEnabled);
    backgroundButton_->setEnabled(v.backgroundEnabled);
    // Each filling starts at the general page, the one tab that show never hides.
    pages_->setCurrentWidget(general_);
}

// Starts from a copy of view_, so the target and whatever else has no input widget pass through
// unchanged, then takes over the input fields. Hidden and disabled fields are read as well; they
// still hold what show put there.
PropertiesView PropertiesWindow::view() const
{
    PropertiesView v = view_;
    v.text = text_->text();
    v.richNumber = richNumber_->value();
    v.pageNumber = pageNumber_->value();
    v.top = top_->value();
    v.left = left_->value();
    v.width = width_->value();
    v.height = height_->value();
    v.mask = mask_->text();
    for (int i = 0; i < 3; ++i)
        if (outChoice_[i]->isChecked())
            v.out = OutChoice(i);
    v.book = spr_->currentData().toString();
    v.hint = hint_->text();
    v.dropDownCount = count_->value();
    v.readOnly = readOnly_->isChecked();
    v.kladrOn = kladrOn_->isChecked();
    v.kladr = kladr_->text();
    v.script = script_->code();
    v.actionReport = report_->text();
    return v;
}

// The widgets are read and applied before the window closes, and applied() is emitted last, so its
// receivers find the model already changed. The signal goes out on each "Ok", even when no value
// was edited.
void PropertiesWindow::OkClick()
{
    ApplyProperties(designer_, view());
    close();
    emit applied();
}

// Works on the model directly and leaves the other fields of the window unapplied. The stored
// colour is resolved through the palette for the dialog, and the resolved colour is kept in order
// to tell later whether the user picked another. TakesFont is asked after the dialog has returned,
// so it judges the model as it is then.
void PropertiesWindow::FontClick()
{
    const DesignModel &m = designer_.model();
    const DesignFont f = FontOf(m, view_.target);
    const QColor shown = gui::StoredColor(f.color).color(palette());
    gui::FontChoice choice;
    choice.family = f.name;
    choice.size = f.size;
    choice.color = shown;
    choice.bold = f.bold;
    choice.italic = f.italic;
    choice.underline = f.underline;
    if (!chooseFont(choice) || !TakesFont(m, view_.target))
        return;
    // Copied from the present font, so that the colour keeps its stored number unless it is
    // replaced below.
    DesignFont chosen = f;
    chosen.name = choice.family;
    chosen.size = choice.size;
    // A colour left as it was keeps its stored number (a system colour stays one).
    if (choice.color != shown)
        chosen.color = gui::StoredColor::fromColor(choice.color).stored();
    chosen.bold = choice.bold;
    chosen.italic = choice.italic;
    chosen.underline = choice.underline;
    SetFont(designer_.model(), view_.target, chosen);
    emit applied();
}

// Choosing the colour already shown counts as no change: nothing is written and applied() isn't
// emitted. Otherwise a stored system colour would be replaced by the fixed colour it happens to
// look like now.
void PropertiesWindow::BackgroundClick()
{
    const DesignModel &m = designer_.model();
    const int stored = BackgroundOf(m, view_.target);
    const QColor shown = gui::StoredColor(stored).color(palette());
    QColor color = shown;
    if (!chooseColor(color) || !TakesBackground(m, view_.target) || color == shown)
        return;
    SetBackground(designer_.model(), view_.target, gui::StoredColor::fromColor(color).stored());
    emit applied();
}

// Enter walks to the next field instead of reaching QDialog, except in the script editor, where it
// isn't diverted. Other keys get QDialog's handling, so Escape closes the window without applying.
void PropertiesWindow::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focusWidget() != script_) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace lists
