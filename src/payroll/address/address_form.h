// The logic of the structured-address window, without widgets: the address classifier's five
// tables of the base's KLADR folder, the check of the employee table's address fields, the start
// values with the defaults of ZSETUP, the classifier codes of the parts chosen so far and the
// look-up list each level shows under them, and the completion of a name while it is typed.
//
// Every seek passes its soft-seek and exact switches itself, so nothing here changes the
// engine's process-wide switches.
#pragma once

#include "data/handover.h"
#include "data/table_object.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace xbase {
class Table;
}
namespace data {
class TDMform;
}
namespace common {
class Messenger;
}

namespace payroll {

// The five levels chosen from the classifier, in the order of their panels.
enum class AddressLevel
{
    Resp,
    Rayon,
    City,
    Country,
    Street,
};
constexpr int kAddressLevels = 5;

// The address part a level fills.
data::InfoAddres::Part PartOfLevel(AddressLevel level);

// The nine values joined by "," in their order, with no blanks added: always eight commas.
QString AddressText(const data::InfoAddres &values);

// The classifier codes of the parts chosen so far and the key prefixes they give.
struct AddressCode
{
    QString region;   // KOD of REGIONS, 2 characters; empty when the region is not found
    QString district; // "000" for an empty district, empty when not found
    QString city;     // "000" for an empty city, empty when not found
    QString village;  // empty for an empty or unknown settlement

    QString districtPrefix() const { return region; }
    QString cityPrefix() const { return region + district; }
    QString villagePrefix() const { return region + district + city; }
    QString streetPrefix() const { return region + district + city + village; }
};

// One column of a level's look-up list.
struct AddressColumn
{
    QString title;
    const char *field;
};

// One row of a level's look-up list: the cells of its columns and the row's NAME.
struct AddressRow
{
    QStringList cells;
    QString name;
    uint32_t recno = 0;
};

// What completing a typed name gives.
struct AddressCompletion
{
    QString text;                 // the field's new text (the typed one when nothing was completed)
    int selectFrom = -1;          // where the appended rest begins; -1: nothing appended
    std::optional<QString> index; // a street's postal index for "Индекс"
};

class AddressForm
{
public:
    AddressForm(data::TDMform &dm, common::Messenger &messenger);
    ~AddressForm();
    AddressForm(const AddressForm &) = delete;
    AddressForm &operator=(const AddressForm &) = delete;

    // The employee table's fields of the parts, in the opening's order: index, house, block and
    // flat and street only when named; region, district, city and settlement always (an empty
    // name is a missing field). No table: every name passes. The first missing field is shown
    // ("В справочнике работников не нахожу поле "X"!!!") and the answer is false.
    bool CheckFields(const xbase::Table *employees, const data::InfoAddres &fieldNames);

    // Opens the five classifier tables read-only; false when one would not open (the opener
    // showed why).
    bool Open();
    void Close();

    // The values the window starts with: the region of ZSETUP.RESP when none is given, the city
    // of ZSETUP.GOROD when neither a city nor a settlement is given; house, block and flat only
    // when their fields are named.
    data::InfoAddres StartValues(const data::InfoAddres &values,
                                 const data::InfoAddres &fieldNames) const;

    // Finds the codes of the parts typed (upper-cased) and scopes the four lower tables to
    // them. The answer is the error line's text: "Не задан регион", "Регион задан неверно" or
    // empty.
    QString BuildAddressCode(const data::InfoAddres &texts);
    const AddressCode &code() const { return code_; }
    // Whether the street list is scoped by settlement (tag CODE1) rather than by city (CODE).
    bool streetsBySettlement() const { return !code_.village.isEmpty(); }

    // The level's look-up list as the last BuildAddressCode scoped it.
    static std::vector<AddressColumn> Columns(AddressLevel level);
    // Up to `count` rows of the level's list after the row `after` (0: from the first), in the
    // list's order.
    std::vector<AddressRow> Rows(AddressLevel level, uint32_t after, int count);

    // The completion of the typed text of a level: the rest of the name the classifier has
    // under the current prefixes appended. Nothing is appended after a Backspace. A street's
    // index is offered once the window is set up, when the street shown is the one typed.
    AddressCompletion CompleteName(AddressLevel level, const QString &text, bool afterBackspace,
                                   bool setUp);

    // Saving: the values go to the data module's AddressHandOver.
    void HandOver(const data::InfoAddres &values);

private:
    xbase::Table *table(AddressLevel level) const;
    QString seekKey(AddressLevel level, const QString &text) const;
    // Seeks the key without soft seek: a shorter key finds the start of a longer one. The
    // found row's CODE characters [from, from + 3), or empty.
    QString seekCodePart(xbase::Table &t, const QString &key, int from);

    data::TDMform &dm_;
    common::Messenger &messenger_;
    std::array<data::TableObject, kAddressLevels> tables_{
        data::TableObject{QStringLiteral("TableReg")},
        data::TableObject{QStringLiteral("TableRay")},
        data::TableObject{QStringLiteral("TableCity")},
        data::TableObject{QStringLiteral("TableVillage")},
        data::TableObject{QStringLiteral("TableStreet")}};
    AddressCode code_;
};

} // namespace payroll
