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
// Keys: Esc closes without saving, Enter moves to the next control (not in rich-text areas),
// Ctrl+Enter saves as the BITBTN1 button does.
//
// Opening (what gui::Services' OpenRecordWindow does): the caller sets the data module's
// EditKind and EditId1, creates the window (which reads and clears them and builds itself) and
// calls Execute.
#pragma once

#include "lists/record/record_form.h"

#include "gui/child_window.h"

#include <QPointer>

#include <memory>
#include <vector>

class QTabWidget;

namespace gui {
class WindowHost;
}

namespace lists {

class RecordWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    // Needs the host's data module.
    explicit RecordWindow(gui::WindowHost &host, QWidget *parent = nullptr);
    ~RecordWindow() override;

    // Loads the record, sets the caption and shows the window in its host.
    void Execute(const RecordArgs &args);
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

    // The buttons. BITBTN1 saves the record and closes the window, BITBTN2 closes it, every
    // other button runs its script; sender is the button, or nullptr for Ctrl+Enter.
    void BitBtn1Click(QWidget *sender);
    void BitBtn2Click(QWidget *sender);
    void BitBtn3Click(QWidget *sender);

    QSize sizeHint() const override;

protected:
    bool saveKeyPressed() override;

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
    void buttonClicked(size_t i);

    gui::WindowHost &host_;
    std::unique_ptr<RecordForm> form_;
    QWidget *mainPanel_ = nullptr;
    QTabWidget *pages_ = nullptr;
    QWidget *buttonPanel_ = nullptr; // the month buttons of the organisation parameters
    std::vector<QPointer<QWidget>> controls_;
    int fontSize_ = 8;
    QSize clientSize_{640, 480};
};

} // namespace lists
