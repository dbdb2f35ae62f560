// The operators table at start: the built-in first operator, the state codes of USERS.STAT and
// the check that tells whether the base asks for a login.
//
// STAT is three digits: the operator's level and two check digits that follow from it, so that
// a code typed into the table by hand is recognised as such. The first row's level is also the
// protection switch of the whole base: 0 means work without passwords.
#pragma once

#include "data/data_module.h"

#include <QString>

namespace xbase {
class Table;
}

namespace data {

// The three-digit state code of a level 0..9.
QString StateCode(int level);
// Whether the text is a state code: three digits whose last two follow from the first.
bool IsValidStateCode(const QString &stat);
// The first row's code with password protection on (level 1, administrator).
QString DefaultStateCode();
// The first row's code with password protection off (level 0).
QString ProtectionOffCode();

// The built-in operator's login name and default password.
inline QString SupervisorName()
{
    return QStringLiteral("supervisor");
}
inline QString SupervisorPassword()
{
    return QStringLiteral("wurt");
}

// Fills the current row of USERS, which is being edited or appended, with the built-in
// operator: ID 1, "supervisor", the hash of the default password, the default state code and
// every right.
void InitSupervisor(xbase::Table &users);

// Opens USERS on TableUSE, makes sure it has a first operator (the built-in one when the table
// has no row) with a valid state code (rewritten with the default when not), and tells whether
// password protection is on. `userLevel` (may be null) is set to "0", the level before login.
// When USERS cannot be opened or written the message was shown, the result is false and
// `failed` (may be null) is set. The table stays open on TableUSE for the login.
bool CheckUsers(TDMform &dm, QString *userLevel = nullptr, bool *failed = nullptr);

// The role shown for a level: "Администратор", "Бухгалтер", "Кадровик", "Пользователь", or
// "Не определен" for any other.
QString RoleName(const QString &level);

// The operator as the status bar shows him: surname, name and patronymic (or the login name
// when they are empty), then the role in brackets.
QString OperatorDisplayText(const QString &surname, const QString &firstName,
                            const QString &patronymic, const QString &loginName,
                            const QString &level);

} // namespace data
