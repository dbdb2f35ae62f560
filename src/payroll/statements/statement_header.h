// The header of a pay-out statement: its VED row (month MES, number NP within the month, kind
// IDDOC, document number and date, name, comment). The window "Ведомость" is a thin view over
// it; the tests drive it headless.
//
// A new statement is made for the pay month or a later one: the month shown starts at the pay
// month and steps back no further. Its NP is the next number of its month, found and appended
// under VED's header lock, so two workstations creating statements of one month at once never
// get one number (and never merge their lines into one statement). A statement's month and
// number never change afterwards.
#pragma once

#include "data/table_object.h"

#include <QChar>
#include <QDate>
#include <QString>

#include <cstdint>

class QObject;

namespace common {
class Messenger;
}
namespace data {
class TDMform;
}

namespace payroll {

// What the header window shows and saves.
struct StatementFields
{
    QString kind;    // IDDOC: "Касса", "Аванс", "Банк" or any text
    QString number;  // NUMDOC
    QDate date;      // DATDOC; an invalid date or the empty date is saved empty
    QString name;    // NAME
    QString comment; // MSG
};

class StatementHeader
{
public:
    StatementHeader(data::TDMform &dm, common::Messenger &messenger);
    ~StatementHeader();
    StatementHeader(const StatementHeader &) = delete;
    StatementHeader &operator=(const StatementHeader &) = delete;

    // Mode 'n' (a new statement) or 'k' (the VED row recNo). False when VED cannot be opened or
    // the row to correct is not there (the message was shown).
    bool open(int recNo, QChar mode);

    QChar mode() const { return mode_; }
    // "Ведомость \"<name>\"" for a correction, "Новая ведомость" for a new statement.
    QString caption() const;
    // What the fields start with: a new statement the kind "касса" and today's date; a
    // correction the row's values.
    const StatementFields &fields() const { return fields_; }

    // The first day of the month shown, and its text ("Январь 2026 года").
    QDate month() const { return month_; }
    QString monthText() const;
    // A new statement steps back only while its month lies after the pay month, forward without
    // limit; a correction never steps.
    bool mayStepBack() const;
    bool mayStepForward() const { return mode_ == QLatin1Char('n'); }
    // One month back (-1) or forward (1) when allowed; false when nothing moved.
    bool stepMonth(int step);

    // The name "Касса № 15" of a statement whose name was left empty.
    static QString DefaultName(const QString &kind, const QString &number);

    // "Записать": a new statement gets the next NP of its month and MES; a correction keeps
    // both. False when the engine refused (its message shown at `control`); nothing was
    // written.
    bool save(const StatementFields &fields, QObject *control = nullptr);
    // The VED row written or corrected; 0 before a new statement is saved.
    uint32_t recNo() const { return recNo_; }
    int np() const { return np_; }

private:
    void readRow();
    int nextNumber(xbase::Table &t, const std::string &month) const;
    void write(xbase::Table &t, const StatementFields &f) const;

    data::TDMform &dm_;
    common::Messenger &messenger_;
    data::TableObject ved_;
    QChar mode_ = QLatin1Char('n');
    uint32_t recNo_ = 0;
    int np_ = 0;
    QDate month_;
    StatementFields fields_;
};

} // namespace payroll
