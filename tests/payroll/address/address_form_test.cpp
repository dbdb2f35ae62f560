// The structured address headless: the address text, the field check, the start values, the
// classifier codes and prefixes, the scoped lists and the completion of typed names.
#include "address_fixture.h"

#include "payroll/address/address_form.h"

namespace {

using addresstest::AddressBaseTest;
using data::InfoAddres;
using payroll::AddressForm;
using payroll::AddressLevel;
using Part = InfoAddres::Part;

// Builds a sparse address: parts not listed keep what a default InfoAddres holds, and a part
// listed twice would take the later value. The conversion is from UTF-8 because the values are
// Cyrillic literals.
InfoAddres address(std::initializer_list<std::pair<Part, const char *>> parts)
{
    InfoAddres a;
    for (const auto &[part, value] : parts)
        a[part] = QString::fromUtf8(value);
    return a;
}

// InfoAddres plays two roles in these tests: with address() it usually holds values, here it holds
// the table's field name for the same part. CheckFields and StartValues take such a set of names,
// so a test changes one entry of this complete set to see what that field alone does.
InfoAddres registrationFields()
{
    return address({{Part::Index, "INDEKSR"},
                    {Part::Resp, "RESPR"},
                    {Part::Rayon, "RAYONR"},
                    {Part::City, "CITYR"},
                    {Part::Country, "COUNTRYR"},
                    {Part::Street, "STREETR"},
                    {Part::House, "HOUSER"},
                    {Part::Bulk, "BULKR"},
                    {Part::Flat, "FLATR"}});
}

// The commas stay even when parts are empty, so a part can be found by its position: with no
// district, city or settlement, the region is followed by four commas before the street. The
// digits 1 to 9 in the last case pin the order of the parts, which a mostly empty address would
// not show.
TEST(AddressText, JoinsTheNinePartsWithEightCommas)
{
    struct Case
    {
        InfoAddres values;
        const char *text;
    } cases[] = {
        {{}, ",,,,,,,,"},
        {address({{Part::Index, "620014"},
                  {Part::Resp, "СВЕРДЛОВСКАЯ ОБЛ"},
                  {Part::Street, "ЛЕНИНА ПР-КТ"}}),
         "620014,СВЕРДЛОВСКАЯ ОБЛ,,,,ЛЕНИНА ПР-КТ,,,"},
        {address({{Part::Index, "1"},
                  {Part::Resp, "2"},
                  {Part::Rayon, "3"},
                  {Part::City, "4"},
                  {Part::Country, "5"},
                  {Part::Street, "6"},
                  {Part::House, "7"},
                  {Part::Bulk, "8"},
                  {Part::Flat, "9"}}),
         "1,2,3,4,5,6,7,8,9"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(payroll::AddressText(c.values), QString::fromUtf8(c.text));
}

TEST_F(AddressBaseTest, FieldCheckNamesTheFirstMissingField)
{
    struct Case
    {
        Part part;
        const char *name;
        // An empty string is not the same as nullptr here: it expects a failure whose message
        // quotes an empty field name, as for the district without a name.
        const char *missing; // nullptr: the check passes
    } cases[] = {
        {Part::Flat, "FLATR", nullptr},
        {Part::Index, "", nullptr}, // index, street, house, block, flat may stay unnamed
        {Part::Street, "", nullptr},
        {Part::House, "", nullptr},
        {Part::Rayon, "", ""}, // the four middle parts must be named
        {Part::Country, "NOSUCH", "NOSUCH"},
        {Part::Bulk, "KORPUS", "KORPUS"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The messenger is shared by all the cases, so errors of an earlier case would otherwise
        // be counted in this one.
        messenger.messages.clear();
        InfoAddres names = registrationFields();
        names[c.part] = QString::fromLatin1(c.name);
        AddressForm form(*dm, messenger);
        EXPECT_EQ(form.CheckFields(dm->TableSR.get(), names), c.missing == nullptr);
        const auto errors = messenger.texts(common::MessageKind::Error);
        if (c.missing) {
            // Exactly one error is expected, and the assertion also stops the test before
            // errors[0] could read an empty list.
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], QStringLiteral("В справочнике работников не нахожу поле \"") +
                                     QString::fromLatin1(c.missing) + QStringLiteral("\"!!!"));
        } else {
            EXPECT_TRUE(errors.empty());
        }
    }
    // The viewer: no table, no names.
    AddressForm viewer(*dm, messenger);
    EXPECT_TRUE(viewer.CheckFields(nullptr, {}));
}

TEST_F(AddressBaseTest, StartValuesTakeTheDefaultsOfTheSettings)
{
    AddressForm form(*dm, messenger);
    const InfoAddres names = registrationFields();
    // No values are given, so region and city come from RESP and GOROD, which the fixture's SetUp
    // wrote to the settings. Open() isn't needed for this or for CheckFields.
    InfoAddres start = form.StartValues({}, names);
    EXPECT_EQ(start[Part::Resp], QStringLiteral("СВЕРДЛОВСКАЯ ОБЛ"));
    EXPECT_EQ(start[Part::City], QStringLiteral("ЕКАТЕРИНБУРГ Г"));

    // A settlement without a city keeps the city empty; given values stay.
    start = form.StartValues(address({{Part::Resp, "X"}, {Part::Country, "КОСУЛИНО С"}}), names);
    EXPECT_EQ(start[Part::Resp], QStringLiteral("X"));
    // GOROD is still set at this point. Filling it in would put the settlement КОСУЛИНО under
    // ЕКАТЕРИНБУРГ, a city the caller did not name.
    EXPECT_EQ(start[Part::City], QString());

    // House, block and flat only with their fields.
    InfoAddres noFlat = names;
    // An empty field name means the table has no place for the flat, so the given value 12 is
    // dropped while house 5, whose field is still named, is kept.
    noFlat[Part::Flat].clear();
    start = form.StartValues(address({{Part::House, "5"}, {Part::Flat, "12"}}), noFlat);
    EXPECT_EQ(start[Part::House], QStringLiteral("5"));
    EXPECT_EQ(start[Part::Flat], QString());
}

// A classifier code is two digits of the region, then three each for district, city and
// settlement. The prefixes join the parts found: 66 + 000 gives the city prefix 66000, adding city
// 001 gives the street prefix 66000001, and settlement 001 extends that to 66000001001.
TEST_F(AddressBaseTest, AddressCodeGivesThePrefixesOfThePartsFound)
{
    struct Case
    {
        const char *resp, *rayon, *city, *country;
        const char *error;
        // For district and city "000" means the part was left empty, while "" means it was not
        // found or the region failed. An empty settlement gives "" instead, so it adds nothing to
        // the street prefix.
        const char *district, *cityCode, *village;
        const char *cityPrefix, *streetPrefix;
        bool bySettlement;
    } cases[] = {
        // Empty district and city: the objects directly under the region.
        {"СВЕРДЛОВСКАЯ ОБЛ", "", "", "", "", "000", "000", "", "66000", "66000000", false},
        // The start of a region's name finds it.
        {"СВЕРДЛ", "", "ЕКАТЕРИНБУРГ Г", "", "", "000", "001", "", "66000", "66000001", false},
        {"СВЕРДЛОВСКАЯ ОБЛ", "", "ЕКАТЕРИНБУРГ", "ШАБРОВСКИЙ П", "", "000", "001", "001", "66000",
         "66000001001", true},
        {"СВЕРДЛОВСКАЯ ОБЛ", "БЕЛОЯРСКИЙ Р-Н", "БЕЛОЯРСКИЙ ПГТ", "", "", "005", "001", "", "66005",
         "66005001", false},
        // An unknown district: the cities scoped by the region alone.
        {"СВЕРДЛОВСКАЯ ОБЛ", "НЕТ ТАКОГО", "", "", "", "", "000", "", "66", "66000", false},
        // Lower case is typed as upper case.
        {"свердловская обл", "", "екатеринбург г", "", "", "000", "001", "", "66000", "66000001",
         false},
        {"", "", "", "", "Не задан регион", "", "", "", "", "", false},
        {"КРАСНОДАРСКИЙ ТАЙ", "", "", "", "Регион задан неверно", "", "", "", "", "", false},
    };
    // One form serves all the cases in turn, so they also check that a call leaves nothing of the
    // one before: the two failing regions at the end expect empty codes although the preceding
    // case filled them.
    AddressForm form(*dm, messenger);
    ASSERT_TRUE(form.Open());
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.resp) + "/" + c.rayon + "/" + c.city + "/" + c.country);
        const QString error = form.BuildAddressCode(address({{Part::Resp, c.resp},
                                                             {Part::Rayon, c.rayon},
                                                             {Part::City, c.city},
                                                             {Part::Country, c.country}}));
        EXPECT_EQ(error, QString::fromUtf8(c.error));
        EXPECT_EQ(form.code().district, QString::fromLatin1(c.district));
        EXPECT_EQ(form.code().city, QString::fromLatin1(c.cityCode));
        EXPECT_EQ(form.code().village, QString::fromLatin1(c.village));
        EXPECT_EQ(form.code().cityPrefix(), QString::fromLatin1(c.cityPrefix));
        EXPECT_EQ(form.code().streetPrefix(), QString::fromLatin1(c.streetPrefix));
        EXPECT_EQ(form.streetsBySettlement(), c.bySettlement);
    }
}

// Keeps the order of the rows, so comparing the result checks the sorting of a list as well as its
// contents.
QStringList names(const std::vector<payroll::AddressRow> &rows)
{
    QStringList out;
    for (const payroll::AddressRow &r : rows)
        out << r.name;
    return out;
}

TEST_F(AddressBaseTest, ListsShowTheObjectsUnderTheChosenParts)
{
    AddressForm form(*dm, messenger);
    ASSERT_TRUE(form.Open());
    // Record number 0 starts at the top of the list, and 100 is more than the lists read through
    // it hold. The form is captured by reference, so the result follows the latest
    // BuildAddressCode.
    auto list = [&](AddressLevel level) { return names(form.Rows(level, 0, 100)); };

    ASSERT_EQ(form.BuildAddressCode(
                  address({{Part::Resp, "СВЕРДЛОВСКАЯ ОБЛ"}, {Part::City, "ЕКАТЕРИНБУРГ Г"}})),
              QString());
    EXPECT_EQ(list(AddressLevel::Rayon), QStringList{QStringLiteral("БЕЛОЯРСКИЙ Р-Н")});
    // The district is empty, so the city prefix is 66000. БЕЛОЯРСКИЙ ПГТ has the code 66005001000
    // and stays out.
    EXPECT_EQ(list(AddressLevel::City), QStringList{QStringLiteral("ЕКАТЕРИНБУРГ Г")});
    // The street prefix 66000001 scopes the settlements too: ШАБРОВСКИЙ (66000001001) matches,
    // КОСУЛИНО (66005000001) does not.
    EXPECT_EQ(list(AddressLevel::Country), QStringList{QStringLiteral("ШАБРОВСКИЙ П")});
    // No settlement: the city's streets together with those of its settlements.
    EXPECT_EQ(list(AddressLevel::Street),
              (QStringList{QStringLiteral("ЛЕНИНА ПР-КТ"), QStringLiteral("ЛЕСНАЯ УЛ"),
                           QStringLiteral("МАЛЫШЕВА УЛ")}));

    // Naming the settlement lengthens the prefix to 66000001001. This leaves one ЛЕСНАЯ of the two
    // in the classifier, and the full code in the last cell proves it is the right one.
    ASSERT_EQ(form.BuildAddressCode(address({{Part::Resp, "СВЕРДЛОВСКАЯ ОБЛ"},
                                             {Part::City, "ЕКАТЕРИНБУРГ Г"},
                                             {Part::Country, "ШАБРОВСКИЙ П"}})),
              QString());
    const auto streets = form.Rows(AddressLevel::Street, 0, 100);
    ASSERT_EQ(streets.size(), 1u);
    EXPECT_EQ(streets[0].cells, (QStringList{QStringLiteral("ЛЕСНАЯ УЛ"), QStringLiteral("620905"),
                                             QString(), QStringLiteral("66000001001000100")}));

    // Read in pieces, the list goes on after the last row given.
    ASSERT_EQ(form.BuildAddressCode(
                  address({{Part::Resp, "СВЕРДЛОВСКАЯ ОБЛ"}, {Part::City, "ЕКАТЕРИНБУРГ Г"}})),
              QString());
    // The list runs by name, not by code: ЛЕНИНА, ЛЕСНАЯ, МАЛЫШЕВА. The first piece therefore ends
    // at ЛЕСНАЯ, and its record number, not a count of rows, is what the next call takes to go on.
    const auto first = form.Rows(AddressLevel::Street, 0, 2);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(names(form.Rows(AddressLevel::Street, first.back().recno, 2)),
              QStringList{QStringLiteral("МАЛЫШЕВА УЛ")});
    // The regions are never scoped.
    EXPECT_GE(form.Rows(AddressLevel::Resp, 0, 1000).size(), 85u);
}

TEST_F(AddressBaseTest, TypedNamesAreCompletedUnderTheirPrefix)
{
    AddressForm form(*dm, messenger);
    ASSERT_TRUE(form.Open());
    // CompleteName searches under the prefixes left by this call, so it must come first. All the
    // cases below share it: cities under 66000, streets under 66000001.
    ASSERT_EQ(form.BuildAddressCode(
                  address({{Part::Resp, "СВЕРДЛОВСКАЯ ОБЛ"}, {Part::City, "ЕКАТЕРИНБУРГ Г"}})),
              QString());
    struct Case
    {
        AddressLevel level;
        const char *typed;
        // After a backspace nothing is appended, otherwise the tail just deleted would come
        // straight back.
        bool backspace;
        const char *text;
        // Where the appended tail starts, so that it can be selected and typed over; -1 when
        // nothing was appended. It counts characters, not UTF-8 bytes: "ЕКАТ" gives 4, though it
        // takes 8 bytes.
        int selectFrom;
        // A city gives no index even though ЕКАТЕРИНБУРГ has 620000 in the classifier. МАЛЫШЕВА is
        // found but its own INDEX is empty, so it gives none either.
        const char *index; // nullptr: Index unchanged
    } cases[] = {
        {AddressLevel::City, "ЕКАТ", false, "ЕКАТЕРИНБУРГ Г", 4, nullptr},
        {AddressLevel::City, "ЕКАТ", true, "ЕКАТ", -1, nullptr},
        {AddressLevel::City, "ЕКАТЕРИНБУРГ Г", false, "ЕКАТЕРИНБУРГ Г", -1, nullptr},
        // Typed in lower case: the typed letters stay, the rest is appended.
        {AddressLevel::Resp, "сверд", false, "свердЛОВСКАЯ ОБЛ", 5, nullptr},
        // The "пгт" lies in the district, not under the region directly.
        {AddressLevel::City, "БЕЛ", false, "БЕЛ", -1, nullptr},
        {AddressLevel::Street, "ЛЕН", false, "ЛЕНИНА ПР-КТ", 3, "620014"},
        {AddressLevel::Street, "МАЛЫШЕВА УЛ", false, "МАЛЫШЕВА УЛ", -1, nullptr},
        // No street of that name: no index of the street the soft seek stood on.
        {AddressLevel::Street, "ЛЕО", false, "ЛЕО", -1, nullptr},
        {AddressLevel::Street, "", false, "", -1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // The last argument tells whether the window is set up. With true, "ЛЕН" yields 620014;
        // the check after the loop repeats it with false and expects no index.
        const payroll::AddressCompletion done =
            form.CompleteName(c.level, QString::fromUtf8(c.typed), c.backspace, true);
        EXPECT_EQ(done.text, QString::fromUtf8(c.text));
        EXPECT_EQ(done.selectFrom, c.selectFrom);
        EXPECT_EQ(done.index.has_value(), c.index != nullptr);
        // Both sides are tested because a mismatch has already been reported above, and reading an
        // empty optional would be undefined.
        if (c.index && done.index) {
            EXPECT_EQ(*done.index, QString::fromLatin1(c.index));
        }
    }
    // Before the window is set up a street gives no index.
    EXPECT_FALSE(form.CompleteName(AddressLevel::Street, QStringLiteral("ЛЕН"), false, false)
                     .index.has_value());
}

// The switches belong to the environment shared with other tables, so a search that left one
// changed would alter how later seeks and reads elsewhere behave.
TEST_F(AddressBaseTest, NoEngineSwitchChanges)
{
    // Held by value, since a reference would follow the changes and compare equal to itself.
    const xbase::Settings before = env.settings();
    {
        // The inner block destroys the form before the comparison, so closing it is covered as
        // well as the searches. Both names are cut short to take the search by the start of a
        // name.
        AddressForm form(*dm, messenger);
        ASSERT_TRUE(form.Open());
        form.BuildAddressCode(address({{Part::Resp, "СВЕРДЛ"}, {Part::City, "ЕКАТ"}}));
        form.CompleteName(AddressLevel::Street, QStringLiteral("Л"), false, true);
    }
    EXPECT_EQ(env.settings().softSeek, before.softSeek);
    EXPECT_EQ(env.settings().exact, before.exact);
    EXPECT_EQ(env.settings().hideDeleted, before.hideDeleted);
}

} // namespace
