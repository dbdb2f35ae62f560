/*
 * Builds a record's edit window from a stored list of elements, fills it, checks fields as they
 * are left, and saves. The constructor makes the controls, Execute loads a record and shows the
 * window, and what the user typed goes back through WindowControls to the save and the scripts.
 * The element index ties it together: plans, controls, handlers and the widgets' "element"
 * property share it. Flags steer the signals: loading_ mutes change tracking while the window
 * itself writes, closing_, returning_ and calloutOpen_ mark focus moves that are no leaving of a
 * field, and saveRound_ cancels queued checks.
 */
#include "lists/record/record_window.h"

#include "lists/record/align_layout.h"
#include "lists/record/lookup_box.h"
#include "lists/record/parm_months.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "common/numbers.h"
#include "common/paths.h"
#include "common/text_routines.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "data/record_services.h"
#include "gui/button_edit.h"
#include "gui/date_edit.h"
#include "gui/editors/rich_text_editor.h"
#include "gui/masked_edit.h"
#include "gui/numeric_edit.h"
#include "gui/record_caller.h"
#include "gui/save_prompt.h"
#include "gui/services.h"
#include "gui/stored_look.h"
#include "gui/window_host.h"
#include "richtext/document.h"
#include "richtext/rvf_format.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lists {
namespace {

// The stored width of a window is its outer width; its borders took this much of it.
constexpr int kFrameWidth = 8;

// A stored coordinate may be negative, left of or above its container, so the bound is applied on
// both sides.
int placeOf(int v)
{
    return std::clamp(v, -kLargestPlace, kLargestPlace);
}

// A size has no negative side: a stored -5 becomes 0.
int sizeOf(int v)
{
    return std::clamp(v, 0, kLargestPlace);
}

// Look-up boxes, frames, pages and rich-text areas are not listed. applyLook returns early for
// them, so stored colours do not reach them either.
bool takesFont(RecordControl c)
{
    switch (c) {
    case RecordControl::Panel:
    case RecordControl::Label:
    case RecordControl::NumericEdit:
    case RecordControl::MaskEdit:
    case RecordControl::DateEdit:
    case RecordControl::ButtonEdit:
    case RecordControl::CheckBox:
    case RecordControl::Button:
        return true;
    default:
        return false;
    }
}

// The organisation parameters differ from other kinds in several places: month buttons, a menu on
// the save button, and no list that is told of the saved row.
bool isParameters(const QString &kind)
{
    return kind.compare(QLatin1String("PRM"), Qt::CaseInsensitive) == 0;
}

// Decides which palette role takes a stored background: these edits paint theirs with Base, the
// other controls with Window.
bool isEditControl(RecordControl c)
{
    return c == RecordControl::NumericEdit || c == RecordControl::MaskEdit ||
           c == RecordControl::DateEdit || c == RecordControl::ButtonEdit;
}

// The aligned layout of a container, made when its first aligned control arrives.
AlignLayout *alignLayoutOf(QWidget *container)
{
    if (auto *layout = dynamic_cast<AlignLayout *>(container->layout()))
        return layout;
    auto *layout = new AlignLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

// What the window's controls hold, for the save and the scripts.
class RecordWindow::WindowControls : public RecordControls
{
public:
    explicit WindowControls(RecordWindow &window) : w_(window) {}

    std::optional<ControlValue> value(int element) const override
    {
        QWidget *c = w_.control(element);
        // An element without a control answers nothing; the scripts then leave its variable alone.
        if (!c)
            return std::nullopt;
        ControlValue v;
        v.control = w_.form_->plans()[size_t(element)].control;
        // Tested apart from the chain below, so that a numeric edit which is also a QLineEdit
        // gives both its number and its text.
        if (auto *numeric = qobject_cast<gui::NumericEdit *>(c))
            v.number = numeric->value();
        if (auto *edit = qobject_cast<QLineEdit *>(c))
            v.text = edit->text();
        else if (auto *check = qobject_cast<QCheckBox *>(c))
            v.checked = check->isChecked();
        else if (auto *box = qobject_cast<LookupBox *>(c))
            v.key = box->keyValue();
        return v;
    }
    void focus(int element) override
    {
        if (QWidget *c = w_.control(element)) {
            // A control on another page is shown first.
            for (int p = 0; p < w_.pages_->count(); ++p)
                if (w_.pages_->widget(p)->isAncestorOf(c))
                    w_.pages_->setCurrentIndex(p);
            c->setFocus(Qt::OtherFocusReason);
        }
    }

private:
    RecordWindow &w_;
};

// The host must have a data module before this runs, because books_ and form_ are both bound to
// it; OpenRecordWindow checks for one.
RecordWindow::RecordWindow(gui::WindowHost &host, QWidget *parent)
    : gui::ChildWindow(QStringLiteral("FormEdit"), parent), host_(host), books_(*host.dataModule())
{
    Q_ASSERT(host.dataModule());
    setWindowTitle(QStringLiteral(" "));
    // The kind is no argument here: the opener has put it into the data module beforehand. The
    // form must exist before build(), which reads its elements and plans.
    form_ = std::make_unique<RecordForm>(*host.dataModule(), host.userInfo());
    if (form_->kind().compare(QLatin1String("PRM"), Qt::CaseInsensitive) == 0)
        setHelpTopic(QStringLiteral("zarparm.htm"));
    build();
}

// Defaulted here because WindowControls, which the window owns, is a complete type only in this
// source.
RecordWindow::~RecordWindow() = default;

QSize RecordWindow::sizeHint() const
{
    return clientSize_;
}

// Makes the controls in element order, which is also the tab order. A page or panel has to come
// before the elements standing on it: container() finds just the controls already stored, and an
// element placed too early would stay hidden.
void RecordWindow::build()
{
    setFont(gui::StoredFont(QString(), fontSize_));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    mainPanel_ = new QWidget(this);
    mainPanel_->setObjectName(QString::fromLatin1(kMainPanelName));
    outer->addWidget(mainPanel_);
    pages_ = new QTabWidget(mainPanel_);
    pages_->setObjectName(QStringLiteral("RzPageControl1"));
    alignLayoutOf(mainPanel_)->addWidget(pages_);
    buttonPanel_ = new QWidget(mainPanel_);
    buttonPanel_->setObjectName(QStringLiteral("PanelButton"));
    buttonPanel_->hide();

    const std::vector<TObjInfo> &elements = form_->elements();
    // Both lists get their full length first, so an index stays valid for elements that build no
    // control.
    controls_.resize(elements.size());
    handlers_.resize(elements.size());
    QWidget *previous = nullptr;
    for (size_t i = 0; i < elements.size(); ++i) {
        const RecordControl c = form_->plans()[i].control;
        // The window's own description builds no control. Elements after it take its font size as
        // their fallback in applyLook.
        if (c == RecordControl::Form) {
            applyForm(elements[i]);
            continue;
        }
        QWidget *w = createControl(i);
        if (!w)
            continue;
        controls_[i] = w;
        w->setObjectName(elements[i].Name);
        // The index travels with the widget. Event code reads it back and compares the result with
        // control(index), so that a widget from elsewhere is not taken for an element.
        w->setProperty("element", int(i));
        // A page was placed by addTab and has neither a stored look nor a field handler.
        if (c != RecordControl::Page) {
            place(w, i);
            applyLook(w, i);
            bindHandlers(i, w);
            watchTyping(i, w);
        }
        // Controls that Tab cannot reach, such as labels and the click-only text areas, stay out
        // of the chain, and previous keeps pointing at the last one that is in it.
        if (w->focusPolicy() & Qt::TabFocus) {
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
    }
    // Done after the loop, because a Form element at any position in the list may have changed the
    // size.
    resize(clientSize_);
    areas_ = std::make_unique<RichAreas>(*host_.dataModule(), *form_);
    buildAreaMenu();
    if (isParameters(form_->kind()))
        buildMonthPanel();
    windowControls_ = std::make_unique<WindowControls>(*this);
    scripts_ = std::make_unique<RecordScripts>(*host_.dataModule(), host_.services(), *form_);
    updateAddressButtons();
    // An entry that is offered or withdrawn while the window is open switches the address buttons
    // at once.
    connect(&host_.services(), &gui::Services::changed, this, &RecordWindow::updateAddressButtons);
}

// A stored value below 1 counts as not given and leaves the default in place.
void RecordWindow::applyForm(const TObjInfo &e)
{
    if (e.Size >= 1) {
        fontSize_ = std::min(e.Size, kLargestFontSize);
        setFont(gui::StoredFont(QString(), fontSize_));
    }
    if (e.Height >= 1)
        clientSize_.setHeight(std::clamp(e.Height, 1, kLargestPlace));
    // A stored width of 808 gives a client width of 800; one of 8 or less ends at the lower bound,
    // 1. The height above is taken without a border.
    if (e.Width >= 1)
        clientSize_.setWidth(std::clamp(e.Width - kFrameWidth, 1, kLargestPlace));
}

// Makes the bare widget with the settings of its kind; place, font, colours and handlers follow in
// build(). Null means the kind has no control, and the element's slot stays empty.
QWidget *RecordWindow::createControl(size_t i)
{
    const TObjInfo &e = form_->elements()[i];
    const ElementPlan &p = form_->plans()[i];
    const bool enabled = !e.ReadOnly;
    switch (p.control) {
    case RecordControl::Page: {
        auto *page = new QWidget(pages_);
        pages_->addTab(page, e.Caption);
        return page;
    }
    case RecordControl::Panel:
        return new QGroupBox(e.Caption, this);
    case RecordControl::Label: {
        // Line breaks are kept as '\' in the description.
        QString text = common::BackslashToLineBreak(e.Caption);
        // The conversion leaves carriage returns, while a QLabel breaks its lines at '\n'.
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return new QLabel(text, this);
    }
    case RecordControl::Bevel: {
        auto *frame = new QFrame(this);
        frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
        // The frame may lie across other controls; with this attribute the mouse passes through it
        // to them.
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        return frame;
    }
    case RecordControl::RichText:
        return createArea(i);
    case RecordControl::Button: {
        auto *button = new QPushButton(e.Caption, this);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] { buttonClicked(i); });
        // Just this one button gets the right-click menu with the plain save.
        if (isParameters(form_->kind()) &&
            e.Name.compare(QLatin1String("BITBTN1"), Qt::CaseInsensitive) == 0)
            buildSaveMenu(button);
        return button;
    }
    case RecordControl::DateEdit: {
        auto *edit = new gui::DateEdit(this);
        edit->setEnabled(enabled);
        return edit;
    }
    case RecordControl::NumericEdit: {
        auto *edit = new gui::NumericEdit(this);
        edit->setDecimals(p.decimals);
        // A length of 0 would leave the edit unable to take a single character.
        edit->setMaxLength(std::max(p.length, 1));
        edit->setEnabled(enabled);
        return edit;
    }
    case RecordControl::MaskEdit: {
        auto *edit = new gui::MaskedEdit(this);
        // An input mask fixes the length by itself; the plain limit is the fallback when the plan
        // has no usable mask.
        if (p.mask.ok)
            edit->setInputMask(p.mask.inputMask);
        else
            edit->setMaxLength(std::max(p.length, 1));
        edit->setEnabled(enabled);
        return edit;
    }
    case RecordControl::ButtonEdit: {
        auto *edit = new gui::ButtonEdit(this);
        // Read-only instead of disabled: typing is blocked while the button still works. The other
        // palette colour shows the difference.
        if (e.ReadOnly) {
            edit->setReadOnly(true);
            QPalette pal = edit->palette();
            pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
            edit->setPalette(pal);
        }
        // Digits only. The "*" in the pattern also accepts an empty text, so the number can be
        // cleared.
        if (e.Name == QLatin1String("TN")) {
            edit->setMaxLength(host_.dataModule()->TnLength);
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]*")), edit));
        }
        return edit;
    }
    case RecordControl::LookupBox: {
        auto *box = new LookupBox(this);
        // No stored count gives 20 rows; a stored 500 is cut to 100.
        box->setMaxVisibleItems(e.DropDownCount > 0 ? std::min(e.DropDownCount, 100) : 20);
        if (e.DropDownWidth > 0) {
            // The list may be wider than its box but not wider than the screen: a stored 3000 on a
            // screen 1920 wide asks for 1920 at most.
            const int screenWidth =
                box->screen() ? box->screen()->availableGeometry().width() : kLargestPlace;
            box->view()->setMinimumWidth(std::min({e.DropDownWidth, screenWidth, kLargestPlace}));
        }
        box->book().setCodeShown(e.VisibleCod);
        box->setEnabled(enabled);
        return box;
    }
    case RecordControl::CheckBox: {
        auto *box = new QCheckBox(e.Caption, this);
        box->setEnabled(enabled);
        return box;
    }
    // Named one by one instead of by a default, so a compiler can warn when a new control kind is
    // not handled here.
    case RecordControl::None:
    case RecordControl::Form:
        break;
    }
    return nullptr;
}

// The plan holds either the main panel's mark or an element index. An index whose control was not
// made, or is not made yet, gives null, and place() then hides the control.
QWidget *RecordWindow::container(size_t i) const
{
    const int c = form_->plans()[i].container;
    if (c == kMainPanel)
        return mainPanel_;
    if (c >= 0 && size_t(c) < controls_.size())
        return controls_[size_t(c)];
    return nullptr;
}

void RecordWindow::place(QWidget *control, size_t i)
{
    const TObjInfo &e = form_->elements()[i];
    const RecordControl c = form_->plans()[i].control;
    QWidget *parent = container(i);
    if (!parent) {
        // A container that names nothing: the control exists but is not shown.
        control->hide();
        // The window stays its parent and control() still finds it, so the hidden control is
        // loaded, and read by the save, like the others.
        return;
    }
    control->setParent(parent);
    // An Align stored for another kind is ignored and its stored rectangle is used.
    const bool alignable =
        c == RecordControl::Panel || c == RecordControl::Bevel || c == RecordControl::RichText;
    // An aligned control gives up Left and Top; its stored width and height go to the layout as
    // sizes.
    if (alignable && AlignLayout::isAligned(e.Align))
        alignLayoutOf(parent)->addAligned(control, e.Align, {sizeOf(e.Width), sizeOf(e.Height)});
    else
        control->setGeometry(placeOf(e.Left), placeOf(e.Top), sizeOf(e.Width), sizeOf(e.Height));
    if (!e.Hint.isEmpty())
        control->setToolTip(e.Hint);
    // Labels and frames are drawn under the controls, as they always were.
    if (c == RecordControl::Label || c == RecordControl::Bevel)
        control->lower();
    else if (c == RecordControl::Button)
        control->raise();
    // setParent hides a widget, so without this call the control would stay invisible on its new
    // parent.
    control->show();
}

void RecordWindow::applyLook(QWidget *control, size_t i)
{
    const TObjInfo &e = form_->elements()[i];
    const RecordControl c = form_->plans()[i].control;
    if (!takesFont(c))
        return;
    // The element's own size wins from 1 up: Size 0 in a window of font size 10 gives 10.
    control->setFont(
        gui::StoredFont(e.Font, e.Size >= 1 ? e.Size : fontSize_, e.Bold, e.Italic, e.Underline));
    QPalette pal = control->palette();
    // A stored 0 means no colour was chosen, and the palette keeps its own.
    if (e.ColorText != 0) {
        // Three roles are set because labels, edits and buttons each read a different one for
        // their text.
        const QColor text = gui::StoredColor(e.ColorText).color(pal);
        for (QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            pal.setColor(role, text);
    }
    if (e.Color != 0 && c != RecordControl::Button) {
        const QColor back = gui::StoredColor(e.Color).color(pal);
        // An edit fills its own Base. A label or panel paints nothing behind itself, so it needs
        // the automatic fill for the colour to be seen.
        pal.setColor(isEditControl(c) ? QPalette::Base : QPalette::Window, back);
        control->setAutoFillBackground(!isEditControl(c));
    }
    control->setPalette(pal);
}

// Null for an index out of range, -1 included, and for an element without a control, so callers
// may pass a failed search straight in.
QWidget *RecordWindow::control(int element) const
{
    return element >= 0 && size_t(element) < controls_.size() ? controls_[size_t(element)].data()
                                                              : nullptr;
}

QWidget *RecordWindow::control(const QString &name) const
{
    return control(form_->builtElement(name));
}

// Used for a loaded record and for the values an order's employee brings. The static casts rely on
// the plan's kind being the one createControl made the widget from.
void RecordWindow::applyValue(size_t i, const ElementValue &v)
{
    QWidget *w = control(int(i));
    if (!w)
        return;
    switch (form_->plans()[i].control) {
    case RecordControl::ButtonEdit: {
        auto *edit = static_cast<gui::ButtonEdit *>(w);
        edit->setText(v.text);
        // These flags work one way: they can open the edit or take its button away, while false
        // leaves the edit as it was built or as an earlier load set it.
        if (v.editable)
            edit->setReadOnly(false);
        if (v.hideButton)
            edit->setButtonVisible(false);
        break;
    }
    case RecordControl::LookupBox:
        // A numeric code goes in as a number and a text code as a string, in line with listBook,
        // which asks for the rows by the field's type.
        static_cast<LookupBox *>(w)->setKeyValue(v.hasNumber ? QVariant(qint64(v.number))
                                                             : QVariant(v.text));
        break;
    case RecordControl::NumericEdit: {
        auto *edit = static_cast<gui::NumericEdit *>(w);
        // Empty text clears the edit instead of showing 0; other text is converted to a number.
        if (v.hasNumber)
            edit->setValue(v.number);
        else if (v.text.isEmpty())
            edit->clear();
        else
            edit->setValue(common::TextToNumber(v.text));
        break;
    }
    case RecordControl::MaskEdit:
    case RecordControl::DateEdit:
        static_cast<QLineEdit *>(w)->setText(v.text);
        break;
    case RecordControl::CheckBox:
        static_cast<QCheckBox *>(w)->setChecked(v.checked);
        break;
    default:
        break;
    }
    // An unset value leaves the control as it is; it does not mean disabled.
    if (v.enabled)
        w->setEnabled(*v.enabled);
}

// Fills the controls with loading_ up, so that the signals this sets off neither mark the record
// as changed nor start a field's change action. Gives back the control to focus, or null, and
// leaves the focusing to the caller, because Execute has to show the window first.
QWidget *RecordWindow::applyLoad(const RecordLoad &load)
{
    loading_ = true;
    for (size_t i = 0; i < load.values.size(); ++i) {
        // The rows come before the key, so the box can show the key's row at once. A load lists by
        // code; opening the list sorts it by name.
        if (form_->plans()[i].control == RecordControl::LookupBox)
            listBook(i, RecordBooks::Order::ByCode);
        applyValue(i, load.values[i]);
    }
    loadAreas();
    loading_ = false;
    // What is on the screen now equals the stored record, so closing has nothing to ask about.
    changed_ = false;
    // A page number out of range keeps the page that is open.
    if (load.page >= 0 && load.page < pages_->count())
        pages_->setCurrentIndex(load.page);
    if (load.caption)
        setWindowTitle(*load.caption);
    return control(load.focus);
}

void RecordWindow::Execute(const RecordArgs &args)
{
    // The month goes first: showMonth hands it to the data module, and the load below comes after
    // that.
    if (isParameters(form_->kind()))
        showMonth({});
    QWidget *focus = applyLoad(form_->load(args));
    showInHost(host_);
    // Placed again, since showing the window in the host may change the size its corner is worked
    // out from.
    placeMonthPanel();
    // The scripts are compiled once the controls are on the screen, so that a compile error
    // points at its button.
    if (!scriptsBuilt_) {
        // Once per window: a second Build would add the variables again and repeat its compile
        // errors.
        scriptsBuilt_ = true;
        scripts_->Build([this](int element) -> QObject * { return control(element); });
    }
    scripts_->SetMode(args.mode == QLatin1Char('n'));
    // Focus goes to a shown control only.
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

// Loads again with the form's present arguments, for another month and on the given page; the
// window is neither shown anew nor are its scripts compiled again.
void RecordWindow::LoadRecord(const QString &month, int page)
{
    if (isParameters(form_->kind()))
        showMonth(month);
    if (QWidget *focus = applyLoad(form_->load(form_->args(), month, page)))
        focus->setFocus(Qt::OtherFocusReason);
}

// BITBTN1 saves and closes, BITBTN2 runs its script and closes, and other buttons run their script
// and leave the window open.
void RecordWindow::buttonClicked(size_t i)
{
    QWidget *sender = control(int(i));
    const QString name = form_->elements()[i].Name.toUpper();
    if (name == QLatin1String("BITBTN1"))
        BitBtn1Click(sender);
    else if (name == QLatin1String("BITBTN2"))
        BitBtn2Click(sender);
    else
        BitBtn3Click(sender);
}

RecordControls &RecordWindow::controls()
{
    return *windowControls_;
}

int RecordWindow::elementOf(QWidget *sender) const
{
    if (!sender)
        return -1; // the element named BITBTN1
    // A widget without the property reads as 0; the comparison keeps it from passing for element
    // 0.
    const int i = sender->property("element").toInt();
    return control(i) == sender ? i : -1;
}

bool RecordWindow::runButton(QWidget *sender)
{
    return scripts_->Click(elementOf(sender), sender, *windowControls_);
}

// The full save: field checks, write, notice to the opener, then the button's script and document.
// The answer says whether the window may close. It is false also when the row was written but a
// text beside it or the script failed.
bool RecordWindow::saveRecord(QWidget *sender)
{
    if (!fieldsPass())
        return false;
    FormSaveTable table(*form_);
    RecordSave save(*host_.dataModule(), *form_, *windowControls_, table);
    // Has to come before Full, which stores the texts right after its post.
    storeAreas(save);
    const SaveOutcome outcome = save.Full(sender);
    // Nothing was written. A failed outcome with a record number means that the row stands in the
    // table, so the steps below still have to note it.
    if (outcome != SaveOutcome::Saved && save.savedRecNo() == 0)
        return false;
    // Only the list that opened the window follows the saved row (organisation parameters
    // belong to no list).
    if (auto *caller = dynamic_cast<gui::RecordCaller *>(caller_.data());
        caller && !isParameters(form_->kind()))
        caller->RecordSaved(save.savedRecNo());
    if (outcome != SaveOutcome::Saved) {
        // The row is written, a text beside it is not: the window stays with what was typed.
        afterWrite(save);
        return false;
    }
    // Runs before afterWrite, so that the script of a new record still sees "НоваяЗапись" as true.
    const bool ran = runButton(sender);
    afterWrite(save);
    // Cleared even if the script failed: the row is written, and closing need not ask about it.
    changed_ = false;
    return ran;
}

// Called whenever a row was posted, also after a save that failed later. Without it, a second save
// of a new record would append the row again.
void RecordWindow::afterWrite(const RecordSave &save)
{
    // The row is written: saving again (after a failing script or text) rewrites it.
    form_->markSaved(save.savedRecNo());
    scripts_->SetMode(false);
}

void RecordWindow::BitBtn1Click(QWidget *sender)
{
    if (!saveRecord(sender))
        return;
    // closeEvent takes this as leave to close without the save question, whatever changed_ says by
    // then.
    saveClosing_ = true;
    close();
}

// Does not set saveClosing_, so closing still asks about unsaved changes. A failed script keeps
// the window open.
void RecordWindow::BitBtn2Click(QWidget *sender)
{
    if (runButton(sender))
        close();
}

void RecordWindow::BitBtn3Click(QWidget *sender)
{
    runButton(sender);
}

// Goes without fieldsPass, the button's script and the notice to the opener. It serves the save
// menu and the change of month.
bool RecordWindow::PlainSave()
{
    FormSaveTable table(*form_);
    RecordSave save(*host_.dataModule(), *form_, *windowControls_, table);
    storeAreas(save);
    const SaveOutcome outcome = save.Plain(nullptr);
    // Tested apart from the outcome, because the row may be written although a text beside it was
    // not.
    if (save.savedRecNo() > 0)
        afterWrite(save);
    if (outcome != SaveOutcome::Saved)
        return false;
    changed_ = false;
    return true;
}

// The null sender stands for the button BITBTN1, so the key runs that button's script too. The
// answer is true even when the save was refused.
bool RecordWindow::saveKeyPressed()
{
    BitBtn1Click(nullptr);
    return true;
}

// Raises closing_ here already, ahead of the Close event; event() lowers it again if the close is
// called off.
bool RecordWindow::escapeCloses(QWidget *) const
{
    // Esc discards what was typed: the field being left is not checked.
    const_cast<RecordWindow *>(this)->closing_ = true;
    return true;
}

// Inside a text area Enter has to start a new paragraph, so it must not move the focus there.
bool RecordWindow::enterMovesFocus(QWidget *focused) const
{
    return !richFocus_ && gui::ChildWindow::enterMovesFocus(focused);
}

void RecordWindow::resizeEvent(QResizeEvent *event)
{
    gui::ChildWindow::resizeEvent(event);
    // The panel stands in no layout, so nothing else would bring it back to its corner.
    placeMonthPanel();
}

bool RecordWindow::event(QEvent *event)
{
    // Raised before the base class handles the event, because the focus changes that come with
    // closing happen during that handling.
    if (event->type() == QEvent::Close)
        closing_ = true;
    const bool handled = gui::ChildWindow::event(event);
    // A close the user called off leaves the fields checked again.
    if (event->type() == QEvent::Close && !event->isAccepted())
        closing_ = false;
    return handled;
}

void RecordWindow::closeEvent(QCloseEvent *event)
{
    // The save's checks and its refusals are those of "Записать".
    if (changed_ && !saveClosing_ &&
        !gui::MayCloseAfterAskingToSave(host_.messenger(), this, [this] {
            // event() has raised this flag. For the save the window counts as open again, so that
            // a refused field can get the focus back.
            closing_ = false;
            return saveRecord(nullptr);
        })) {
        event->ignore();
        return;
    }
    event->accept();
    gui::ChildWindow::closeEvent(event);
}

// ---- rich-text areas ----

QWidget *RecordWindow::createArea(size_t i)
{
    const TObjInfo &e = form_->elements()[i];
    auto *area = new gui::RichTextEditor(this);
    area->setProperty("tag", e.Number);
    area->setReadOnly(e.ReadOnly);
    // No tab stop: Tab passes the areas by, a click enters them.
    area->setFocusPolicy(Qt::ClickFocus);
    if (auto *view = area->findChild<QTextEdit *>()) {
        view->setFocusPolicy(Qt::ClickFocus);
        // Keys and focus changes arrive at the view, mouse and context-menu events at its
        // viewport, so both need the filter.
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }
    connect(area, &gui::RichTextEditor::changed, this, [this] {
        if (!loading_)
            changed_ = true;
    });
    return area;
}

// One menu serves the text areas together: a command goes to currentArea_, which areaEvent sets
// before the menu opens. The object names matter, since updateAreaMenu finds the entries by them.
void RecordWindow::buildAreaMenu()
{
    areaMenu_ = new QMenu(this);
    areaMenu_->setObjectName(QStringLiteral("ContexMenu"));
    const auto item = [this](const char *name, const QString &text, const QKeySequence &keys,
                             void (gui::RichTextEditor::*command)()) {
        QAction *a = areaMenu_->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, [this, command] {
            if (currentArea_)
                (currentArea_.data()->*command)();
        });
    };
    QAction *open = areaMenu_->addAction(QStringLiteral("Открыть в редакторе"));
    open->setObjectName(QStringLiteral("ItemOpenEdit"));
    connect(open, &QAction::triggered, this, [this] { openAreaInEditor(currentArea_); });
    areaMenu_->addSeparator();
    item("ItemCut", QStringLiteral("Вырезать"), QKeySequence(Qt::CTRL | Qt::Key_X),
         &gui::RichTextEditor::cut);
    item("ItemCopy", QStringLiteral("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C),
         &gui::RichTextEditor::copy);
    item("ItemPaste", QStringLiteral("Вставить"), QKeySequence(Qt::CTRL | Qt::Key_V),
         &gui::RichTextEditor::paste);
    item("ItemDelete", QStringLiteral("Удалить"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
         &gui::RichTextEditor::deleteSelection);
}

// Called right before the menu opens, so the entries fit the area's selection and the clipboard of
// that moment.
void RecordWindow::updateAreaMenu()
{
    gui::RichTextEditor *area = currentArea_;
    const bool selected = area && area->hasSelection();
    const bool writable = area && !area->isReadOnly();
    const auto enable = [this](const char *name, bool on) {
        if (auto *a = areaMenu_->findChild<QAction *>(QString::fromLatin1(name)))
            a->setEnabled(on);
    };
    // A read-only area may be opened as well; openAreaInEditor then asks for a read-only window.
    enable("ItemOpenEdit",
           area && host_.services().available(gui::Services::Entry::OpenDocumentWindow));
    enable("ItemCopy", selected);
    // What a read-only area holds can be copied, never cut or deleted.
    enable("ItemCut", selected && writable);
    enable("ItemDelete", selected && writable);
    enable("ItemPaste", area && area->canPaste());
}

// Climbs from the inner view or viewport to the editor around it, and accepts the editor only when
// it is this window's control for its index. Null for other widgets.
gui::RichTextEditor *RecordWindow::areaOf(QObject *watched) const
{
    for (auto *w = qobject_cast<QWidget *>(watched); w && w != this; w = w->parentWidget())
        if (auto *area = qobject_cast<gui::RichTextEditor *>(w))
            return control(area->property("element").toInt()) == area ? area : nullptr;
    return nullptr;
}

// Answers true when the event is used up and must not reach the view.
bool RecordWindow::areaEvent(gui::RichTextEditor *area, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        richFocus_ = true;
        currentArea_ = area;
        return false;
    // currentArea_ is kept: the menu takes the focus away, and its commands still need to know
    // their area.
    case QEvent::FocusOut:
        richFocus_ = false;
        return false;
    case QEvent::MouseButtonDblClick:
        currentArea_ = area;
        openAreaInEditor(area);
        return true;
    case QEvent::ContextMenu:
        currentArea_ = area;
        updateAreaMenu();
        areaMenu_->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Used up even with nothing selected or in a read-only area; otherwise the view would
        // apply its own Ctrl+Delete, which deletes to the end of the word.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            if (area->hasSelection() && !area->isReadOnly())
                area->deleteSelection();
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

void RecordWindow::loadAreas()
{
    std::vector<AreaText> texts = areas_->load();
    for (size_t a = 0; a < texts.size(); ++a) {
        // The two lists run in parallel: text a belongs to the element at position a.
        const int element = areas_->elements()[a];
        auto *area = qobject_cast<gui::RichTextEditor *>(control(element));
        if (!area)
            continue;
        AreaText &text = texts[a];
        // The record shown before may have left the area read-only, and the new text has to go in
        // first.
        area->setReadOnly(false);
        if (text.document)
            area->setDocument(std::move(text.document));
        else
            area->clear();
        if (text.state == AreaText::State::Unreadable)
            area->insertText(RichAreas::unreadableText());
        // The lock depends on the record as well as on the element, so it is worked out anew at
        // each load.
        area->setReadOnly(form_->elements()[size_t(element)].ReadOnly ||
                          text.state == AreaText::State::Unreadable ||
                          text.state == AreaText::State::NoKey);
        // Comes last, after the notice for an unreadable text, so that isModified() tells
        // storeAreas what happened since the load.
        area->setModified(false);
    }
}

// Just registers the work; it runs once the row is posted and its number known. The function holds
// this window's pointer, which is sound because the save object is a local of the calling method.
void RecordWindow::storeAreas(RecordSave &save)
{
    if (areas_->elements().empty())
        return;
    save.setAfterPost([this](int recNo) {
        areas_->store(recNo, [this](int element) -> std::optional<QByteArray> {
            auto *area = qobject_cast<gui::RichTextEditor *>(control(element));
            // An area left empty needs no INFO row: saving every employee would otherwise add
            // an empty row for each of them.
            if (!area || (!area->isModified() && area->document().isEmpty()))
                return std::nullopt;
            // An area the user has emptied also gets here: it is modified, so its empty text is
            // handed over for storing.
            return richtext::writeRvf(area->document());
        });
    });
}

// Passes the text through a temporary file: the area is saved there, the document window loads it,
// and the file is removed when that window is destroyed. False means that no document window was
// opened.
bool RecordWindow::openAreaInEditor(gui::RichTextEditor *area)
{
    data::TDMform *dm = host_.dataModule();
    if (!area || !dm)
        return false;
    const int element = area->property("element").toInt();
    // An element named NOTE with file number 7 gives "txt\NOTE7.rvf" under the base folder.
    const QString file = QStringLiteral("txt\\") + form_->elements()[size_t(element)].Name +
                         QString::number(dm->TempFileNumber) + QStringLiteral(".rvf");
    const QString path = common::PathUnder(dm->BaseFolder(), file);
    QString error;
    // The work folder is made at start-up; a base copied without it gets it here.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!area->saveFile(path, &error)) {
        host_.messenger().ErrorBox(this, error);
        return false;
    }
    // A read-only area is shown, never written back.
    const bool readOnly = area->isReadOnly();
    gui::DocumentWindowRequest r;
    r.callerName = objectName();
    r.callerEditor = readOnly ? nullptr : area;
    r.caption = areas_->areaName(element);
    r.loadFile = file;
    r.saveFile = readOnly ? QString() : file;
    r.readOnly = readOnly;
    // Compared with the area's text at the end, so that a text merely looked at does not count as
    // a change by this path.
    const QByteArray before = richtext::writeRvf(area->document());
    // The service answers with a status and no window. The new one is recognised as the last child
    // window, provided it was not in this list before.
    const QList<gui::ChildWindow *> windowsBefore = host_.childWindows();
    if (host_.services().OpenDocumentWindow(r) != gui::ServiceAnswer::Done) {
        QFile::remove(path);
        return false;
    }
    // The document window gives the edited text back into the area when it closes; the file
    // goes with that window.
    const QList<gui::ChildWindow *> open = host_.childWindows();
    gui::ChildWindow *document =
        !open.isEmpty() && !windowsBefore.contains(open.last()) ? open.last() : nullptr;
    // No window whose end could be waited for, so the file goes now.
    if (!document) {
        QFile::remove(path);
        return true;
    }
    // Connected without a receiver, so the file is removed even when this window was closed first.
    // The guarded pointers then keep the function away from the window and the area.
    connect(document, &QObject::destroyed,
            [path, before, self = QPointer<RecordWindow>(this), guarded = QPointer(area)] {
                QFile::remove(path);
                if (self && guarded && richtext::writeRvf(guarded->document()) != before)
                    self->changed_ = true;
            });
    return true;
}

// ---- organisation parameters by month ----

void RecordWindow::buildMonthPanel()
{
    monthMenu_ = new QMenu(this);
    monthMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    // Entry k counts back from the pay month: k = 1 is the pay month itself, k = 12 the month
    // eleven before it. The captions are still empty here and come from showMonth.
    for (int k = 1; k <= 12; ++k) {
        QAction *a = monthMenu_->addAction(QString());
        a->setObjectName(QStringLiteral("MenuItem%1").arg(k));
        connect(a, &QAction::triggered, this, [this, k] { changeMonth(1 - k, true); });
    }
    auto *row = new QHBoxLayout(buttonPanel_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    const auto button = [this, row](const char *name, const QString &hint) {
        auto *b = new QToolButton(buttonPanel_);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setAutoRaise(false);
        row->addWidget(b);
        return b;
    };
    monthBack_ = button("BitBtnMinus", QStringLiteral("Месяц назад"));
    monthBack_->setArrowType(Qt::LeftArrow);
    connect(monthBack_, &QToolButton::clicked, this, [this] { changeMonth(-1, false); });
    QToolButton *now = button("BitBtnNow", QStringLiteral("Выбор месяца"));
    now->setText(QStringLiteral("Месяц"));
    now->setMenu(monthMenu_);
    now->setPopupMode(QToolButton::InstantPopup);
    // Room for the menu's arrow beside the text.
    now->setMinimumWidth(now->sizeHint().width() + 12);
    monthForward_ = button("BitBtnPlus", QStringLiteral("Месяц вперед"));
    monthForward_->setArrowType(Qt::RightArrow);
    connect(monthForward_, &QToolButton::clicked, this, [this] { changeMonth(1, false); });
    // With no layout to do it, the panel takes its size from its buttons here and its place from
    // placeMonthPanel.
    buttonPanel_->adjustSize();
    buttonPanel_->show();
    buttonPanel_->raise();
    placeMonthPanel();
}

// The menu opens on a right click; the left click keeps the full save. Both entries use the plain
// one.
void RecordWindow::buildSaveMenu(QPushButton *button)
{
    saveMenu_ = new QMenu(this);
    saveMenu_->setObjectName(QStringLiteral("PopupMenuOk"));
    QAction *save = saveMenu_->addAction(QStringLiteral("Записать"));
    save->setObjectName(QStringLiteral("ItemSave2"));
    connect(save, &QAction::triggered, this, [this] { PlainSave(); });
    QAction *saveClose = saveMenu_->addAction(QStringLiteral("Записать и закрыть окно"));
    saveClose->setObjectName(QStringLiteral("ItemSave1"));
    connect(saveClose, &QAction::triggered, this, [this] {
        // A successful plain save clears changed_, so this close asks nothing.
        if (PlainSave())
            close();
    });
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(button, &QWidget::customContextMenuRequested, this,
            [this, button](const QPoint &at) { saveMenu_->popup(button->mapToGlobal(at)); });
}

void RecordWindow::placeMonthPanel()
{
    // The menu exists for the organisation parameters alone and so tells whether there is a panel
    // to place.
    if (!monthMenu_)
        return;
    // Keeps 20 pixels from the right edge and 10 from the bottom: a panel 120 wide in a window 800
    // wide starts at x = 660.
    buttonPanel_->move(width() - buttonPanel_->width() - 20,
                       height() - buttonPanel_->height() - 10);
    buttonPanel_->raise();
}

// An empty month stands for the current pay month. Needs the controls made by buildMonthPanel, so
// callers test for the organisation parameters first.
void RecordWindow::showMonth(const QString &month)
{
    const QString payMonth = common::CurrentPayMonth();
    month_ = month.isEmpty() ? payMonth : month;
    monthForward_->setEnabled(CanGoForward(month_, payMonth));
    const QStringList captions = MonthMenuCaptions(payMonth);
    const QList<QAction *> items = monthMenu_->actions();
    // Bounded by both lists, so a shorter list of captions leaves the remaining entries as they
    // are.
    for (qsizetype k = 0; k < items.size() && k < captions.size(); ++k)
        items[k]->setText(captions[k]);
    data::SetDateOt(*host_.dataModule(), month_);
}

// The arrows count from the month shown, the menu from the pay month. With March shown and May as
// the pay month, the back arrow gives February, while the menu's second entry (d = -1) gives
// April.
bool RecordWindow::changeMonth(int d, bool fromPayMonth)
{
    if (!monthMenu_)
        return false;
    const QString month =
        common::AddMonthsToKey(fromPayMonth ? common::CurrentPayMonth() : month_, d);
    // "No" goes on, and the load below then overwrites what was typed. Cancelling, or a save that
    // fails, keeps the month shown.
    if (changed_) {
        switch (host_.messenger().ConfirmCancelBox(this, QStringLiteral("Сохранить изменения?"))) {
        case common::DialogResult::Yes:
            if (!PlainSave())
                return false;
            break;
        case common::DialogResult::No:
            break;
        default:
            return false;
        }
    }
    // Looked up before anything on the screen changes: with no row for the month, month_ and the
    // controls stay as they are.
    const int row = MonthRow(*host_.dataModule(), form_->table(), month);
    if (row <= 0)
        return false;
    // The form has to stand on the new row before LoadRecord, which loads with the form's own
    // arguments.
    form_->showRow(row);
    LoadRecord(month, pages_->currentIndex());
    return true;
}

// ---- field handlers ----

void RecordWindow::bindHandlers(size_t i, QWidget *w)
{
    const TObjInfo &e = form_->elements()[i];
    const RecordControl c = form_->plans()[i].control;
    const FieldHandlers h = HandlersOf(c, form_->kind(), e);
    handlers_[i] = h;
    // Leaving a field is noticed in eventFilter, so a field with an exit check has to be watched.
    if (h.exit != ExitCheck::None)
        w->installEventFilter(this);
    if (h.change != ChangeAction::None)
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            connect(edit, &QLineEdit::textChanged, this, [this, i] { fieldChanged(i); });
    if (auto *edit = qobject_cast<gui::ButtonEdit *>(w)) {
        if (h.button == ButtonAction::None)
            edit->setButtonVisible(false);
        connect(edit, &gui::ButtonEdit::buttonClicked, this, [this, i] { fieldButtonClicked(i); });
        if (h.button == ButtonAction::Address) {
            // The address is edited in its own window only; the button stays usable.
            edit->setReadOnly(true);
            // Kept in the element, from where fieldButtonClicked takes it as the address window's
            // caption.
            form_->elements()[i].Caption =
                data::GetCaption(*host_.dataModule(), form_->kind(), e.Name);
        }
    }
    // The book is read again when the list is opened, this time sorted by name.
    if (h.prepareBook)
        if (auto *box = qobject_cast<LookupBox *>(w))
            connect(box, &LookupBox::listing, this,
                    [this, i] { listBook(i, RecordBooks::Order::ByName); });
}

void RecordWindow::watchTyping(size_t i, QWidget *w)
{
    // Signals the user's own input only: what the window sets is no typing.
    const auto typed = [this, i] {
        // Two different notes: markTyped is about this one field, changed_ about the whole window
        // and its save question.
        form_->markTyped(int(i));
        changed_ = true;
    };
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        connect(edit, &QLineEdit::textEdited, this, typed);
    // A picker or the address window writes into a button edit: a change the user made too.
    if (auto *edit = qobject_cast<gui::ButtonEdit *>(w))
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!loading_)
                changed_ = true;
        });
    else if (auto *box = qobject_cast<QComboBox *>(w))
        connect(box, &QComboBox::activated, this, typed);
    else if (auto *check = qobject_cast<QCheckBox *>(w))
        connect(check, &QCheckBox::clicked, this, typed);
}

// Switches the button's action and not the edit, so the address stays readable when its window is
// not offered.
void RecordWindow::updateAddressButtons()
{
    const bool offered = host_.services().available(gui::Services::Entry::OpenAddressWindow);
    for (size_t i = 0; i < handlers_.size(); ++i)
        if (handlers_[i].button == ButtonAction::Address)
            if (auto *edit = qobject_cast<gui::ButtonEdit *>(control(int(i))))
                edit->buttonAction()->setEnabled(offered);
}

void RecordWindow::listBook(size_t i, RecordBooks::Order order)
{
    auto *box = qobject_cast<LookupBox *>(control(int(i)));
    if (!box)
        return;
    const TObjInfo &e = form_->elements()[i];
    box->book().setRows(
        books_.rows(RecordBooks::BookOf(e), e.FieldType == QLatin1String("N"), order));
    // The rows were replaced, so the box has to look up its present key among the new ones.
    box->showKeyValue();
}

void RecordWindow::fieldButtonClicked(size_t i)
{
    auto *edit = qobject_cast<gui::ButtonEdit *>(control(int(i)));
    if (!edit)
        return;
    // An edit without a button action falls through both branches and nothing happens.
    const FieldHandlers &h = handlers_[i];
    if (h.button == ButtonAction::Picker) {
        gui::PickRequest r;
        r.kind = h.pickKind;
        r.current = edit->text().trimmed();
        r.target = edit;
        r.callerName = objectName();
        r.caller = this;
        host_.services().PickRecord(r);
    } else if (h.button == ButtonAction::Address) {
        const TObjInfo &e = form_->elements()[i];
        gui::AddressRequest r;
        r.caption = e.Caption;
        r.table = form_->table().get();
        r.values = e.Address;
        // Kladr lists the parts' field names separated by commas. GetToken counts from 1 and the
        // parts from 0, so part 0 takes the first name.
        for (int part = 0; part < data::InfoAddres::PartCount; ++part)
            r.fieldNames.parts[size_t(part)] =
                common::GetToken(e.Kladr, part + 1, QStringLiteral(",")).trimmed();
        r.callerName = objectName();
        r.caller = this;
        r.target = edit;
        host_.services().OpenAddressWindow(r);
    }
}

void RecordWindow::fieldChanged(size_t i)
{
    // A loaded record brings its own values; the actions below are for later changes.
    if (loading_)
        return;
    auto *edit = qobject_cast<QLineEdit *>(control(int(i)));
    if (!edit)
        return;
    switch (handlers_[i].change) {
    case ChangeAction::EmployeeName:
        // Runs at each change of the text and not just on leaving, so FIO follows the number digit
        // by digit.
        setControlText("FIO", EmployeeName(*host_.dataModule(), edit->text()));
        break;
    case ChangeAction::TakeAddress:
        // The edit holds just the address as shown; its parts come from the data module. They must
        // be there before the text is set, because setting it leads straight here.
        form_->elements()[i].Address = host_.dataModule()->AddressHandOver;
        break;
    case ChangeAction::None:
        break;
    }
}

// Empty both for a blank edit and for a missing one; orderDates tests for the control where the
// difference counts.
QString RecordWindow::controlText(const char *name) const
{
    auto *edit = qobject_cast<QLineEdit *>(control(QString::fromLatin1(name)));
    return edit ? edit->text() : QString();
}

void RecordWindow::setControlText(const char *name, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control(QString::fromLatin1(name))))
        edit->setText(text);
}

OrderDates RecordWindow::orderDates() const
{
    OrderDates dates;
    // No value says that the window has no such field, an empty text that the field is blank.
    const auto textOf = [this](const char *name) -> std::optional<QString> {
        if (!qobject_cast<QLineEdit *>(control(QString::fromLatin1(name))))
            return std::nullopt;
        return controlText(name);
    };
    dates.dat1 = textOf("DAT1");
    dates.dat2 = textOf("DAT2");
    dates.dayotp = textOf("DAYOTP");
    return dates;
}

// Writes the other date or the number of days, whichever the calculation gave, into its field, and
// returns the error text, empty when the dates agree.
QString RecordWindow::arithmetic(size_t i)
{
    const ArithmeticResult r = OrderArithmetic(form_->elements()[i].Name, orderDates());
    if (r.dat2)
        setControlText("DAT2", *r.dat2);
    if (r.dayotp)
        setControlText("DAYOTP", *r.dayotp);
    return r.error;
}

// An order dated into another year takes that year's next number, unless the user typed one.
void RecordWindow::renumberOrder(const QString &elementName, const QString &dateText)
{
    // Other date fields share the exit check that calls this, so they are turned away here.
    if (elementName.compare(QLatin1String("DATP"), Qt::CaseInsensitive) != 0)
        return;
    if (const std::optional<QString> number = form_->renumberForDate(controlText("NUMP"), dateText))
        setControlText("NUMP", *number);
}

QString RecordWindow::sickLeaveDays(bool leaving)
{
    const SickLeaveResult r =
        SickLeaveArithmetic(controlText(kSickLeaveFirst), controlText(kSickLeaveLast));
    // A save's check passes leaving as false and must judge the dates without rewriting the days.
    if (leaving && r.days)
        setControlText(kSickLeaveDays, *r.days);
    return r.error;
}

QString RecordWindow::runExitCheck(int element)
{
    return fieldCheck(size_t(element), true);
}

// An empty answer means that the field passes; otherwise it is the text for the callout. With
// leaving set, a check may also fill other fields; without it, this method writes to no control.
QString RecordWindow::fieldCheck(size_t i, bool leaving)
{
    auto *edit = qobject_cast<QLineEdit *>(control(int(i)));
    const QString text = edit ? edit->text() : QString();
    const QString &name = form_->elements()[i].Name;
    // The vacation arithmetic sets the other date or the days when the field is left; a save
    // only asks whether the dates agree.
    const auto dates = [&] {
        return leaving ? arithmetic(i) : OrderArithmetic(name, orderDates()).error;
    };
    switch (handlers_.at(i).exit) {
    case ExitCheck::None:
        return {};
    case ExitCheck::Date:
        return CheckDate(text);
    case ExitCheck::DateThenArithmetic: {
        const QString bad = CheckDate(text);
        // An unreadable date stops before the renumbering and the arithmetic, which both work from
        // it.
        if (bad.isEmpty() && leaving)
            renumberOrder(name, text);
        return bad.isEmpty() ? dates() : bad;
    }
    case ExitCheck::OrderArithmetic:
        return dates();
    case ExitCheck::SickLeaveDays:
        return sickLeaveDays(leaving);
    case ExitCheck::UniqueNumber:
        return CheckUniqueNumber(*form_, name, text);
    case ExitCheck::Employee: {
        EmployeeFill fill;
        const QString bad = CheckEmployee(*form_, *host_.dataModule(), text, fill);
        if (!bad.isEmpty() || !leaving)
            return bad;
        // The values filled in belong to the employee; with the flag up they start no change
        // actions of their own fields.
        loading_ = true;
        if (fill.fioElement >= 0)
            if (auto *fio = qobject_cast<QLineEdit *>(control(fill.fioElement)))
                fio->setText(fill.fio);
        for (const auto &[index, value] : fill.values)
            applyValue(size_t(index), value);
        loading_ = false;
        return {};
    }
    }
    return {};
}

// The focus may sit in a child of the control, such as the view inside a text area, so the search
// climbs. isValid() tells element 0 from a widget without the property.
int RecordWindow::fieldElement(QWidget *w) const
{
    for (; w && w != this; w = w->parentWidget()) {
        const int i = w->property("element").isValid() ? w->property("element").toInt() : -1;
        if (i >= 0 && control(i) == w)
            return i;
    }
    return -1;
}

bool RecordWindow::fieldsPass()
{
    // The checks still queued for fields just left are this save's now: they must not show
    // their callout a second time once the save is over.
    ++saveRound_;
    std::vector<int> left;
    // Takes over the queued fields and empties the queue in one step.
    left.swap(leaving_);
    // The save key leaves the focus where it is, so the field being typed in counts as left too.
    if (const int focused = fieldElement(QApplication::focusWidget()); focused >= 0)
        left.push_back(focused);
    // The fields being left are left first, as Tab would leave them: an order's employee fills
    // in his values and the vacation arithmetic sets its dates before every field is checked.
    std::vector<QString> leftRefusal(handlers_.size());
    std::vector<bool> isLeft(handlers_.size(), false);
    for (size_t i = 0; i < handlers_.size(); ++i)
        if (std::find(left.begin(), left.end(), int(i)) != left.end()) {
            isLeft[i] = true;
            leftRefusal[i] = runExitCheck(int(i));
        }
    // Then every field in tab order (the order the controls were made in). A disabled control
    // holds nothing the user could mend, so its check would only lock the record.
    for (size_t i = 0; i < handlers_.size(); ++i) {
        QWidget *w = control(int(i));
        if (handlers_[i].exit == ExitCheck::None || !w || !w->isEnabled())
            continue;
        // A field just left has been checked above; its first answer is kept, so the check does
        // not run twice.
        const QString bad = isLeft[i] ? leftRefusal[i] : fieldCheck(i, false);
        if (bad.isEmpty())
            continue;
        // Moving the focus takes it from another field, which must not queue a check of its own
        // for that.
        returning_ = true;
        windowControls_->focus(int(i));
        returning_ = false;
        // The first refusal ends the save, so one callout shows at a time.
        refuse(w, bad);
        return false;
    }
    return true;
}

bool RecordWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Text areas come first; what areaEvent does not use up goes on to the checks below.
    if (gui::RichTextEditor *area = areaOf(watched); area && areaEvent(area, event))
        return true;
    if (event->type() == QEvent::FocusOut) {
        auto *w = qobject_cast<QWidget *>(watched);
        // An area's inner view carries no such property and reads as 0; the comparison with
        // control() below rules it out.
        const int element = w ? w->property("element").toInt() : -1;
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // A popup, another window taking the focus, the focus coming back to a refused field,
        // and the window going away are no leaving of the field.
        if (w && control(element) == w && !closing_ && !returning_ && !calloutOpen_ &&
            reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            leaveField(w, size_t(element));
    }
    return gui::ChildWindow::eventFilter(watched, event);
}

void RecordWindow::leaveField(QWidget *w, size_t i)
{
    // The check runs once the focus change is over, so that the focus can come back here.
    QPointer<QWidget> field(w);
    // fieldsPass raises the count, which makes the checks queued before it return without a word.
    const int round = saveRound_;
    // Stays listed until its check runs, so that a save coming in between can take the field over.
    leaving_.push_back(int(i));
    QTimer::singleShot(0, this, [this, field, i, round] {
        // A save since has checked this field already.
        if (round != saveRound_)
            return;
        std::erase(leaving_, int(i));
        // The window may have begun to close, or another callout come up, since the check was
        // queued; a second one must not open over it.
        if (!field || closing_ || calloutOpen_ || !isVisible())
            return;
        // Only a move to another control of this window leaves the field: the focus going to
        // another window of the program (a picker, a list) is no leaving of it.
        QWidget *now = QApplication::focusWidget();
        if (!now || !isAncestorOf(now))
            return;
        const QString bad = runExitCheck(int(i));
        if (bad.isEmpty())
            return;
        refuse(field, bad);
    });
}

void RecordWindow::refuse(QWidget *w, const QString &message)
{
    // The field the focus went to loses it to the callout: that is no leaving of it.
    calloutOpen_ = true;
    // The flag covers this call alone and relies on ErrorBox returning after the callout has
    // closed.
    host_.messenger().ErrorBox(w, message);
    calloutOpen_ = false;
    // Back to the refused field once the callout has closed and handed the focus back.
    QPointer<QWidget> field(w);
    QTimer::singleShot(0, this, [this, field] {
        if (!field || closing_)
            return;
        // Without this flag, the control giving up the focus would be checked as if the user had
        // left it.
        returning_ = true;
        field->setFocus(Qt::OtherFocusReason);
        returning_ = false;
    });
}

// Takes the picked record's fields by name; a name without a control in this window is passed
// over.
void RecordWindow::FillCallerForm(const std::vector<gui::PickedField> &fields)
{
    // Set by hand, because loading_ mutes the handlers that would otherwise note the change.
    changed_ = true;
    loading_ = true;
    for (const gui::PickedField &f : fields) {
        const int i = form_->builtElement(f.name);
        QWidget *w = control(i);
        if (!w)
            continue;
        if (auto *box = qobject_cast<LookupBox *>(w)) {
            // An N field gets the code "15" as the number 15, another field the trimmed text.
            const bool numeric = form_->elements()[size_t(i)].FieldType == QLatin1String("N");
            box->setKeyValue(numeric ? QVariant(qint64(common::TextToNumber(f.text)))
                                     : QVariant(f.text.trimmed()));
        } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
            // The exact text "T" ticks the box; another text, a blank one included, clears it.
            check->setChecked(f.text == QLatin1String("T"));
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            edit->setText(f.text.trimmed());
        }
    }
    loading_ = false;
}

} // namespace lists
