// The structure page's logic on the demonstration base's field dictionary: the rows of a kind,
// the reserved fields, the writes of the boxes, new and deleted fields, the archive's
// dictionary, and a row another workstation holds.
#include "object_fixture.h"

#include "lists/objects/field_structure.h"
#include "lists/objects/object_kinds.h"

#include "../../xbase/child_process.h"

namespace objectstest {
namespace {

using lists::FieldStructure;
using FieldStructureTest = ObjectTest;

// A second workstation (list_station.cpp): one command line in, one answer line out.
class Station : public testproc::LineSession
{
public:
    // The locks under test are held between processes, so the second workstation is a separate
    // program started from the build tree. MARDIAN_BINARY_DIR is joined to the path as a string
    // literal, so the build must define it as a quoted macro.
    Station() : LineSession(MARDIAN_BINARY_DIR "/bin/lists_station") {}
};

// Finds a row by its exact name, capitals included, and gives -1 when the list has none. Several
// tests pass the result straight to setCurrentRow, so they rely on the demonstration base having
// that field.
int rowNamed(const FieldStructure &f, const QString &name)
{
    for (int i = 0; i < f.count(); ++i)
        if (f.row(i).name == name)
            return i;
    return -1;
}

std::vector<QString> texts(const common::RecordingMessenger &m, common::MessageKind kind)
{
    return m.texts(kind);
}

TEST_F(FieldStructureTest, ReservedNamesPerKind)
{
    // The pairs sit on both sides of the rule. TN is reserved in SR and TN2 is not, so names are
    // compared whole. JUR1 and JUR12 both count as journals while JURX does not, so the letters
    // JUR alone are not enough. MYLABEL is reserved even in ZT, where TN is free.
    const struct
    {
        const char *kind;
        const char *name;
        bool reserved;
    } cases[] = {
        {"SR", "FAM", true},       {"SR", "SALDO", true},     {"SR", "TN", true},
        {"SR", "INDEKSF", true},   {"SR", "OKLAD", false},    {"SR", "TN2", false},
        {"PSR", "TN", true},       {"PSR", "FAM", false},     {"VOP", "NAMEO", true},
        {"VOP", "COD", true},      {"PRM", "DTTAR", true},    {"PRM", "RS", true},
        {"ARC", "MES", true},      {"ARC", "NC", false},      {"KADRS", "TYPEPR", true},
        {"KADRS", "AUTHOR", true}, {"KADRS", "OKLAD", false}, {"JUR1", "FIO", true},
        {"JUR12", "TN", true},     {"JUR1", "NUMDOC", false}, {"ZT", "TN", false},
        {"ZT", "MYLABEL", true},   {"JURX", "TN", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lists::IsReservedField(c.kind, c.name), c.reserved) << c.kind << " " << c.name;
}

TEST_F(FieldStructureTest, ReservedFieldKeepsItsDefinitionButNotItsComment)
{
    FieldStructure f(dm, "SR");
    ASSERT_TRUE(f.open());
    const int fam = rowNamed(f, "FAM");
    ASSERT_GE(fam, 0);
    f.setCurrentRow(fam);
    const lists::FieldDisplay d = f.display();
    EXPECT_TRUE(d.reserved);
    EXPECT_FALSE(d.lockEnabled);
    EXPECT_FALSE(d.definitionEnabled);
    // The refused writes are tried on one object before the comment, so a write that slipped
    // through would show in the row read back below.
    EXPECT_FALSE(f.writeName("SURNAME", nullptr));
    EXPECT_FALSE(f.writeType("N", 10, 0, nullptr));
    EXPECT_FALSE(f.writeSize(40, 0, nullptr));
    EXPECT_FALSE(f.writeLock(false, nullptr));
    EXPECT_FALSE(f.deleteCurrent(nullptr));
    EXPECT_TRUE(f.writeComment("Фамилия работника", nullptr));
    EXPECT_TRUE(messages().messages.empty()) << "the boxes are disabled: nothing to say";

    // A second object reads the dictionary afresh, so the checks below see what reached STRUC and
    // not what the first object holds in memory.
    FieldStructure again(dm, "SR");
    ASSERT_TRUE(again.open());
    const lists::FieldRow r = again.row(rowNamed(again, "FAM"));
    EXPECT_EQ(r.type, "C");
    // Type C and width 30 show that neither writeType("N", 10, 0) nor writeSize(40, 0) left
    // anything behind.
    EXPECT_EQ(r.width, 30);
    EXPECT_EQ(r.comment, "Фамилия работника");
    EXPECT_EQ(again.count(), f.count());
}

TEST_F(FieldStructureTest, KindIsComparedWholeInTheList)
{
    // Rows of a kind JUR10, whose code begins with JUR1.
    append("STRUC", {{"FILE_COD", "JUR10"},
                     {"FIELD_NUMB", "1"},
                     {"FIELD_NAME", "ALIEN"},
                     {"FIELD_TYPE", "C"},
                     {"FIELD_LEN", "5"}});
    // A search by the beginning of the code would take the JUR10 row for one of JUR1 and list
    // ALIEN here.
    FieldStructure f(dm, "JUR1");
    ASSERT_TRUE(f.open());
    EXPECT_EQ(rowNamed(f, "ALIEN"), -1);
    // Guards the check above: an empty list would also give -1 for ALIEN.
    EXPECT_GE(rowNamed(f, "NUMDOC"), 0);
    FieldStructure ten(dm, "JUR10");
    ASSERT_TRUE(ten.open());
    // The other direction: the longer code does not take in the rows of JUR1, so the one row
    // appended above is the whole list.
    EXPECT_EQ(ten.count(), 1);
}

TEST_F(FieldStructureTest, WidthAndDecimalsStayCoupled)
{
    // A number with decimals needs room for the point and one digit before it, so decimals go no
    // higher than width - 2: 5,4 becomes 5,3 and 2,1 becomes 2,0. At width 1 the result stops at 0
    // instead of going to -1. A logical is one wide whatever was asked, 8 becoming 1, and text
    // keeps its width.
    const struct
    {
        const char *type;
        int width, decimals;
        int coupledWidth, coupledDecimals;
    } cases[] = {
        {"N", 5, 4, 5, 3}, {"N", 10, 2, 10, 2}, {"N", 2, 1, 2, 0},
        {"N", 1, 0, 1, 0}, {"L", 8, 0, 1, 0},   {"C", 30, 0, 30, 0},
    };
    for (const auto &c : cases) {
        const lists::FieldSize s = lists::CoupleSize(c.type, c.width, c.decimals);
        EXPECT_EQ(s.width, c.coupledWidth) << c.type << c.width << "," << c.decimals;
        EXPECT_EQ(s.decimals, c.coupledDecimals) << c.type << c.width << "," << c.decimals;
    }
    // The 2 passed to TypePreset comes back as the decimals of N alone; text, date and logical
    // have 0.
    const struct
    {
        const char *type;
        int width, decimals;
    } presets[] = {{"N", 10, 2}, {"C", 10, 0}, {"D", 8, 0}, {"L", 1, 0}};
    for (const auto &p : presets) {
        const lists::FieldSize s = lists::TypePreset(p.type, 2);
        EXPECT_EQ(s.width, p.width) << p.type;
        EXPECT_EQ(s.decimals, p.decimals) << p.type;
    }
}

TEST_F(FieldStructureTest, NewFieldTakesTheFirstFreeNameBesideTheCurrentRow)
{
    // NEW1 is a field of the object's table, NEW2 a name of the dictionary.
    std::vector<data::StrucDbf> layout{{"TN", "N", 6, 0, {}}, {"NEW1", "C", 5, 0, {}}};
    data::TableObject object(QStringLiteral("object"));
    // CreateDBF gets the full path on disk, while the request below names the same table by a
    // folder with a backslash and a name without extension. Both have to lead to work/object.dbf
    // in the copy.
    const fs::path work = folder_ / "work";
    fs::create_directories(work);
    ASSERT_TRUE(
        dm.CreateDBF(QString::fromStdString((work / "object.dbf").string()), object, layout));
    data::OpenRequest request;
    request.folder = QStringLiteral("work\\");
    request.name = QStringLiteral("object");
    ASSERT_TRUE(dm.OpenApDBF(object, request).ok());
    append("STRUC", {{"FILE_COD", "SR"},
                     {"FIELD_NUMB", "90"},
                     {"FIELD_NAME", "NEW2"},
                     {"FIELD_TYPE", "N"},
                     {"FIELD_LEN", "3"}});
    FieldStructure f(dm, "SR");
    // Without the object's table NEW1 would count as free, since it is in no dictionary row, and
    // the new field would get that name instead of NEW3.
    f.setObjectTable(object.get());
    ASSERT_TRUE(f.open());
    const int before = f.count();
    f.setCurrentRow(1);
    // A copy taken before addField, which makes the new row the current one.
    const lists::FieldRow second = f.current();
    const int row = f.addField(nullptr);
    ASSERT_EQ(row, 2) << "listed right after the current row";
    EXPECT_EQ(f.count(), before + 1);
    const lists::FieldRow r = f.current();
    EXPECT_EQ(r.name, "NEW3");
    EXPECT_EQ(r.comment, "Новый");
    EXPECT_EQ(r.synonym, "Новый");
    EXPECT_EQ(r.type, "N");
    EXPECT_EQ(r.width, 10);
    EXPECT_EQ(r.decimals, 0);
    // The new row takes the number of the row it was added beside, so no other row has to be
    // renumbered to make room.
    EXPECT_EQ(r.number, second.number);
    EXPECT_FALSE(r.locked);
    EXPECT_TRUE(f.display().definitionEnabled);

    // It may be renamed, deleted after the question, and the table keeps its fields.
    EXPECT_TRUE(f.writeName("stag", nullptr));
    // Names are stored in capitals whatever was typed: "stag" becomes STAG.
    EXPECT_EQ(f.current().name, "STAG");
    // The answer is scripted before the call that asks. No leaves the row and returns false, so
    // the second call still finds STAG to delete.
    messages().scriptAnswer(common::DialogResult::No);
    EXPECT_FALSE(f.deleteCurrent(nullptr));
    messages().scriptAnswer(common::DialogResult::Yes);
    EXPECT_TRUE(f.deleteCurrent(nullptr));
    // Two questions, one for each call: a refused deletion is asked about again in full.
    EXPECT_EQ(texts(messages(), common::MessageKind::Confirm),
              (std::vector<QString>{" Хотите удалить поле STAG ?", " Хотите удалить поле STAG ?"}));
    EXPECT_EQ(f.count(), before);
    EXPECT_EQ(rowNamed(f, "STAG"), -1);
    // f was given object.get(), so the table stays open until the last call on f is done.
    dm.CloseTable(object);
}

TEST_F(FieldStructureTest, BoxesRefuseWhatIsNoName)
{
    FieldStructure f(dm, "SR");
    ASSERT_TRUE(f.open());
    // OKLAD is not reserved, so the writes below reach the checks of the text and do not stop at a
    // disabled box.
    f.setCurrentRow(rowNamed(f, "OKLAD"));
    ASSERT_TRUE(f.display().definitionEnabled);
    // The cases run in order on the same row. OKLAD has to come before SALARY: it passes because
    // the search for repeats leaves out the row being edited, and after the renaming it would no
    // longer be the row's own name. FAM belongs to another row and is refused.
    const struct
    {
        const char *name;
        bool written;
        const char *message;
    } names[] = {
        {"1OKLAD", false,
         "Имя поля БД может содержать латинские буквы и цифры и должен "
         "начинаться с буквы!"},
        {"ОКЛАД", false,
         "Имя поля БД может содержать латинские буквы и цифры и должен "
         "начинаться с буквы!"},
        {"FAM", false, "Повторение имени поля БД !"},
        {"OKLAD", true, nullptr}, // its own name
        {"SALARY", true, nullptr},
    };
    for (const auto &c : names) {
        // The messenger collects texts over the whole test; emptied here, it holds just the answer
        // to this name.
        messages().messages.clear();
        EXPECT_EQ(f.writeName(c.name, nullptr), c.written) << c.name;
        if (c.message) {
            EXPECT_EQ(texts(messages(), common::MessageKind::Warning),
                      std::vector<QString>{QString::fromUtf8(c.message)});
        }
    }
    EXPECT_EQ(f.current().name, "SALARY");

    // The first case stores a synonym that the refused ones must leave in place: one begins with a
    // digit, the other contains a space. For the empty text, true means that there is nothing to
    // complain about, not that the row changed.
    const struct
    {
        const char *synonym;
        bool written;
        const char *stored;
    } synonyms[] = {
        {"Оклад2", true, "Оклад2"},
        {"2Оклад", false, "Оклад2"},
        {"Оклад месяца", false, "Оклад2"},
        {"", true, "Оклад2"}, // emptied: nothing is written
    };
    for (const auto &c : synonyms) {
        messages().messages.clear();
        EXPECT_EQ(f.writeSynonym(c.synonym, nullptr), c.written) << c.synonym;
        EXPECT_EQ(f.current().synonym, QString::fromUtf8(c.stored));
        if (!c.written) {
            EXPECT_EQ(texts(messages(), common::MessageKind::Warning),
                      std::vector<QString>{
                          "Синоним может содержать буквы и цифры и должен начинаться с буквы!"});
        }
    }

    // The type goes with its preset, the size with its coupling.
    EXPECT_TRUE(f.writeType("D", 8, 0, nullptr));
    // The chosen type replaces the old width as well as the letter.
    EXPECT_EQ(f.current().type, "D");
    EXPECT_EQ(f.current().width, 8);
    EXPECT_TRUE(f.writeType("N", 5, 4, nullptr));
    // 5 wide leaves 5 - 2 = 3 decimals, so the 4 asked for is cut without a refusal. The 12,2
    // below fits and is kept as given.
    EXPECT_EQ(f.current().decimals, 3);
    EXPECT_TRUE(f.writeSize(12, 2, nullptr));
    EXPECT_EQ(f.current().width, 12);
    EXPECT_EQ(f.current().decimals, 2);
}

TEST_F(FieldStructureTest, ArchiveMarkAndClearingGoTogether)
{
    FieldStructure f(dm, "SR");
    ASSERT_TRUE(f.open());
    // NKAL starts without the archive mark, which the first check relies on.
    f.setCurrentRow(rowNamed(f, "NKAL"));
    EXPECT_FALSE(f.display().clearEnabled);
    EXPECT_FALSE(f.writeClear(true, nullptr)) << "no clearing without the archive";
    ASSERT_TRUE(f.writeArchiv(true, nullptr));
    EXPECT_TRUE(f.display().clearEnabled);
    ASSERT_TRUE(f.writeClear(true, nullptr));
    EXPECT_TRUE(f.current().clear);
    // Taking the archive mark away also drops the clearing set just above; otherwise the row would
    // keep a clearing that its disabled box could no longer remove.
    ASSERT_TRUE(f.writeArchiv(false, nullptr));
    EXPECT_FALSE(f.current().archiv);
    EXPECT_FALSE(f.current().clear);
    EXPECT_FALSE(f.display().clearEnabled);
}

TEST_F(FieldStructureTest, ArchiveDictionaryFollowsMarkedEmployeeFields)
{
    // Reads the archive's dictionary anew at each call, keyed by field name. A map would hide a
    // repeated name by overwriting it, so the count is checked before the row goes in.
    const auto arcRows = [&] {
        FieldStructure arc(dm, "ARC");
        EXPECT_TRUE(arc.open());
        std::map<QString, lists::FieldRow> rows;
        for (int i = 0; i < arc.count(); ++i) {
            EXPECT_EQ(rows.count(arc.row(i).name), 0u) << arc.row(i).name.toStdString();
            rows[arc.row(i).name] = arc.row(i);
        }
        return rows;
    };
    // Run once before counting, so that rows owed to fields already marked in the demonstration
    // base are in `before` and the later difference comes from NKAL alone.
    ASSERT_TRUE(lists::BringArchiveInLine(dm));
    const auto before = arcRows();
    ASSERT_TRUE(before.count("MES"));
    EXPECT_EQ(before.at("MES").type, "C");
    EXPECT_EQ(before.at("MES").width, 6);

    // NKAL gets the mark: one row of its type, the second run adds nothing.
    {
        FieldStructure sr(dm, "SR");
        ASSERT_TRUE(sr.open());
        sr.setCurrentRow(rowNamed(sr, "NKAL"));
        ASSERT_TRUE(sr.writeArchiv(true, nullptr));
    }
    ASSERT_TRUE(lists::BringArchiveInLine(dm));
    // The second run finds NKAL already there. Without that check the archive would gain the field
    // again at each run, and arcRows would report the repeated name.
    ASSERT_TRUE(lists::BringArchiveInLine(dm));
    auto after = arcRows();
    EXPECT_EQ(after.size(), before.size() + 1);
    ASSERT_TRUE(after.count("NKAL"));
    EXPECT_EQ(after.at("NKAL").type, "N");
    EXPECT_EQ(after.at("NKAL").number, 200);
    EXPECT_TRUE(after.at("NKAL").locked);

    // The mark taken away: the row stays.
    {
        FieldStructure sr(dm, "SR");
        ASSERT_TRUE(sr.open());
        sr.setCurrentRow(rowNamed(sr, "NKAL"));
        ASSERT_TRUE(sr.writeArchiv(false, nullptr));
    }
    ASSERT_TRUE(lists::BringArchiveInLine(dm));
    // Compared with `after`, not `before`: taking the mark away does not take the field out of the
    // archive.
    EXPECT_EQ(arcRows().size(), after.size());
    EXPECT_TRUE(messages().messages.empty());

    // The tick beside an archive field's name: the employee table has that field and type.
    FieldStructure arc(dm, "ARC");
    ASSERT_TRUE(arc.open());
    // The name is matched without regard to case, but whole and together with its type: FAM as a
    // number and the beginning FA both fail.
    EXPECT_TRUE(arc.employeeHasField("fam", "C"));
    EXPECT_FALSE(arc.employeeHasField("FAM", "N"));
    EXPECT_FALSE(arc.employeeHasField("FA", "C"));
}

TEST_F(FieldStructureTest, RowHeldElsewhereIsNotWritten)
{
    FieldStructure f(dm, "SR");
    ASSERT_TRUE(f.open());
    f.setCurrentRow(rowNamed(f, "OKLAD"));
    // The station's command takes a record number, so the row is identified by its place in STRUC
    // and not by its place in the list.
    const uint32_t recNo = f.current().recNo;
    Station other;
    // The answer "ok" comes after the lock is taken, so the writes below surely meet it. The
    // station keeps the table open, and with it the lock, until `other` goes at the end of the
    // test.
    ASSERT_EQ(other.ask("lock " + table("STRUC") + " " + std::to_string(recNo)), "ok");
    // The fixture sets the lock wait to 100 ms, so a write to the held row gives up quickly
    // instead of stalling the test.
    EXPECT_FALSE(f.writeName("SALARY", nullptr));
    EXPECT_FALSE(f.writeComment("Другое", nullptr));
    const auto errors = texts(messages(), common::MessageKind::Error);
    // One error for each refused write; a failed name does not silence the comment after it.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[0].startsWith("Не могу записать описание поля OKLAD: "))
        << errors[0].toStdString();
    // The lock stops writers, not readers: the test's own cursor still reads the row. Both the
    // table and the row in memory must keep the old name, or the list would show something that
    // was not written.
    EXPECT_EQ(field("STRUC", recNo, "FIELD_NAME"), "OKLAD");
    EXPECT_EQ(f.current().name, "OKLAD");
}

} // namespace
} // namespace objectstest
