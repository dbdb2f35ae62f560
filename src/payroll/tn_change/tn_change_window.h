// "Сменить Табельный номер": the child window that gives the current employee a new, free
// personnel number. A rich-text pane at the top explains the window and then shows the result;
// below it the old and the new number, the range a free number is searched in, and the buttons
// "Искать", "Записать", "Справка" and "Закрыть". The work is done by TnChange.
//
// The window keeps its own employee: the one whose number was accepted in the old-number box.
// "Записать" stays disabled until such an employee and a free new number are there.
#pragma once

#include "gui/child_window.h"
#include "payroll/tn_change/tn_change.h"
#include "richtext/document.h"

class QLineEdit;
class QPushButton;

namespace gui {
class WindowHost;
}
namespace richtext {
class DocumentView;
}

namespace payroll {

class TnChangeWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormChangeTn";
    static constexpr const char *kHelpTopic = "zartn.htm";

    // The main window's "Сменить табельный номер" for the current employee: an open window is
    // brought forward, else a new one is shown in the host. nullptr when none was opened.
    static TnChangeWindow *Execute(gui::WindowHost &host);

    explicit TnChangeWindow(gui::WindowHost &host);
    ~TnChangeWindow() override;

    // Leaving the old-number box: that employee, or the message and the focus back.
    void EditTnOldExit();
    // A change of the new-number box: "Записать" follows the check; leaving it reports.
    void EditTnChange();
    void EditTnExit();
    // "Искать".
    void FindClick();
    // "Записать".
    void SaveClick();

    TnChange &logic() { return logic_; }
    richtext::Document &text() { return doc_; }
    richtext::DocumentView *view() const { return view_; }
    QLineEdit *oldNumberBox() const { return oldBox_; }
    QLineEdit *newNumberBox() const { return newBox_; }
    QLineEdit *fromBox() const { return from_; }
    QLineEdit *toBox() const { return to_; }
    QPushButton *findButton() const { return find_; }
    QPushButton *saveButton() const { return save_; }
    QPushButton *closeButton() const { return close_; }

protected:
    bool saveKeyPressed() override;

private:
    // The introduction for the accepted employee; the new number and the range start afresh.
    void ShowIntroduction();
    void updateSave(TnChange::Check check);

    gui::WindowHost &host_;
    TnChange logic_;
    richtext::Document doc_;
    richtext::DocumentView *view_;
    QLineEdit *oldBox_;
    QLineEdit *newBox_;
    QLineEdit *from_;
    QLineEdit *to_;
    QPushButton *find_;
    QPushButton *save_;
    QPushButton *help_;
    QPushButton *close_;
    QString acceptedOld_; // the old box's text last accepted
};

} // namespace payroll
