// The change of an employee's personnel number (the logic of "Сменить Табельный номер"): the
// employee whose number changes, the check of a new number, the search of a range for a free
// one and the renumbering itself. It asks and reports through the Messenger, at the window's
// controls when the window has named them.
//
// A number is free only when no table has rows with it: a number left by a deleted employee,
// with archive rows or orders, would merge a stranger's history into this employee's. The
// renumbering holds the base exclusively and runs under its journal (tn_tables.h): a run that
// stopped half way (a row locked elsewhere, a failed write) is continued from the journal by
// the next "Записать" or the next start.
#pragma once

#include <QString>

class QObject;

namespace common {
class Messenger;
}
namespace data {
class TDMform;
}

namespace payroll {

class TnChange
{
public:
    // Where the messages point (the window's boxes and button); nullptr: nowhere.
    struct Anchors
    {
        QObject *oldNumber = nullptr;
        QObject *newNumber = nullptr;
        QObject *from = nullptr;
        QObject *save = nullptr;
    };

    TnChange(data::TDMform &dm, common::Messenger &messenger);

    void setAnchors(const Anchors &anchors) { anchors_ = anchors; }

    // The number of the directory's current employee (RetKey kind 0), trimmed; 0 when none.
    qint64 CurrentNumber() const;

    // The employee whose number changes: NameFio of the number; the directory then stands on
    // him. A number not in the directory gives "Нет в справчнике сотрудников" and no employee.
    bool AcceptOldNumber(qint64 tn);
    // 0 until a number was accepted.
    qint64 oldNumber() const { return old_; }
    const QString &fio() const { return fio_; }

    enum class Check
    {
        Empty,     // nothing typed
        Free,      // "Записать" may be pressed
        InUse,     // an employee of the directory has it
        UsedBefore // rows of the number are left in the base
    };
    // The new number's box: `text` as typed. With `report`, a refusal is shown at the box.
    Check CheckNewNumber(const QString &text, bool report);

    // "Искать": the first free number from max(`from`, 1) to `to`; `from` then becomes the next
    // number, so that a second search continues after it. 0 after the message of a wrong or
    // exhausted range.
    qint64 FindFreeNumber(QString &from, const QString &to);

    enum class Outcome
    {
        Done,     // every row carries the new number
        Declined, // "Нет" to the question, or refused before anything was written
        Stopped,  // stopped half way: the journal stays, "Записать" again continues
    };
    // "Записать": asks, then renumbers the accepted employee to `newTn`. A journal of this same
    // change left by an earlier run is continued without asking whether the number is free.
    Outcome ChangeNumber(qint64 newTn);

    // A renumbering of the base that did not end (old and new number), if any.
    bool PendingChange(qint64 &oldTn, qint64 &newTn) const;

private:
    bool employeeStillThere();

    data::TDMform &dm_;
    common::Messenger &messenger_;
    Anchors anchors_;
    qint64 old_ = 0;
    QString fio_;
};

} // namespace payroll
