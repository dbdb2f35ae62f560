// The first operator and the state codes of USERS.
#include "data/users_setup.h"

#include "common/password_hash.h"
#include "xbase/error.h"
#include "xbase/table.h"

namespace data {

namespace {

// The two check digits of a level. Any fixed rule would do; this one gives every level its own
// pair, so that a level changed by hand without its digits is caught.
QString checkDigits(int level)
{
    const int second = (7 * level + 3) % 10;
    const int third = (3 * level + 2 * second + 1) % 10;
    return QString::number(second) + QString::number(third);
}

// Every right of the rights string is granted: the built-in administrator must be able to open
// every window, the operators window among them, on a fresh base.
const QString kAllRights = QStringLiteral("11111111111111111");

void setField(xbase::Table &t, const char *name, const QString &value)
{
    const int i = t.fieldIndex(name);
    if (i >= 0)
        t.setText(i, value.toStdString());
}

QString fieldText(const xbase::Table &t, const char *name)
{
    const int i = t.fieldIndex(name);
    return i >= 0 ? QString::fromStdString(t.text(i)) : QString();
}

} // namespace

QString StateCode(int level)
{
    const int l = qBound(0, level, 9);
    return QString::number(l) + checkDigits(l);
}

bool IsValidStateCode(const QString &stat)
{
    const QString s = stat.trimmed();
    if (s.size() != 3)
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return s.mid(1) == checkDigits(s.at(0).digitValue());
}

QString DefaultStateCode()
{
    return StateCode(1);
}

QString ProtectionOffCode()
{
    return StateCode(0);
}

void InitSupervisor(xbase::Table &users)
{
    setField(users, "ID", QStringLiteral("1"));
    setField(users, "NAME", SupervisorName());
    setField(users, "PAROL", common::HashPassword(SupervisorPassword()));
    setField(users, "STAT", DefaultStateCode());
    setField(users, "FLAGS", kAllRights);
}

bool CheckUsers(TDMform &dm, QString *userLevel, bool *failed)
{
    if (failed)
        *failed = true;
    if (userLevel)
        *userLevel = QStringLiteral("0");
    OpenRequest request;
    request.folder = QStringLiteral("DBF\\");
    request.name = QStringLiteral("USERS");
    if (!dm.OpenApDBF(dm.TableUSE, request).ok())
        return false;
    xbase::Table &users = *dm.TableUSE.get();
    try {
        users.setOrder("");
        users.goTop();
        if (users.eof()) {
            users.append();
            InitSupervisor(users);
            users.post();
        }
        // A state code that breaks the rule was not written by the program: the base is put
        // back under protection rather than trusting it.
        if (!IsValidStateCode(fieldText(users, "STAT"))) {
            users.edit();
            setField(users, "STAT", DefaultStateCode());
            users.post();
        }
        if (failed)
            *failed = false;
        return fieldText(users, "STAT").trimmed().at(0) != QLatin1Char('0');
    } catch (const xbase::Error &e) {
        dm.messenger().ErrorBox(nullptr, QStringLiteral("Файл пользователей: ") +
                                             QString::fromStdString(e.what()));
        return false;
    }
}

QString RoleName(const QString &level)
{
    const QString l = level.trimmed().left(1);
    if (l == QLatin1String("0") || l == QLatin1String("1"))
        return QStringLiteral("Администратор");
    if (l == QLatin1String("2"))
        return QStringLiteral("Бухгалтер");
    if (l == QLatin1String("3"))
        return QStringLiteral("Кадровик");
    if (l == QLatin1String("4"))
        return QStringLiteral("Пользователь");
    return QStringLiteral("Не определен");
}

QString OperatorDisplayText(const QString &surname, const QString &firstName,
                            const QString &patronymic, const QString &loginName,
                            const QString &level)
{
    QString name = (surname.trimmed() + QLatin1Char(' ') + firstName.trimmed() + QLatin1Char(' ') +
                    patronymic.trimmed())
                       .simplified();
    if (name.isEmpty())
        name = loginName.trimmed();
    return name + QStringLiteral(" (") + RoleName(level) + QLatin1Char(')');
}

} // namespace data
