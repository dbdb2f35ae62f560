#include "data/user_info.h"

namespace data {

QString RightCaption(int n)
{
    static const char *const captions[kRightCount] = {
        "Править справочник сотрудников",
        "Вносить новых сотрудников",
        "Править справочник видов оплат",
        "Вносить новые виды оплат",
        "Править параметры организации",
        "Править рабочие календари",
        "Завершение месяца",
        "Сервисные функции ",
        "Править свойства алгоритмов",
        "Править свойства отчетов",
        "Кадровые операции",
        "Править табельные данные",
        "Править архив документов",
        "Ручной ввод документов",
        "Выполнять расчет видов оплат",
        "Править список физических лиц",
        "Администрирование",
    };
    if (n < 1 || n > kRightCount)
        return {};
    return QString::fromUtf8(captions[n - 1]);
}

const std::array<int, kRightCount> &RightsGroupOrder()
{
    // Three columns: the employee and timesheet rights, then pay entries and calculation, then
    // the organisation, editors and service.
    static const std::array<int, kRightCount> order{1,  2, 12, 13, 3,  4, 14, 15, 16,
                                                    11, 5, 6,  9,  10, 8, 17, 7};
    return order;
}

RightsFlags ParseRights(const QString &flags)
{
    RightsFlags rights{};
    for (int i = 0; i < kRightCount; ++i)
        rights[size_t(i)] = i < flags.size() && flags.at(i) == QLatin1Char('1');
    return rights;
}

QString FormatRights(const RightsFlags &rights)
{
    QString out;
    for (bool granted : rights)
        out.append(granted ? QLatin1Char('1') : QLatin1Char('0'));
    return out;
}

RightsFlags AllRights()
{
    RightsFlags rights{};
    rights.fill(true);
    return rights;
}

bool HasAccess(const QString &accessString, const UserInfo &user)
{
    // A character field comes padded with blanks; a blank string is an empty one.
    QString access = accessString;
    while (access.endsWith(QLatin1Char(' ')))
        access.chop(1);
    if (access.isEmpty())
        return true;
    const QString &level = user.UserLevel;
    if (level == QLatin1String("0"))
        return true;
    auto admits = [&access](int n) {
        return access.size() >= n && access.at(n - 1) == QLatin1Char('1');
    };
    if (level == QLatin1String("1"))
        return admits(1);
    if (level == QLatin1String("2"))
        return admits(2) || user.hasRight(RightHrOperations);
    if (level == QLatin1String("3"))
        return admits(3);
    if (level == QLatin1String("4"))
        return admits(4);
    return false;
}

} // namespace data
