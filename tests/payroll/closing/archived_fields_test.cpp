// The bases that come with the program can be closed: every employee field their dictionary
// flags for the archive is an ARCHIV field of the same name, type, width and decimals, and every
// field flagged to be cleared is an employee field.
#include "../../data/base_files_fixture.h"
#include "closing_fixture.h"

namespace closingtest {
namespace {

void expectArchivedFieldsMatch(const fs::path &base)
{
    std::map<std::string, xbase::FieldInfo> archiv, sprrab;
    xbase::Environment env;
    for (auto [name, into] : {std::pair{"DBF/ARCHIV", &archiv}, std::pair{"DBF/SPRRAB", &sprrab}}) {
        xbase::OpenOptions o;
        o.path = xbase::Environment::tablePath((base / name).string());
        o.openIndex = false;
        o.readOnly = true;
        const auto table = env.open(o);
        for (const xbase::FieldInfo &f : table->fields())
            (*into)[f.name] = f;
    }
    int archived = 0, cleared = 0;
    for (const TableRow &r : rowsWhere(rowsOf(base, "DBF/STRUC"), {{"FILE_COD", "SR"}})) {
        const std::string name = r.at("FIELD_NAME");
        if (r.at("CLEAR") == "T") {
            ++cleared;
            EXPECT_TRUE(sprrab.count(name)) << name;
        }
        if (r.at("ARCHIV") != "T")
            continue;
        ++archived;
        ASSERT_TRUE(archiv.count(name)) << name << " is not in ARCHIV";
        const xbase::FieldInfo &f = archiv.at(name);
        EXPECT_EQ(std::string(1, f.type), r.at("FIELD_TYPE")) << name;
        EXPECT_EQ(std::to_string(f.length), r.at("FIELD_LEN")) << name;
        EXPECT_EQ(std::to_string(f.decimals), r.at("FIELD_DEC")) << name;
    }
    EXPECT_GT(archived, 0);
    EXPECT_EQ(cleared, 2); // the timesheet: DEN and CHAS
}

TEST(BaseArchivedFields, OfTheEmptyBaseMatchArchiv)
{
    const testbase::GeneratedBase base("payroll_empty_", testbase::writeEmptyBase);
    expectArchivedFieldsMatch(base.path());
}

TEST(BaseArchivedFields, OfTheDemoBaseMatchArchiv)
{
    const testbase::GeneratedBase base("payroll_demo_struc_", basefiles::writeDemoBase);
    expectArchivedFieldsMatch(base.path());
}

} // namespace
} // namespace closingtest
