// The operators table USERS as the login and the operators windows use it.
//
// One row per operator; the first row in table order is the built-in "supervisor", whose state
// code is also the protection switch of the whole base and whose PARM keeps the password rules.
// Passwords are kept as salted hashes (common/password_hash.h). A row written by an older
// program may still hold its password in plain text: it is accepted once and replaced by its
// hash on the spot, so no plain text survives a successful login.
//
// The store works on a table cursor it does not own (the data module's TableUSE, or the test's
// own). Failures of the engine are caught and kept in lastError(); nothing is half written.
#pragma once

#include "data/user_info.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace xbase {
class Table;
}

namespace data {

struct OperatorRow
{
    int recNo = 0;
    int id = 0;
    QString name; // trimmed
    QString parol;
    QString stat;
    QString surname, firstName, patronymic;
    QString flags;
    int vuf = 0;
    QString idforms;

    // The level digit: the first character of STAT ("" when STAT is empty).
    QString level() const { return stat.trimmed().left(1); }
};

// The password rules of the first row's PARM.
struct PasswordRules
{
    bool ignoreCase = false;              // 1: login compares the Latin letters without case
    bool adminMayChangePasswords = false; // 2: an administrator sets other operators' passwords
    bool userMayChangeOwn = false;        // 3: an operator changes his own password

    static PasswordRules parse(const QString &parm);
    QString format() const;
};

class OperatorsStore
{
public:
    explicit OperatorsStore(xbase::Table &users) : users_(users) {}

    // Every operator in table order.
    std::vector<OperatorRow> rows();
    // The operator whose trimmed name equals the trimmed `name`.
    std::optional<OperatorRow> findByName(const QString &name);
    std::optional<OperatorRow> row(int recNo);
    // The first row in table order, the built-in operator; none when the table is empty.
    std::optional<OperatorRow> firstRow();

    PasswordRules rules();
    // Whether the first row's state code switches password protection on.
    bool protectionOn();
    // Writes the switch and the rules into the first row.
    bool saveProtection(bool on, const PasswordRules &rules);

    // Whether `typed` is the operator's password. A stored hash is checked as it is; a stored
    // plain text (an older program's) is compared trimmed, under the case rule, and on success
    // replaced by its hash, which `row.parol` then carries.
    bool checkPassword(OperatorRow &row, const QString &typed, bool ignoreCase);
    // Stores the hash of the trimmed password.
    bool setPassword(int recNo, const QString &password);

    // Appends an operator with the next free ID; returns his record number, 0 on failure.
    int AddOperator(const QString &loginName, const QString &password, const QString &patronymic,
                    const QString &firstName, const QString &surname, int level);
    // Whether the name is that of an operator already (trimmed, exact).
    bool nameTaken(const QString &name);
    // The built-in operator can never be deleted: he holds the base's protection switch.
    bool isSupervisor(const OperatorRow &row);
    // Deletes the operator; false for the built-in one or on failure.
    bool deleteOperator(int recNo);

    bool saveNames(int recNo, const QString &loginName, const QString &surname,
                   const QString &firstName, const QString &patronymic);
    bool SaveOperatorRights(int recNo, const RightsFlags &rights, int vuf, const QString &idforms);

    const QString &lastError() const { return lastError_; }
    xbase::Table &table() const { return users_; }

private:
    OperatorRow readCurrent();
    bool goToRow(int recNo);
    template <typename Fn> bool write(int recNo, Fn &&fill);

    xbase::Table &users_;
    QString lastError_;
};

// The operator as the main window keeps him after a successful login. The HR clerk's level
// grants the HR right whatever FLAGS says.
UserInfo UserFromRow(const OperatorRow &row);

} // namespace data
