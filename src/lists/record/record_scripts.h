// The button scripts of a record window and the documents its buttons produce, without widgets.
//
// The window has its own variable store, made when it is built and kept while it is open:
// "Дата" and "ТекДата" (the pay month's first day), "НоваяЗапись" (a new record), then one
// variable per element bound to a field of type N, C, D or L, in element order (N starts as 1,
// C empty, D the pay month's first day, L false); variables a script assigns first are added by
// the compiler after them. Every element's script is compiled once against this store, which
// is made current for the compile and for every run, because other windows and reports make
// their own stores current in between.
//
// A click hands what the controls show to the variables (a blank date as 31.12.1899, a look-up
// box as its code), runs the button's script, and then produces the button's document for the
// current employee through gui::Services (an HR order's window first puts the orders' table on
// the edited order, so the document's order functions find it).
#pragma once

#include "lists/record/record_form.h"

#include "lang/program.h"
#include "lang/vars.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace data {
class TDMform;
}

namespace gui {
class Services;
}

namespace lists {

class RecordControls;

class RecordScripts
{
public:
    RecordScripts(data::TDMform &dm, gui::Services &services, const RecordForm &form);
    ~RecordScripts();
    RecordScripts(const RecordScripts &) = delete;
    RecordScripts &operator=(const RecordScripts &) = delete;

    // Declares the store and compiles every script. A script that does not compile is told
    // (pointing at what placeOf gives for the element) and runs nothing; its button still
    // produces its document.
    void Build(const std::function<QObject *(int element)> &placeOf);
    // "НоваяЗапись" from the window's mode.
    void SetMode(bool isNew);

    // A click of the element's button; -1 stands for the element named BITBTN1. Messages point
    // at the sender. False when the script failed (the user was told, and no document is
    // produced); true otherwise, also when there was nothing to run or no such document.
    bool Click(int element, QObject *sender, const RecordControls &controls);

    lang::TVars &vars() { return vars_; }
    // The compiled instructions of the element's script; 0 when it has none or did not compile.
    int programCount(int element) const;

private:
    struct Script
    {
        lang::Program program;
        int count = 0;
    };
    void declare();
    void compile(size_t element, QObject *place);
    void copyControls(const RecordControls &controls);
    bool run(size_t element, QObject *sender);
    void produceDocument(const QString &id, QObject *sender);

    data::TDMform &dm_;
    gui::Services &services_;
    const RecordForm &form_;
    lang::TVars vars_;
    std::vector<Script> scripts_; // one per element
};

} // namespace lists
