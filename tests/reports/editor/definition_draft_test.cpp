// The definition editor's draft of a MASSOT row: what it shows when loaded (defaults, kind
// rules, groups, access) and what one save writes back, on small tables made by the tests.
#include "../base_fixture.h"

#include "reports/definitions/definition_record.h"
#include "reports/definitions/report_kinds.h"
#include "reports/definitions/text_formats.h"
#include "reports/editor/definition_draft.h"

#include "data/user_info.h"

#include <functional>

using namespace reports;
using namespace reportstest;
using namespace Qt::StringLiterals;

namespace {

// A definition whose colours are set and whose texts hold a column, a sum line, a parameter,
// templates and both conditions.
ReportDefinition stored(const QString &family, const QString &kind)
{
    // Tests compare against these values, so a new one must survive a load and save unchanged.
    // MONTH, NORAS and ID_GR are left out here and set by the tests that need them.
    ReportDefinition d;
    d.ID = family;
    d.ID_OT = kind;
    d.NAMEOT = u"Свод"_s;
    d.NO_OT = 5;
    d.NPP = 5;
    d.STRLIST = 40;
    // Some colours must be non-zero: a row whose colours are all 0 opens with the default look,
    // and the save without changes would then alter the row.
    d.COLOR_TL = d.COLOR_ML = d.COLOR_BORD = 0x808080;
    d.COLOR_TF = d.COLOR_MF = 0xF0F0F0;
    d.COLOR_IL = 0x101010;
    d.COLOR_IT = 0x0000FF;
    d.COLOR_IF = 0xE0E0E0;
    d.SRIFT_ITOG = u"Courier New"_s;
    d.SIZE_ITOG = 11;
    d.STYLE_ITOG = u"0110"_s;
    d.STYLE = u"1"_s; // a short style text: kept as stored while its flags do not change
    // An empty text stands for no flags set; switching flag 1 on in the draft turns it into "010".
    d.ACC = u""_s;
    // One column: a line of attributes, then its formula between <Formula> and <\Formula>, then a
    // blank line. The closing marker has a backslash, which the refused formula test relies on.
    d.REC = u"Name=\"Сумма\", Type=\"N\", Len=\"12\", Dec=\"2\";\r\n<Formula>\r\nС=1\r\n"
            "<\\Formula>\r\n\r\n"_s;
    d.SUM = u"Name=\"Итого\", Type=\"N\", Len=\"12\";\r\n\r\n"_s;
    d.PARM = u"Name=\"Дата\", Msg=\"Дата выплаты\", Type=\"D\", Len=\"10\";\r\n"_s;
    // The draft shows MaskMain as masks.MaskInfo for the SUM kind, so the templates case edits one
    // name and reads back the other.
    d.ZAG = u"MaskMain=\"Sablon\\Info.rtf\", MaskTitle=\"Sablon\\Title.rvf\";\r\n"_s;
    // Two conditions in one text: the lines before <CondisionInfo> are the employee condition, the
    // lines after it concern accruals. The tests compare the whole text, so the spelling of the
    // markers and the line ends count.
    d.USLOT = u"TN>100\r\n<CondisionInfo>\r\nVO=1\r\n<\\Condision>\r\n"_s;
    d.FORMULA = u"С = 1"_s;
    d.BEFOR = u"Х = 0"_s;
    return d;
}

// The tests share one path: append puts a row into the table and gives its record number, load
// builds the draft from that row, SaveDraft writes it back, and reread takes the row from the
// table without going through the draft.
class DraftTest : public ReportsBaseTest
{
protected:
    int append(const ReportDefinition &d) { return AppendDefinition(dm, d); }
    // The check is EXPECT because ASSERT can't be used in a function that returns a value. When no
    // draft comes back the test is marked failed and goes on with a default one.
    DefinitionDraft load(int recNo)
    {
        std::optional<DefinitionDraft> d = LoadDraft(dm, recNo, user, messenger);
        EXPECT_TRUE(d.has_value());
        return d ? *d : DefinitionDraft{};
    }
    // A row that can't be read comes back as a default ReportDefinition, so a failed read shows
    // only when a test compares a field with a value that differs from the default.
    ReportDefinition reread(int recNo)
    {
        return LoadDefinition(dm, recNo).value_or(ReportDefinition{});
    }

    // Passed to LoadDraft, which settles the access rule from it; a test that changes the level
    // must do so before calling load.
    data::UserInfo user; // level "0"
};

} // namespace

// Every control's field: changed in the draft, saved, read back from the table.
TEST_F(DraftTest, EveryEditedFieldIsSavedAndReadBack)
{
    // One control or group of controls: edit changes the draft as the editor would, and stored
    // checks the row read back. The lambdas take auto, and std::function fixes their argument
    // types.
    struct Case
    {
        const char *field;
        std::function<void(DefinitionDraft &)> edit;
        std::function<bool(const ReportDefinition &)> stored;
    };
    // An edit should give a value that differs from the one in stored(), as STRLIST does by going
    // from 40 to 33. With an equal value the case would pass even if nothing were saved.
    const std::vector<Case> cases{
        {"NAMEOT", [](auto &d) { d.row.NAMEOT = u"Новый свод"_s; },
         [](auto &r) { return r.NAMEOT == u"Новый свод"_s; }},
        {"NPP", [](auto &d) { d.row.NPP = 77; }, [](auto &r) { return r.NPP == 77; }},
        {"ID_SYSTEM", [](auto &d) { d.row.ID_SYSTEM = u"СВОД"_s; },
         [](auto &r) { return r.ID_SYSTEM == u"СВОД"_s; }},
        {"TYPEDAT", [](auto &d) { d.row.TYPEDAT = 1; }, [](auto &r) { return r.TYPEDAT == 1; }},
        {"menu flags",
         [](auto &d) { d.row.MAIN_MENU = d.row.BOLD_MENU = d.row.SPEED = d.row.LINEBEFOR = true; },
         [](auto &r) { return r.MAIN_MENU && r.BOLD_MENU && r.SPEED && r.LINEBEFOR; }},
        {"rows per sheet", [](auto &d) { d.row.STRLIST = 33, d.row.STRFIRST = 20; },
         [](auto &r) { return r.STRLIST == 33 && r.STRFIRST == 20; }},
        {"margins and orientation",
         [](auto &d) {
             d.row.TOP = 1, d.row.BOTTOM = 2, d.row.LEFT = 3, d.row.RIGHT = 4, d.row.ORIENT = 1;
         },
         [](auto &r) {
             return r.TOP == 1 && r.BOTTOM == 2 && r.LEFT == 3 && r.RIGHT == 4 && r.ORIENT == 1;
         }},
        {"run keys", [](auto &d) { d.row.KEY_1 = 1, d.row.KEY_3 = 1; },
         [](auto &r) { return r.KEY_1 == 1 && r.KEY_2 == 0 && r.KEY_3 == 1; }},
        {"page flags",
         [](auto &d) {
             d.row.NUM_LIST = d.row.NUM_COLS = d.row.DAT_TIME = d.row.EDITREP = true;
             d.row.HEADFIRST = d.row.FOOTLAST = d.row.NOWDATE = d.row.PUT_DATE = true;
         },
         [](auto &r) {
             return r.NUM_LIST && r.NUM_COLS && r.DAT_TIME && r.EDITREP && r.HEADFIRST &&
                    r.FOOTLAST && r.NOWDATE && r.PUT_DATE;
         }},
        {"totals",
         [](auto &d) { d.row.ITOG = d.row.ITOG_LIST = d.row.ITOG_CELLS = d.row.ITOGSEP = true; },
         [](auto &r) { return r.ITOG && r.ITOG_LIST && r.ITOG_CELLS && r.ITOGSEP; }},
        {"body font",
         [](auto &d) {
             // Font style is edited through d.style, not through d.row.STYLE. Once the flags
             // change, the short stored "1" is replaced by the full four digits: bold off and
             // italic on give "0100".
             d.row.SRIFT = u"Arial"_s, d.row.SIZE = 12, d.style.bold = false, d.style.italic = true;
         },
         [](auto &r) { return r.SRIFT == u"Arial"_s && r.SIZE == 12 && r.STYLE == u"0100"_s; }},
        {"table look",
         [](auto &d) {
             d.row.BORDERT = 2, d.row.BORDERW = 3, d.row.BORDERHS = 4, d.row.BORDERVS = 5;
             d.row.CELLHS = 6, d.row.CELLVS = 7, d.row.CELLPAD = 8, d.row.COLOR_MF = 0x00FF00;
         },
         [](auto &r) {
             return r.BORDERT == 2 && r.BORDERW == 3 && r.BORDERHS == 4 && r.BORDERVS == 5 &&
                    r.CELLHS == 6 && r.CELLVS == 7 && r.CELLPAD == 8 && r.COLOR_MF == 0x00FF00;
         }},
        {"menu look",
         [](auto &d) {
             d.row.SRIFT_MENU = u"Tahoma"_s, d.row.SIZE_MENU = 14, d.row.COLOR_MENU = 255;
             d.row.FON_MENU = 65280, d.styleMenu.underline = true;
         },
         [](auto &r) {
             return r.SRIFT_MENU == u"Tahoma"_s && r.SIZE_MENU == 14 && r.COLOR_MENU == 255 &&
                    r.FON_MENU == 65280 && r.STYLE_MENU == u"0010"_s;
         }},
        {"code", [](auto &d) { d.row.BEFOR = u"А = 1"_s, d.row.FORMULA = u"Б = 2\r\nВ = 3"_s; },
         [](auto &r) { return r.BEFOR == u"А = 1"_s && r.FORMULA == u"Б = 2\r\nВ = 3"_s; }},
        {"access", [](auto &d) { SetAccessFlag(d.access, 1, true); },
         [](auto &r) { return r.ACC == u"010"_s; }},
        {"columns", [](auto &d) { d.columns[0].Name = u"Всего"_s; },
         [](auto &r) { return LoadColumnDefs(r.REC).columns.at(0).Name == u"Всего"_s; }},
        {"sum lines", [](auto &d) { d.sums[0].Len = 15; },
         [](auto &r) { return LoadColumnDefs(r.SUM).columns.at(0).Len == 15; }},
        {"parameters", [](auto &d) { d.params[0].List = u"а;б"_s; },
         [](auto &r) { return LoadParamDefs(r.PARM).params.at(0).List == u"а;б"_s; }},
        {"templates: Информация is the main one",
         [](auto &d) { d.masks.MaskInfo = u"Sablon\\Other.rtf"_s; },
         [](auto &r) {
             // The new template has to arrive under MaskMain, while the title template, which the
             // edit leaves alone, has to stay.
             const InfoMask m = LoadMaskDefs(r.ZAG, MaskMode::Plain, r.ID_OT);
             return m.MaskMain == u"Sablon\\Other.rtf"_s && m.MaskTitle == u"Sablon\\Title.rvf"_s;
         }},
        {"conditions", [](auto &d) { d.conditions.employee = u"TN>200"_s; },
         [](auto &r) {
             // Only the employee part changes. The VO=1 line stays because the row is of kind SUM;
             // for SR the save would drop it.
             return r.USLOT == u"TN>200\r\n<CondisionInfo>\r\nVO=1\r\n<\\Condision>\r\n"_s;
         }},
    };
    // Each case gets a fresh row, so an edit can't leak into the next case. The kind is SUM
    // because it keeps the accrual condition that the conditions case expects to find.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        const int recNo = append(stored(kFamilyReport, u"SUM"_s));
        DefinitionDraft d = load(recNo);
        c.edit(d);
        EXPECT_TRUE(SaveDraft(dm, d, nullptr, messenger).saved);
        EXPECT_TRUE(c.stored(reread(recNo)));
    }
    // The messenger is shared by the whole loop, so one message from a single case fails this
    // check.
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(DraftTest, ASaveWithoutChangesLeavesTheRowAsStored)
{
    for (const QString &kind : {u"SUM"_s, u"SR"_s, u"RAS"_s}) {
        SCOPED_TRACE(kind.toStdString());
        const int recNo = append(stored(kFamilyReport, kind));
        // Read from the table rather than taken from stored(), so that whatever appending and
        // reading do to the values doesn't count as a change made by the save.
        const ReportDefinition before = reread(recNo);
        DefinitionDraft d = load(recNo);
        EXPECT_TRUE(SaveDraft(dm, d, nullptr, messenger).saved);
        ReportDefinition after = reread(recNo);
        if (kind != u"SUM"_s && kind != u"RAS"_s) // no accrual records: that condition goes
            EXPECT_EQ(after.USLOT, u"TN>100\r\n<CondisionInfo>\r\n<\\Condision>\r\n"_s);
        // USLOT is taken out of the row comparison because an SR row is expected to lose its VO=1
        // line.
        after.USLOT = before.USLOT;
        EXPECT_EQ(after, before);
    }
}

TEST_F(DraftTest, AllZeroColoursOpenWithTheDefaultLookAndSaveIt)
{
    ReportDefinition s = stored(kFamilyReport, u"SR"_s);
    // The default look is for rows with every one of these colours at 0. A row with only some zero
    // colours, like the one from stored(), keeps them as they are.
    s.COLOR_TL = s.COLOR_TT = s.COLOR_TF = s.COLOR_ML = s.COLOR_MT = s.COLOR_MF = s.COLOR_BORD = 0;
    s.COLOR_IL = s.COLOR_IT = s.COLOR_IF = 0;
    s.SIZE_ITOG = 0;
    const int recNo = append(s);
    DefinitionDraft d = load(recNo);
    ASSERT_TRUE(SaveDraft(dm, d, nullptr, messenger).saved);
    // The same values are expected in the draft after the save and in the table, so the defaults
    // are really written and not just shown.
    for (const ReportDefinition &r : {d.row, reread(recNo)}) {
        EXPECT_EQ(r.COLOR_TL, 0xC0C0C0);
        EXPECT_EQ(r.COLOR_ML, 0xC0C0C0);
        EXPECT_EQ(r.COLOR_BORD, 0xC0C0C0);
        EXPECT_EQ(r.COLOR_IL, 0xC0C0C0);
        // One check for three colours that stay 0; the sum is enough as long as no colour is
        // negative.
        EXPECT_EQ(r.COLOR_TT + r.COLOR_MT + r.COLOR_IT, 0);
        EXPECT_EQ(r.COLOR_TF, 0xFFFFFF);
        EXPECT_EQ(r.COLOR_MF, 0xFFFFFF);
        EXPECT_EQ(r.COLOR_IF, 0xFFFFFF);
        EXPECT_EQ(r.SIZE_ITOG, 8);
    }
}

TEST_F(DraftTest, TheTotalsFontSurvivesOpeningAndSaving)
{
    const int recNo = append(stored(kFamilyReport, u"SRS"_s));
    DefinitionDraft d = load(recNo);
    // The digits of "0110" map in order to the four flags, so the second and third are set. The
    // extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(d.styleItog, (StyleFlags{false, true, true, false}));
    d.row.NAMEOT = u"Другое имя"_s;
    ASSERT_TRUE(SaveDraft(dm, d, nullptr, messenger).saved);
    const ReportDefinition r = reread(recNo);
    EXPECT_EQ(r.SRIFT_ITOG, u"Courier New"_s);
    EXPECT_EQ(r.SIZE_ITOG, 11);
    EXPECT_EQ(r.COLOR_IT, 0x0000FF);
    EXPECT_EQ(r.STYLE_ITOG, u"0110"_s);
}

TEST_F(DraftTest, MonthIsOfferedOnlyForStatementsAndDocuments)
{
    struct Case
    {
        QString family, kind;
        // savedAs is expected twice: in the draft straight after loading and in the table after
        // saving.
        bool enabled, savedAs;
    };
    const std::vector<Case> cases{
        {kFamilyReport, u"RAS"_s, true, true},     {kFamilyReport, u"DOC"_s, true, true},
        {kFamilyReport, u"SUM"_s, false, false},   {kFamilyReport, u"SR"_s, false, false},
        {kFamilyAlgorithm, u"DOC"_s, false, true}, // disabled, kept as stored
        {kFamilyAlgorithm, u"SR"_s, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.family + u" "_s + c.kind).toStdString());
        ReportDefinition s = stored(c.family, c.kind);
        // Every row starts with MONTH set, so an expected false means that loading cleared it. For
        // the algorithm DOC row the control is disabled but the value stays, so a disabled control
        // doesn't imply a cleared field.
        s.MONTH = true;
        const int recNo = append(s);
        DefinitionDraft d = load(recNo);
        EXPECT_EQ(d.rules.monthEnabled, c.enabled);
        EXPECT_EQ(d.row.MONTH, c.savedAs);
        ASSERT_TRUE(SaveDraft(dm, d, nullptr, messenger).saved);
        EXPECT_EQ(reread(recNo).MONTH, c.savedAs);
    }
}

class DraftWithoutMonthTest : public DraftTest
{
protected:
    // Replaces the fixture's usual set-up instead of adding to it, so the table is made just once,
    // without the MONTH field.
    void SetUp() override { makeBase(false); }
};

TEST_F(DraftWithoutMonthTest, AStatementOfAnOlderTableHasNoMonthAndSavesTheRest)
{
    const int recNo = append(stored(kFamilyReport, u"RAS"_s));
    DefinitionDraft d = load(recNo);
    EXPECT_FALSE(d.hasMonthField);
    // RAS in the report family normally offers the month, as the test above shows; the missing
    // field overrules the kind.
    EXPECT_FALSE(d.rules.monthEnabled);
    d.row.NAMEOT = u"Ведомость"_s;
    ASSERT_TRUE(SaveDraft(dm, d, nullptr, messenger).saved);
    EXPECT_EQ(reread(recNo).NAMEOT, u"Ведомость"_s);
}

TEST_F(DraftTest, TheKindDecidesWhatIsOfferedAndWhatIsForced)
{
    // The rows below are filled by position. Two swapped bools still compile, so a new member has
    // to be added at the same place in every row.
    struct Case
    {
        QString family, kind;
        int storedRows;
        bool storedNoRas;
        // What the draft shows:
        int rows;
        bool noRas, selfMenu, strFirst, autoList, strList, info, flags, tablePage, headFoot;
        const char *rowsLabel;
    };
    // Row counts of 0 and -3 become 50 for SR and SUM, while RAS keeps its 0 and DOC its 2 or 1.
    // NORAS stored as true survives in the report family but is cleared in both algorithm rows.
    const std::vector<Case> cases{
        {kFamilyReport, u"SR"_s, 0, true, 50, true, true, true, false, true, false, true, true,
         true, "Строк на листе"},
        {kFamilyReport, u"SUM"_s, -3, false, 50, false, true, true, false, true, false, true, true,
         true, "Строк на листе"},
        {kFamilyReport, u"RAS"_s, 0, true, 0, true, true, false, true, true, true, false, false,
         true, "Экземпляров на листе"},
        {kFamilyReport, u"DOC"_s, 2, false, 2, false, true, false, true, true, true, false, false,
         false, "Экземпляров на листе"},
        {kFamilyAlgorithm, u"SR"_s, 0, true, 50, false, false, false, false, true, false, true,
         true, true, "Строк на листе"},
        {kFamilyAlgorithm, u"DOC"_s, 1, true, 1, false, false, false, true, false, true, false,
         false, false, "Экземпляров на листе"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.family + u" "_s + c.kind).toStdString());
        ReportDefinition s = stored(c.family, c.kind);
        s.STRLIST = c.storedRows;
        s.NORAS = c.storedNoRas;
        const int recNo = append(s);
        DefinitionDraft d = load(recNo);
        EXPECT_EQ(d.row.STRLIST, c.rows);
        EXPECT_EQ(d.row.NORAS, c.noRas);
        EXPECT_EQ(d.rules.selfMenuEnabled, c.selfMenu);
        // The two date controls follow the same condition as the self menu, so they share its
        // expected value.
        EXPECT_EQ(d.rules.nowDateEnabled, c.selfMenu);
        EXPECT_EQ(d.rules.putDateEnabled, c.selfMenu);
        EXPECT_EQ(d.rules.strFirstVisible, c.strFirst);
        EXPECT_EQ(d.rules.autoListVisible, c.autoList);
        EXPECT_EQ(d.rules.strListVisible, c.strList);
        EXPECT_EQ(d.rules.infoTemplateEnabled, c.info);
        EXPECT_EQ(d.rules.pageFlagsEnabled, c.flags);
        EXPECT_EQ(d.rules.tablePageVisible, c.flags);
        EXPECT_EQ(d.rules.columnGroupVisible, c.flags);
        EXPECT_EQ(d.rules.headingFooterTemplatesEnabled, c.headFoot);
        EXPECT_EQ(d.rules.strListLabel, QString::fromUtf8(c.rowsLabel));
        // Nothing is edited before this save, so the forced values alone must reach the table: a
        // SUM row stored with -3 rows is read back with 50.
        ASSERT_TRUE(SaveDraft(dm, d, nullptr, messenger).saved);
        const ReportDefinition r = reread(recNo);
        EXPECT_EQ(r.STRLIST, c.rows);
        EXPECT_EQ(r.NORAS, c.noRas);
    }
}

TEST_F(DraftTest, TheGroupListHoldsTheFamilysGroupsAndChangesOnlyWhenChosen)
{
    // A family without groups offers only the empty entry.
    const int lone = append(stored(kFamilyAlgorithm, u"SR"_s));
    // Must run before the groups are appended, since one of them belongs to the algorithm family
    // and would show up in this list.
    EXPECT_EQ(load(lone).groupNames, QStringList{QString()});

    // A group is itself a row of the same table, with kind GRU. Other rows point to it by its
    // NO_OT, which they hold in ID_GR.
    auto group = [&](const QString &family, const QString &name, int no) {
        ReportDefinition g;
        g.ID = family;
        g.ID_OT = u"GRU"_s;
        g.NAMEOT = name;
        g.NO_OT = no;
        g.NPP = no;
        append(g);
    };
    group(kFamilyReport, u"Кадры"_s, 20);
    group(kFamilyAlgorithm, u"Чужая"_s, 21);
    group(kFamilyReport, u"Бухгалтерия"_s, 22);
    ReportDefinition s = stored(kFamilyReport, u"SR"_s);
    s.ID_GR = 22;
    const int recNo = append(s);
    DefinitionDraft d = load(recNo);
    // Group 21 belongs to the other family and is left out. The empty entry takes position 0, so
    // ID_GR 22 lands on position 2.
    EXPECT_EQ(d.groupNames, (QStringList{QString(), u"Кадры"_s, u"Бухгалтерия"_s}));
    EXPECT_EQ(d.groupPos, 2);
    // groupPos is a place in groupNames, not a group number; the save turns position 1 into ID_GR
    // 20.
    d.groupPos = 1;
    ASSERT_TRUE(SaveDraft(dm, d, nullptr, messenger).saved);
    EXPECT_EQ(reread(recNo).ID_GR, 20);
    d = load(recNo);
    d.groupPos = 0;
    ASSERT_TRUE(SaveDraft(dm, d, nullptr, messenger).saved);
    EXPECT_EQ(reread(recNo).ID_GR, 0);

    // A row whose group is gone shows the empty entry but keeps its ID_GR when saved untouched.
    s.ID_GR = 99;
    // Position 0 has two meanings at save: chosen by the user, as above, it writes 0, but left as
    // loaded it must not overwrite the stored 99.
    const int orphan = append(s);
    d = load(orphan);
    EXPECT_EQ(d.groupPos, 0);
    d.row.NAMEOT = u"Сирота"_s;
    ASSERT_TRUE(SaveDraft(dm, d, nullptr, messenger).saved);
    EXPECT_EQ(reread(orphan).ID_GR, 99);
}

TEST_F(DraftTest, AccessIsEditedByAdministratorsAndKeptWhenUntouched)
{
    // Levels "0" and "1" may edit access, "2" and "4" may not. The loop leaves the level at "4",
    // so the drafts below are loaded with it.
    for (const auto &[level, enabled] : std::vector<std::pair<QString, bool>>{
             {u"0"_s, true}, {u"1"_s, true}, {u"2"_s, false}, {u"4"_s, false}}) {
        user.UserLevel = level;
        EXPECT_EQ(load(append(stored(kFamilyReport, u"SR"_s))).rules.accessEnabled, enabled)
            << level.toStdString();
    }
    ReportDefinition s = stored(kFamilyReport, u"SR"_s);
    s.ACC = u"1010"_s;
    const int recNo = append(s);
    DefinitionDraft d = load(recNo);
    // The draft holds three flags, so the fourth character of "1010" isn't shown, yet it has to
    // survive a save that leaves access alone.
    EXPECT_EQ(d.access, u"101"_s);
    d.row.NPP = 9;
    ASSERT_TRUE(SaveDraft(dm, d, nullptr, messenger).saved);
    EXPECT_EQ(reread(recNo).ACC, u"1010"_s); // untouched: the empty or longer text stays
    // Changing a flag replaces the whole stored text: "101" becomes "001", and the old fourth
    // character goes.
    SetAccessFlag(d.access, 0, false);
    ASSERT_TRUE(SaveDraft(dm, d, nullptr, messenger).saved);
    EXPECT_EQ(reread(recNo).ACC, u"001"_s);
}

TEST_F(DraftTest, ARowHeldByAnotherWorkstationIsNotSavedAndTheDraftKeepsItsEdits)
{
    const int recNo = append(stored(kFamilyReport, u"SUM"_s));
    const ReportDefinition before = reread(recNo);
    DefinitionDraft d = load(recNo);
    d.row.FORMULA = u"С = 2"_s;
    d.columns[0].Name = u"Всего"_s;
    {
        // The test's own table is closed before the other process opens the same file and locks
        // the row.
        dm.CloseTable(dm.TableOt);
        Station holder({"lock", file("DBF/MASSOT.dbf").string(), std::to_string(recNo)});
        // Waiting for the answer makes sure the lock is held before the save is tried. The holder
        // lives until the end of this block, which is why the later save can succeed.
        ASSERT_EQ(holder.answer(), "ok");
        // Kept short so that the refused save doesn't hold up the test.
        env.settings().lockWaitMs = 100;
        EXPECT_FALSE(SaveDraft(dm, d, nullptr, messenger).saved);
        EXPECT_EQ(messenger.texts(common::MessageKind::Error).size(), 1u);
        // SaveDraft may change the draft it is given, so a refused save must be shown to leave the
        // edits in place for another try.
        EXPECT_EQ(d.row.FORMULA, u"С = 2"_s);
        EXPECT_EQ(d.columns[0].Name, u"Всего"_s);
    }
    EXPECT_EQ(reread(recNo), before);
    // Once the row is free the same draft saves.
    EXPECT_TRUE(SaveDraft(dm, d, nullptr, messenger).saved);
    EXPECT_EQ(reread(recNo).FORMULA, u"С = 2"_s);
}

TEST_F(DraftTest, AColumnFormulaTheWriterRefusesStopsTheSave)
{
    const int recNo = append(stored(kFamilyReport, u"SUM"_s));
    const ReportDefinition before = reread(recNo);
    DefinitionDraft d = load(recNo);
    d.row.NAMEOT = u"Изменено"_s;
    // The formula contains a line equal to the marker that ends a formula block, so in the stored
    // text it couldn't be told from the real end.
    d.columns[0].Formula = u"А = 1\r\n<\\Formula>\r\nБ = 2"_s;
    EXPECT_FALSE(SaveDraft(dm, d, nullptr, messenger).saved);
    EXPECT_EQ(messenger.texts(common::MessageKind::Error).size(), 1u);
    // The new name was valid by itself, but a refused column stops the whole save and no part of
    // the row may change.
    EXPECT_EQ(reread(recNo), before);
}

TEST_F(DraftTest, AMissingIconKeepsItsNameAndANewTemplateKeepsIt)
{
    ReportDefinition s = stored(kFamilyReport, u"SR"_s);
    // The test makes no such icon file, so the name has to be carried as plain text from load to
    // save.
    s.ZAG = u"MaskTitle=\"Sablon\\Title.rvf\", MaskIco=\"Ico\\nowhere.bmp\";\r\n"_s;
    const int recNo = append(s);
    DefinitionDraft d = load(recNo);
    EXPECT_EQ(d.masks.MaskIco, u"Ico\\nowhere.bmp"_s);
    // SR allows heading and footer templates. Adding one must leave the title and the icon name in
    // the same stored text.
    d.masks.MaskFooter = u"Sablon\\Footer.rtf"_s;
    ASSERT_TRUE(SaveDraft(dm, d, nullptr, messenger).saved);
    const InfoMask m = LoadMaskDefs(reread(recNo).ZAG, MaskMode::Plain, u"SR"_s);
    EXPECT_EQ(m.MaskIco, u"Ico\\nowhere.bmp"_s);
    EXPECT_EQ(m.MaskFooter, u"Sablon\\Footer.rtf"_s);
    EXPECT_EQ(m.MaskTitle, u"Sablon\\Title.rvf"_s);
}
