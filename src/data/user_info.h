// The logged-in operator and his rights.
//
// UserInfo is what the main window keeps of the operator once the login is over: every window
// reads his level and rights from it, and HasAccess tests an access string against it. Before
// the login (and for the whole run when the base works without passwords) it holds level "0"
// with every right, which is what a default-constructed UserInfo is.
//
// Rights are numbered 1..17 as the characters of USERS.FLAGS.
#pragma once

#include <QString>

#include <array>

namespace data {

// The rights by their number in USERS.FLAGS.
enum Right : int
{
    RightEditEmployees = 1,
    RightAddEmployees = 2,
    RightEditPaymentTypes = 3,
    RightAddPaymentTypes = 4,
    RightEditOrganisation = 5,
    RightEditCalendars = 6,
    RightCloseMonth = 7,
    RightService = 8,
    RightEditAlgorithms = 9,
    RightEditReports = 10,
    RightHrOperations = 11,
    RightEditTimesheet = 12,
    RightEditArchive = 13,
    RightManualEntries = 14,
    RightRunCalculation = 15,
    RightEditPersons = 16,
    RightAdministration = 17,
};

constexpr int kRightCount = 17;

// The caption of right n (1..17) in the rights check group "Полномочия"; empty for any other n.
QString RightCaption(int n);
// The order in which the check group lists the rights: item k shows right RightsGroupOrder()[k].
const std::array<int, kRightCount> &RightsGroupOrder();

// The 17 rights as flags: right n is rights[n - 1].
using RightsFlags = std::array<bool, kRightCount>;
// Character n of FLAGS equal to '1' grants right n; anything else, a missing character included,
// refuses it.
RightsFlags ParseRights(const QString &flags);
// The 17 characters '1' or '0'.
QString FormatRights(const RightsFlags &rights);
RightsFlags AllRights();

// The menu font sizes read by LoadMenuSizes, in the order of their keys.
enum MenuSize : int
{
    SizeMainMenu,
    SizeSelfMenu,
    SizeFindMenu,
    SizeFilterMenu,
    SizeContexMenu,
    SizeMainPanel,
};
constexpr int kMenuSizeCount = 6;

struct UserInfo
{
    bool loggedIn = false;
    QString UserLevel = QStringLiteral("0"); // "0".."4"; the first character of USERS.STAT
    QString name;                            // USERS.NAME, trimmed
    QString OperatorDisplayName;             // full name (or login name) and the role in brackets
    // USERS.PAROL as stored: the salted hash of the password, never the password itself. Empty
    // when nobody logged in.
    QString passwordHash;
    QString surname, firstName, patronymic;
    int recNo = 0; // the operator's USERS record number
    int UserId = 0;
    RightsFlags rights = AllRights();
    int VUF = 0;
    QString IDFORMS;
    std::array<int, kMenuSizeCount> menuSizes{8, 8, 8, 8, 8, 8};

    bool hasRight(int n) const { return n >= 1 && n <= kRightCount && rights[size_t(n - 1)]; }
};

// Whether an access string admits the operator: an empty string admits everyone; otherwise
// character n (1..4) equal to '1' admits level n; level "0" is always admitted and level "2"
// also with the HR right. Any other level is refused.
bool HasAccess(const QString &access, const UserInfo &user);

} // namespace data
