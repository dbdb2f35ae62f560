// The record edit window of every configurable table: employees (SR), natural persons (PSR),
// payment types (VOP), organisation parameters by month (PRM), an employee's archived month
// (ARC), HR orders (KADRS, one description per order kind) and user journals (JUR<n>). It has
// no layout of its own: it is built from the kind's stored form description
// (lists/forms/form_description.h) by what RecordForm decides, and shows one record.
//
//   main panel "PanelMain"
//     page control "RzPageControl1": one tab page per List element
//       panels, labels, frames and field controls at their stored places
//     buttons at their stored places
//
// Element to control: Panel a QGroupBox, Label a QLabel ("\" a line break), Bevel a boxed
// QFrame, BitBtn a QPushButton, MaskEdit a gui::DateEdit, gui::NumericEdit or a QLineEdit with
// the converted mask by the field's type, ComboEdit (and every element named TN) a
// gui::ButtonEdit, ComboBox a LookupBox, CheckBox a QCheckBox. Each control carries its element's
// index in the property "element" and is named after it; the tab order is the creation order.
//
// Keys: Esc closes, Enter moves to the next control (not in rich-text areas), Ctrl+Enter saves
// as the BITBTN1 button does.
//
// Rich-text areas (RichView elements, rich_areas.h) are gui::RichTextEditors that Tab passes
// by. Their texts are stored after every post of the record; a text that could not be stored
// is told ("Ошибка при сохранении (...)") and the window stays open with it. Their context menu
// "ContexMenu" cuts, copies, pastes and deletes; "Открыть в редакторе" and a double click open
// the area in the document window (gui::Services::OpenDocumentWindow) through a file of the
// base's txt folder, which the document window writes back into the area when it closes and
// which is removed when that window goes.
//
// Organisation parameters (PRM) by month (parm_months.h): the panel "PanelButton" in the lower
// right corner holds "Месяц назад", the month menu and "Месяц вперед"; a change of month asks
// "Сохранить изменения?" for what was typed ("Да" writes it with the plain save), then shows
// the month's row, made from the latest one when PARM lacks it. The BITBTN1 button's context
// menu "PopupMenuOk" writes without closing ("Записать") or writes and closes.
//
// Closing (Esc, "Закрыть", the close box) a record the user changed asks "Сохранить
// изменения?": "Да" saves as BITBTN1 does, with its checks, and closes only when the save went
// through; "Нет" closes without saving; "Отмена" keeps the window with what was typed.
//
// Fields (field_checks.h): a field with a check cannot be left by Tab, Enter or a click while its
// value is refused: the callout shows at the control and the focus comes back once it has closed.
// Only the field being left is checked; Esc, the close box and a click into another window
// never start a check. A save (the button or Ctrl+Enter) first leaves the field it was started
// from and then runs every field's check in tab order: the first refusal stops it at its field.
// Button edits open pickers (list windows through Services' PickRecord, which fill this window back
// through FillCallerForm) or the structured-address window; look-up boxes list their book on the
// window's own SPRONE cursor.
//
// Opening (what gui::Services' OpenRecordWindow does): the caller sets the data module's
// EditKind and EditId1, creates the window (which reads and clears them and builds itself) and
// calls Execute.
#pragma once

#include "lists/record/field_checks.h"
#include "lists/record/record_books.h"
#include "lists/record/record_form.h"
#include "lists/record/record_save.h"
#include "lists/record/record_scripts.h"
#include "lists/record/rich_areas.h"

#include "gui/child_window.h"
#include "gui/editors/rich_text_editor.h"
#include "gui/picker_caller.h"

#include <QPointer>

#include <memory>
#include <vector>

class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace gui {
class WindowHost;
}

namespace lists {

class RecordWindow : public gui::ChildWindow, public gui::PickerCaller
{
    Q_OBJECT
public:
    // Needs the host's data module.
    explicit RecordWindow(gui::WindowHost &host, QWidget *parent = nullptr);
    ~RecordWindow() override;

    // Loads the record, sets the caption and shows the window in its host.
    void Execute(const RecordArgs &args);
    // The window that opened this one (a list): a save hands it the saved row when it is still
    // open. Kept as a guarded pointer: a caller closed meanwhile is told nothing.
    void setCaller(QWidget *caller) { caller_ = caller; }
    // Loads the record into the controls: the month (yyyymm, empty the pay month) of the
    // organisation parameters and the page shown.
    void LoadRecord(const QString &month = {}, int page = 0);

    RecordForm &form() { return *form_; }
    const std::vector<TObjInfo> &elements() const { return form_->elements(); }
    // The control of an element; nullptr when the element built none.
    QWidget *control(int element) const;
    // The control built for the element of that name (compared without case).
    QWidget *control(const QString &name) const;
    QTabWidget *pages() const { return pages_; }
    QWidget *mainPanel() const { return mainPanel_; }

    // The buttons. BITBTN1 saves the record (record_save.h), runs its script and document and
    // closes the window; BITBTN2 runs its script and closes it; every other button runs its
    // script and document (record_scripts.h). Sender is the button, or nullptr for Ctrl+Enter.
    // A refused or failed save and a failing script keep the window open with what was typed.
    void BitBtn1Click(QWidget *sender);
    void BitBtn2Click(QWidget *sender);
    void BitBtn3Click(QWidget *sender);
    // Writes the record and keeps the window open (the organisation parameters' month menu).
    bool PlainSave();
    // Whether the user changed a value since the record was loaded or last saved.
    bool isChanged() const { return changed_; }

    // Organisation parameters: the month shown (yyyymm); moves to the month d months from the
    // month shown, or from the pay month (d = 0: the pay month itself). False when the user
    // stayed (he cancelled, or what he typed could not be written) or the month's row could
    // not be had.
    const QString &monthShown() const { return month_; }
    bool changeMonth(int d, bool fromPayMonth);
    QMenu *monthMenu() const { return monthMenu_; }
    QMenu *saveMenu() const { return saveMenu_; }

    // Rich-text areas: the one that had the focus last, the context menu (its items enabled
    // for that area, as when it opens), and opening the area in the document window.
    gui::RichTextEditor *currentArea() const { return currentArea_; }
    bool richTextFocused() const { return richFocus_; }
    QMenu *areaMenu() const { return areaMenu_; }
    void updateAreaMenu();
    bool openAreaInEditor(gui::RichTextEditor *area);

    // The controls as the save and the scripts read them.
    RecordControls &controls();
    RecordScripts &scripts() { return *scripts_; }

    QSize sizeHint() const override;

    // The handlers bound to an element's control.
    const FieldHandlers &handlers(int element) const { return handlers_.at(size_t(element)); }
    // Runs the check of the element's control as leaving it does, without the callout: the
    // message (empty when the value passes), after what the check fills in.
    QString runExitCheck(int element);

    // The natural-persons picker fills the controls named like the chosen row's fields.
    void FillCallerForm(const std::vector<gui::PickedField> &fields) override;

protected:
    bool saveKeyPressed() override;
    bool escapeCloses(QWidget *focused) const override;
    bool enterMovesFocus(QWidget *focused) const override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *createControl(size_t i);
    QWidget *container(size_t i) const;
    void place(QWidget *control, size_t i);
    void applyLook(QWidget *control, size_t i);
    void applyForm(const TObjInfo &e);
    void applyValue(size_t i, const ElementValue &v);
    // Fills the controls; the control to focus once shown.
    QWidget *applyLoad(const RecordLoad &load);
    // Rich-text areas.
    QWidget *createArea(size_t i);
    void buildAreaMenu();
    void loadAreas();
    void storeAreas(RecordSave &save);
    bool areaEvent(gui::RichTextEditor *area, QEvent *event);
    gui::RichTextEditor *areaOf(QObject *watched) const;
    // Organisation parameters.
    void buildMonthPanel();
    void buildSaveMenu(QPushButton *button);
    void placeMonthPanel();
    void showMonth(const QString &month);
    void buttonClicked(size_t i);
    void bindHandlers(size_t i, QWidget *w);
    void watchTyping(size_t i, QWidget *w);
    void fieldButtonClicked(size_t i);
    void fieldChanged(size_t i);
    void listBook(size_t i, RecordBooks::Order order);
    void updateAddressButtons();
    void leaveField(QWidget *w, size_t i);
    OrderDates orderDates() const;
    void renumberOrder(const QString &elementName, const QString &dateText);
    QString arithmetic(size_t i);
    QString sickLeaveDays(bool leaving);
    // The element's check: as leaving the field runs it (what it fills in, the vacation
    // arithmetic), or only what it says of the value its control holds.
    QString fieldCheck(size_t i, bool leaving);
    // The element whose control is, or holds, the widget; -1 for none.
    int fieldElement(QWidget *w) const;
    // Before a save: the fields being left are left, then every field is checked in tab order;
    // the first refusal is shown at its field, which gets the focus. False when refused.
    bool fieldsPass();
    // Shows the refusal at the field and puts the focus back there once the callout is gone.
    void refuse(QWidget *field, const QString &message);
    QString controlText(const char *name) const;
    void setControlText(const char *name, const QString &text);

    int elementOf(QWidget *sender) const;
    // Runs the button's script and document; false when the script failed.
    bool runButton(QWidget *sender);
    // BITBTN1's save and script; true when both went through (the window may close).
    bool saveRecord(QWidget *sender);

    class WindowControls;
    // A save went through the post: the window edits the row written from now on.
    void afterWrite(const RecordSave &save);

    gui::WindowHost &host_;
    std::unique_ptr<RecordForm> form_;
    std::unique_ptr<RecordScripts> scripts_;
    std::unique_ptr<WindowControls> windowControls_;
    QWidget *mainPanel_ = nullptr;
    QTabWidget *pages_ = nullptr;
    QWidget *buttonPanel_ = nullptr; // the month buttons of the organisation parameters
    std::vector<QPointer<QWidget>> controls_;
    QPointer<QWidget> caller_;
    std::vector<FieldHandlers> handlers_;
    RecordBooks books_;
    bool loading_ = false;   // values being loaded: change handlers stay quiet
    bool closing_ = false;   // Esc or the close box: no field is checked any more
    bool returning_ = false; // the focus goes back to a refused field
    bool calloutOpen_ = false;
    std::vector<int> leaving_; // fields left whose checks are queued
    int saveRound_ = 0;        // saves so far: a queued check of an earlier round is dropped
    bool scriptsBuilt_ = false;
    bool changed_ = false;     // the user changed a value since the load or the last save
    bool saveClosing_ = false; // a save went through and closes the window
    std::unique_ptr<RichAreas> areas_;
    QPointer<gui::RichTextEditor> currentArea_;
    bool richFocus_ = false; // a rich-text area has the focus: Enter stays there
    QMenu *areaMenu_ = nullptr;
    QMenu *monthMenu_ = nullptr;
    QMenu *saveMenu_ = nullptr;
    QToolButton *monthBack_ = nullptr;
    QToolButton *monthForward_ = nullptr;
    QString month_; // the organisation parameters' month shown
    int fontSize_ = 8;
    QSize clientSize_{640, 480};
};

} // namespace lists
