#include "data/operators_store.h"

#include "common/password_hash.h"
#include "data/users_setup.h"
#include "xbase/error.h"
#include "xbase/table.h"

#include <algorithm>

namespace data {

namespace {

QString fieldText(const xbase::Table &t, const char *name)
{
    const int i = t.fieldIndex(name);
    return i >= 0 ? QString::fromStdString(t.text(i)) : QString();
}

int fieldInt(const xbase::Table &t, const char *name)
{
    const int i = t.fieldIndex(name);
    return i >= 0 ? int(t.number(i)) : 0;
}

void setField(xbase::Table &t, const char *name, const QString &value)
{
    const int i = t.fieldIndex(name);
    if (i >= 0)
        t.setText(i, value.toStdString());
}

void setNumber(xbase::Table &t, const char *name, double value)
{
    const int i = t.fieldIndex(name);
    if (i >= 0)
        t.setNumber(i, value);
}

// The Latin letters upper-cased, every other character kept: the case rule of the login leaves
// Cyrillic letters case-sensitive.
QString upperLatin(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

} // namespace

PasswordRules PasswordRules::parse(const QString &parm)
{
    auto at = [&parm](int i) { return i < parm.size() && parm.at(i) == QLatin1Char('1'); };
    PasswordRules r;
    r.ignoreCase = at(0);
    r.adminMayChangePasswords = at(1);
    r.userMayChangeOwn = at(2);
    return r;
}

QString PasswordRules::format() const
{
    QString out;
    for (bool b : {ignoreCase, adminMayChangePasswords, userMayChangeOwn})
        out.append(b ? QLatin1Char('1') : QLatin1Char('0'));
    return out;
}

OperatorRow OperatorsStore::readCurrent()
{
    OperatorRow r;
    r.recNo = int(users_.recno());
    r.id = fieldInt(users_, "ID");
    r.name = fieldText(users_, "NAME").trimmed();
    r.parol = fieldText(users_, "PAROL").trimmed();
    r.stat = fieldText(users_, "STAT").trimmed();
    r.surname = fieldText(users_, "FAM_OP").trimmed();
    r.firstName = fieldText(users_, "IMIA_OP").trimmed();
    r.patronymic = fieldText(users_, "OTCH_OP").trimmed();
    r.flags = fieldText(users_, "FLAGS").trimmed();
    r.vuf = fieldInt(users_, "VUF");
    r.idforms = fieldText(users_, "IDFORMS").trimmed();
    return r;
}

std::vector<OperatorRow> OperatorsStore::rows()
{
    std::vector<OperatorRow> out;
    try {
        users_.setOrder("");
        for (users_.goTop(); !users_.eof(); users_.skip())
            out.push_back(readCurrent());
    } catch (const xbase::Error &e) {
        lastError_ = QString::fromStdString(e.what());
    }
    return out;
}

std::optional<OperatorRow> OperatorsStore::findByName(const QString &name)
{
    const QString wanted = name.trimmed();
    for (OperatorRow &r : rows())
        if (r.name == wanted)
            return r;
    return std::nullopt;
}

std::optional<OperatorRow> OperatorsStore::row(int recNo)
{
    if (!goToRow(recNo))
        return std::nullopt;
    return readCurrent();
}

std::optional<OperatorRow> OperatorsStore::firstRow()
{
    std::vector<OperatorRow> all = rows();
    if (all.empty())
        return std::nullopt;
    return all.front();
}

bool OperatorsStore::goToRow(int recNo)
{
    try {
        if (recNo <= 0 || uint32_t(recNo) > users_.recCount())
            return false;
        users_.goTo(uint32_t(recNo));
        return !users_.isDeleted();
    } catch (const xbase::Error &e) {
        lastError_ = QString::fromStdString(e.what());
        return false;
    }
}

template <typename Fn> bool OperatorsStore::write(int recNo, Fn &&fill)
{
    if (!goToRow(recNo))
        return false;
    try {
        users_.edit();
        fill(users_);
        users_.post();
        return true;
    } catch (const xbase::Error &e) {
        lastError_ = QString::fromStdString(e.what());
        if (users_.state() != xbase::Table::State::Browse)
            users_.cancel();
        return false;
    }
}

PasswordRules OperatorsStore::rules()
{
    const std::optional<OperatorRow> first = firstRow();
    if (!first)
        return {};
    goToRow(first->recNo);
    return PasswordRules::parse(fieldText(users_, "PARM").trimmed());
}

bool OperatorsStore::protectionOn()
{
    const std::optional<OperatorRow> first = firstRow();
    return first && !first->stat.isEmpty() && first->stat.at(0) != QLatin1Char('0');
}

bool OperatorsStore::saveProtection(bool on, const PasswordRules &r)
{
    const std::optional<OperatorRow> first = firstRow();
    if (!first)
        return false;
    return write(first->recNo, [&](xbase::Table &t) {
        setField(t, "STAT", on ? data::DefaultStateCode() : data::ProtectionOffCode());
        setField(t, "PARM", r.format());
    });
}

bool OperatorsStore::checkPassword(OperatorRow &row, const QString &typed, bool ignoreCase)
{
    const QString password = typed.trimmed();
    if (common::IsPasswordHash(row.parol))
        return common::VerifyPassword(row.parol, password, ignoreCase);
    // A password an older program stored as it was typed.
    const QString stored = row.parol.trimmed();
    const bool equal = ignoreCase ? upperLatin(stored) == upperLatin(password) : stored == password;
    if (!equal)
        return false;
    // The stored text is the password itself (not what was typed under the case rule), so the
    // hash keeps working when the rule changes later.
    const QString hash = common::HashPassword(stored);
    if (write(row.recNo, [&](xbase::Table &t) { setField(t, "PAROL", hash); }))
        row.parol = hash;
    return true;
}

bool OperatorsStore::setPassword(int recNo, const QString &password)
{
    const QString hash = common::HashPassword(password.trimmed());
    return write(recNo, [&](xbase::Table &t) { setField(t, "PAROL", hash); });
}

bool OperatorsStore::nameTaken(const QString &name)
{
    return findByName(name).has_value();
}

int OperatorsStore::AddOperator(const QString &loginName, const QString &password,
                                const QString &patronymic, const QString &firstName,
                                const QString &surname, int level)
{
    int recNo = 0;
    try {
        users_.withHeaderLock([&] {
            // The next ID follows the highest ever given, deleted rows included: per-operator
            // window layouts are keyed by ID, and a new operator must not inherit a deleted
            // one's.
            int last = 0;
            for (uint32_t r = 1; r <= users_.recCount(); ++r) {
                users_.goTo(r);
                last = std::max(last, fieldInt(users_, "ID"));
            }
            users_.append();
            setNumber(users_, "ID", last + 1);
            setField(users_, "NAME", loginName.trimmed());
            setField(users_, "PAROL", common::HashPassword(password.trimmed()));
            setField(users_, "STAT", data::StateCode(level));
            setField(users_, "FAM_OP", surname.trimmed());
            setField(users_, "IMIA_OP", firstName.trimmed());
            setField(users_, "OTCH_OP", patronymic.trimmed());
            users_.post();
            recNo = int(users_.recno());
        });
    } catch (const xbase::Error &e) {
        lastError_ = QString::fromStdString(e.what());
        if (users_.state() != xbase::Table::State::Browse)
            users_.cancel();
        return 0;
    }
    return recNo;
}

bool OperatorsStore::isSupervisor(const OperatorRow &row)
{
    if (row.name.compare(data::SupervisorName(), Qt::CaseSensitive) == 0)
        return true;
    // The first row keeps the protection switch and the password rules whatever its name.
    const std::optional<OperatorRow> first = firstRow();
    return first && first->recNo == row.recNo;
}

bool OperatorsStore::deleteOperator(int recNo)
{
    const std::optional<OperatorRow> r = row(recNo);
    if (!r || isSupervisor(*r))
        return false;
    if (!goToRow(recNo))
        return false;
    try {
        users_.remove();
        return true;
    } catch (const xbase::Error &e) {
        lastError_ = QString::fromStdString(e.what());
        return false;
    }
}

bool OperatorsStore::saveNames(int recNo, const QString &loginName, const QString &surname,
                               const QString &firstName, const QString &patronymic)
{
    return write(recNo, [&](xbase::Table &t) {
        setField(t, "NAME", loginName.trimmed());
        setField(t, "FAM_OP", surname.trimmed());
        setField(t, "IMIA_OP", firstName.trimmed());
        setField(t, "OTCH_OP", patronymic.trimmed());
    });
}

bool OperatorsStore::SaveOperatorRights(int recNo, const RightsFlags &rights, int vuf,
                                        const QString &idforms)
{
    return write(recNo, [&](xbase::Table &t) {
        setField(t, "FLAGS", FormatRights(rights));
        setNumber(t, "VUF", vuf);
        setField(t, "IDFORMS", idforms.trimmed());
    });
}

UserInfo UserFromRow(const OperatorRow &row)
{
    UserInfo u;
    u.loggedIn = true;
    u.UserLevel = row.level();
    u.name = row.name;
    u.passwordHash = row.parol;
    u.surname = row.surname;
    u.firstName = row.firstName;
    u.patronymic = row.patronymic;
    u.recNo = row.recNo;
    u.UserId = row.id;
    u.rights = ParseRights(row.flags);
    // The HR clerk works with orders whatever his FLAGS say; this is the one place that
    // grants it.
    if (u.UserLevel == QLatin1String("3"))
        u.rights[RightHrOperations - 1] = true;
    u.VUF = row.vuf;
    u.IDFORMS = row.idforms;
    u.OperatorDisplayName = data::OperatorDisplayText(row.surname, row.firstName, row.patronymic,
                                                      row.name, row.level());
    return u;
}

} // namespace data
