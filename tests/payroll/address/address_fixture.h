// The base of the address tests: the repository's empty base with a small classifier of the
// Sverdlovsk region in the shape the KLADR loader writes (NAME = name, a blank and the type), and
// ZSETUP's default region and city set. A data module over a fresh copy of it.
#pragma once

#include "../../lang/generated_base.h"
#include "../../lang/lang_test_util.h"

#include "xbase/table.h"

#include <gtest/gtest.h>

namespace addresstest {

namespace fs = std::filesystem;

inline langbase::Row kladrRow(const std::string &name, const std::string &socr,
                              const std::string &code, const std::string &index = {})
{
    return {{"NAME", name + " " + socr}, {"SOCR", socr}, {"CODE", code}, {"INDEX", index}};
}

// Adds the classifier rows: a district, a city directly under the region and a "пгт" in the
// district, a settlement of the city and one of the district, and streets of the city, of its
// settlement and of the "пгт".
inline void addClassifier(mkbase::BaseSource &source)
{
    langbase::addRows(source, "KLADR", "DISTRICT",
                      {kladrRow("БЕЛОЯРСКИЙ", "Р-Н", "66005000000", "624030")});
    langbase::addRows(source, "KLADR", "CITY",
                      {kladrRow("ЕКАТЕРИНБУРГ", "Г", "66000001000", "620000"),
                       kladrRow("БЕЛОЯРСКИЙ", "ПГТ", "66005001000", "624030")});
    langbase::addRows(source, "KLADR", "VILLAGE",
                      {kladrRow("ШАБРОВСКИЙ", "П", "66000001001", "620905"),
                       kladrRow("КОСУЛИНО", "С", "66005000001", "624051")});
    langbase::addRows(source, "KLADR", "STREET",
                      {kladrRow("ЛЕНИНА", "ПР-КТ", "66000001000000100", "620014"),
                       kladrRow("МАЛЫШЕВА", "УЛ", "66000001000000200"),
                       kladrRow("ЛЕСНАЯ", "УЛ", "66000001001000100", "620905"),
                       kladrRow("ЛЕСНАЯ", "УЛ", "66005001000000100", "624030")});
}

inline const fs::path &addressBase()
{
    static const testbase::GeneratedBase base("address_base_", [](const fs::path &out) {
        mkbase::BaseSource source = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
        addClassifier(source);
        langbase::writeIndexedBase(source, out);
    });
    return base.path();
}

class AddressBaseTest : public ::testing::Test, protected langbase::BaseCopy
{
protected:
    AddressBaseTest() : BaseCopy(addressBase(), "address_") {}

    void SetUp() override
    {
        open();
        if (HasFatalFailure())
            return;
        setSetting("RESP", "СВЕРДЛОВСКАЯ ОБЛ");
        setSetting("GOROD", "ЕКАТЕРИНБУРГ Г");
    }
    void TearDown() override { close(); }

    void setSetting(const char *field, const char *value)
    {
        xbase::Table &set = *dm->TableSet.get();
        set.goTop();
        set.edit();
        set.setText(set.fieldIndex(field), value);
        set.post();
    }
};

} // namespace addresstest
