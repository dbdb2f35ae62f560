#include "payroll/entries/entry_pickers.h"

#include "data/lookups.h"
#include "gui/button_edit.h"
#include "gui/child_window.h"
#include "gui/services.h"
#include "gui/window_host.h"

namespace payroll {

void ConnectEntryPickers(gui::WindowHost &host, gui::ChildWindow &window, gui::ButtonEdit *tn,
                         gui::ButtonEdit *vop, gui::ButtonEdit *costCode)
{
    gui::WindowHost *h = &host;
    gui::ChildWindow *w = &window;
    const auto pick = [h, w](const char *kind, QLineEdit *target) {
        gui::PickRequest r;
        r.kind = QString::fromLatin1(kind);
        r.current = target->text().trimmed();
        r.target = target;
        r.callerName = w->objectName();
        r.caller = w;
        h->services().PickRecord(r);
    };
    QObject::connect(tn, &gui::ButtonEdit::buttonClicked, w, [=] { pick("SR", tn); });
    QObject::connect(vop, &gui::ButtonEdit::buttonClicked, w, [=] { pick("VOP", vop); });
    QObject::connect(costCode, &gui::ButtonEdit::buttonClicked, w, [h, w, costCode] {
        gui::ReferenceBookRequest r;
        r.sysfileRecNo = data::FindSprOne(*h->dataModule(), QStringLiteral("ZT"));
        r.callerName = w->objectName();
        r.startValue = costCode->text().trimmed();
        r.target = costCode;
        h->services().OpenReferenceBook(r);
    });
}

} // namespace payroll
