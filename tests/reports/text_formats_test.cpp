// The texts of a definition: what each reader takes from a memo, what the writers make of the
// entries and that it reads back as the same entries, and what the writers refuse.
#include "printers.h"

#include "reports/definitions/definition_record.h"
#include "reports/definitions/definition_texts.h"

#include "common/messenger.h"

#include <gtest/gtest.h>

#include <functional>

using namespace reports;
using namespace Qt::StringLiterals;

namespace {

// The memo of a definition a case puts its text into.
enum class Memo
{
    // These enumerators index the table of members in withMemo, so both must keep the same order.
    // A memo added in one place only would make a case fill the wrong text.
    REC,
    SUM,
    PARM,
    ZAG,
    USLOT,
    INFO
};

// Only the chosen memo holds text, so an entry that comes back can only stem from it. The name
// «Свод» and the number 7 are fixed because the warning checked further down quotes them. The kind
// matters to the MaskTitle cases, where RAS and SUM read differently in a run.
ReportDefinition withMemo(Memo memo, const QString &text, const QString &kind = u"SR"_s)
{
    ReportDefinition def;
    def.ID = u"OT"_s;
    def.ID_OT = kind;
    def.NAMEOT = u"Свод"_s;
    def.NO_OT = 7;
    QString ReportDefinition::*field[] = {&ReportDefinition::REC,   &ReportDefinition::SUM,
                                          &ReportDefinition::PARM,  &ReportDefinition::ZAG,
                                          &ReportDefinition::USLOT, &ReportDefinition::INFO};
    // Indexing binds tighter than .*, so the pointer to member is picked first and then applied to
    // def: SUM is 1 and picks the second pointer.
    def.*field[int(memo)] = text;
    return def;
}

// The cases fill these members by position, so a new member belongs at the end, with a default. A
// case that needs a late one, such as kind, has to spell out bad, maskMode and conditionMode
// before it.
struct ReadCase
{
    const char *what;
    Memo memo;
    QString text;
    // Changes a default DefinitionTexts instead of building a whole one. What it leaves alone must
    // come back at its default, so a reader that fills something extra fails the case too.
    std::function<void(DefinitionTexts &)> expected; // from empty texts
    std::vector<MemoBadNumber> bad = {};
    MaskMode maskMode = MaskMode::Plain;
    ConditionMode conditionMode = ConditionMode::Edit;
    QString kind = u"SR"_s;
};

TInfoColumn column(const QString &name, const QString &type, int len)
{
    TInfoColumn c;
    c.Name = name;
    c.Type = type;
    c.Len = len;
    return c;
}

// The writer's own text of one column, as a reference for the texts written otherwise.
const QString kOwnColumn = u"Name=\"Сумма\", Type=\"N\", Len=\"12\", Dec=\"2\", Align=2;\r\n"
                           "<Formula>\r\nСУММА = ОКЛАД * 2\r\n<\\Formula>\r\n\r\n"_s;

// The entry that kOwnColumn spells out. The two change together: readers must turn that text into
// this entry, and SaveFields must turn this entry into exactly that text.
TInfoColumn ownColumn()
{
    TInfoColumn c = column(u"Сумма"_s, u"N"_s, 12);
    c.Dec = 2;
    c.Align = 2;
    c.Formula = u"СУММА = ОКЛАД * 2"_s;
    return c;
}

} // namespace

TEST(DefinitionTexts, ReadersTakeWhatTheTextsSay)
{
    const std::vector<ReadCase> cases = {
        {"the writer's own column", Memo::REC, kOwnColumn,
         [](DefinitionTexts &t) { t.columns = {ownColumn()}; }},
        {"Align=0 is left; no Align pair is -1 (by type)", Memo::REC,
         u"Name=\"A\", Type=\"C\", Len=\"5\", Align=0;\r\nName=\"B\", Type=\"C\", Len=\"5\";\r\n"_s,
         [](DefinitionTexts &t) {
             t.columns = {column(u"A"_s, u"C"_s, 5), column(u"B"_s, u"C"_s, 5)};
             t.columns[0].Align = 0;
         }},
        {"pairs in any order, ALIGH for ALIGN, <ENDFORMULA> for <\\Formula>", Memo::REC,
         u"name=\"Сумма\", ALIGH=2, Dec=\"2\", Len=12, TYPE=\"N\";\n<formula>\n"
         "СУММА = ОКЛАД * 2\n<ENDFORMULA>\n"_s,
         [](DefinitionTexts &t) { t.columns = {ownColumn()}; }},
        {"a bare ExcelCell drops its dollars; a quoted one keeps them", Memo::SUM,
         u"Name=\"Итого\", ExcelCell=$B$5;\r\nName=\"Всего\", ExcelCell=\"$C$7\";\r\n"_s,
         [](DefinitionTexts &t) {
             t.sums = {column(u"Итого"_s, {}, 0), column(u"Всего"_s, {}, 0)};
             t.sums[0].ExcelCell = u"B5"_s;
             t.sums[1].ExcelCell = u"$C$7"_s;
         }},
        {"a blank before '=' makes no column, and its code belongs to none", Memo::REC,
         u"Name = \"Сумма\", Type=\"N\";\r\n<Formula>\r\nX = 1\r\n<\\Formula>\r\n"_s,
         [](DefinitionTexts &) {}},
        {"code before the first column is skipped, a key with digits loses them", Memo::REC,
         u"<Formula>\r\nЛИШНЕЕ = 1\r\n<\\Formula>\r\nName=\"A\", Len2=\"5\", Group=\"Г\";\r\n"
         "<Formula>\r\nA = 2\r\n<\\Formula>\r\n"_s,
         [](DefinitionTexts &t) {
             // Len2 loses its digit and counts as Len, hence the 5. The block with ЛИШНЕЕ stands
             // before any Name and reaches no column, while A = 2 follows the column and becomes
             // its formula.
             TInfoColumn c = column(u"A"_s, {}, 5);
             c.Group = u"Г"_s;
             c.Formula = u"A = 2"_s;
             t.columns = {c};
             t.headingGroups = true;
         }},
        {"a column's condition between its marks", Memo::SUM,
         u"Name=\"Премия\", Type=\"N\", Len=\"10\";\r\n<Formula>\r\nП = 1\r\n<\\Formula>\r\n"
         "<CONDISION>\r\n  VOP = 120\r\nand TN > 0\r\n<ENDCONDISION>\r\n"_s,
         [](DefinitionTexts &t) {
             TInfoColumn c = column(u"Премия"_s, u"N"_s, 10);
             c.Formula = u"П = 1"_s;
             // Blanks around the whole condition are cut, so the two before VOP are gone, but the
             // line break inside stays. The closing mark here is ENDCONDISION; the writer's own
             // <\CONDISION> is read as well.
             c.Condition = u"VOP = 120\r\nand TN > 0"_s;
             t.sums = {c};
         }},
        {"LF-only memo", Memo::REC,
         u"Name=\"A\", Type=\"N\", Len=\"3\";\n<Formula>\nA = 1\nB = 2\n<\\Formula>\n\n"_s,
         [](DefinitionTexts &t) {
             t.columns = {column(u"A"_s, u"N"_s, 3)};
             // The lines of a formula are joined again with CR LF whatever ended them in the memo,
             // so the LF and the CR text give the same entry.
             t.columns[0].Formula = u"A = 1\r\nB = 2"_s;
         }},
        {"CR-only memo", Memo::REC,
         u"Name=\"A\", Type=\"N\", Len=\"3\";\r<Formula>\rA = 1\rB = 2\r<\\Formula>\r\r"_s,
         [](DefinitionTexts &t) {
             t.columns = {column(u"A"_s, u"N"_s, 3)};
             t.columns[0].Formula = u"A = 1\r\nB = 2"_s;
         }},
        {"numbers that are not whole read as 0 and are listed",
         Memo::REC,
         u"Name=\"Сумма\", Len=\"abc\", Dec=\"\", Width=\"12.5\", Sort=1;\r\n"_s,
         [](DefinitionTexts &t) {
             // The bad values leave Len, Dec and Width at 0; 12.5 is not cut to 12. Reading goes
             // on after them, so Sort still gets its 1. Each report holds the memo, the entry's
             // number counted from 1, its name, the key and the value as written.
             t.columns = {column(u"Сумма"_s, {}, 0)};
             t.columns[0].Sort = 1;
         },
         {{u"REC"_s, {1, u"Сумма"_s, u"Len"_s, u"abc"_s}},
          {u"REC"_s, {1, u"Сумма"_s, u"Dec"_s, u""_s}},
          {u"REC"_s, {1, u"Сумма"_s, u"Width"_s, u"12.5"_s}}}},
        {"an empty line between two parameters", Memo::PARM,
         u"Name=\"Дата\", Type=\"D\", Len=\"10\";\r\n\r\n   \r\nName=\"Вид\", Type=\"N\", "
         "Len=\"3\", List=\"Аванс;Зарплата\", Init=\"1\";\r\n"_s,
         [](DefinitionTexts &t) {
             // The members start with Msg, then Name, Type and Len, and end with Init and List,
             // although the text begins with Name. Neither the empty line nor the line of blanks
             // makes an entry, so two parameters are expected and not four.
             t.params = {{{}, u"Дата"_s, u"D"_s, 10, 0, {}, {}},
                         {{}, u"Вид"_s, u"N"_s, 3, 0, u"1"_s, u"Аванс;Зарплата"_s}};
         }},
        {"a parameter's bad number",
         Memo::PARM,
         u"Name=\"Код\", Len=\"x\";\r\n"_s,
         [](DefinitionTexts &t) {
             t.params = {{{}, u"Код"_s, {}, 0, 0, {}, {}}};
         },
         {{u"PARM"_s, {1, u"Код"_s, u"Len"_s, u"x"_s}}}},
        {"MaskMain is given twice; lines of ZAG add up", Memo::ZAG,
         u"MaskMain=\"Sablon\\Info.rvf\";\r\nMaskIco=\"Ico\\calc.bmp\";\r\n"_s,
         [](DefinitionTexts &t) {
             t.masks.MaskMain = t.masks.MaskInfo = u"Sablon\\Info.rvf"_s;
             t.masks.MaskIco = u"Ico\\calc.bmp"_s;
         }},
        {"a pay statement naming only a title: in a run it is the heading",
         Memo::ZAG,
         u"MaskTitle=\"Sablon\\Zag.rvf\";"_s,
         [](DefinitionTexts &t) { t.masks.MaskHeading = u"Sablon\\Zag.rvf"_s; },
         {},
         MaskMode::Run,
         ConditionMode::Edit,
         u"RAS"_s},
        {"...and in the editor it stays a title",
         Memo::ZAG,
         u"MaskTitle=\"Sablon\\Zag.rvf\";"_s,
         [](DefinitionTexts &t) { t.masks.MaskTitle = u"Sablon\\Zag.rvf"_s; },
         {},
         MaskMode::Plain,
         ConditionMode::Edit,
         u"RAS"_s},
        {"...and so it does in a run of another kind",
         Memo::ZAG,
         u"MaskTitle=\"Sablon\\Zag.rvf\";"_s,
         [](DefinitionTexts &t) { t.masks.MaskTitle = u"Sablon\\Zag.rvf"_s; },
         {},
         MaskMode::Run,
         ConditionMode::Edit,
         u"SUM"_s},
        {"conditions for a run",
         Memo::USLOT,
         u"TN>100\r\n\r\nNC=3\r\n<CondisionInfo>\r\nVOP=120\r\n<\\Condision>\r\n"_s,
         [](DefinitionTexts &t) {
             // For a run each line that is not blank is put in brackets, and the lines of one part
             // are joined: TN>100 and NC=3 give "(TN>100) and (NC=3)". The CondisionInfo mark
             // starts the second part, which stays a string of its own.
             t.conditions = {u"(TN>100) and (NC=3)"_s, u"(VOP=120)"_s};
         },
         {},
         MaskMode::Plain,
         ConditionMode::Run},
        {"conditions for the editor", Memo::USLOT,
         u"TN>100\nNC=3\n<CONDISIONINFO>\n<ENDCONDISION>\n"_s,
         [](DefinitionTexts &t) {
             // The editor gets the lines unbracketed, each closed with CR LF although the memo had
             // LF. A second part without lines comes back empty.
             t.conditions = {u"TN>100\r\nNC=3\r\n"_s, {}};
         }},
        {"reference documents, trimmed; blank lines give none", Memo::INFO,
         u"Name=\" Положение \", Path=\"Sablon\\Pol.rtf\";\r\n\r\nName=\"Б\", Path=\"\";"_s,
         [](DefinitionTexts &t) {
             t.refDocs = {{u"Положение"_s, u"Sablon\\Pol.rtf"_s}, {u"Б"_s, {}}};
         }},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.what);
        DefinitionTexts expected;
        c.expected(expected);
        std::vector<MemoBadNumber> bad;
        EXPECT_EQ(
            ReadDefinitionTexts(withMemo(c.memo, c.text, c.kind), c.maskMode, c.conditionMode, bad),
            expected);
        // The list is filled by the call above, so it can be compared only after it.
        EXPECT_EQ(bad, c.bad);
    }
}

// The overload with a messenger gathers the bad numbers of the memos and gives a single warning,
// here with two lines for REC followed by one for PARM. A bad number does not stop the load.
TEST(DefinitionTexts, BadNumbersAreToldOncePerLoadNamingDefinitionMemoEntryAndKey)
{
    ReportDefinition def = withMemo(Memo::REC, u"Name=\"Сумма\", Len=\"abc\", Dec=\"\";\r\n"_s);
    def.PARM = u"Name=\"Код\", Len=\"x\";"_s;
    common::RecordingMessenger messenger;
    const DefinitionTexts texts =
        ReadDefinitionTexts(def, MaskMode::Run, ConditionMode::Run, messenger);
    ASSERT_EQ(messenger.messages.size(), 1u);
    EXPECT_EQ(messenger.messages[0].kind, common::MessageKind::Warning);
    EXPECT_EQ(messenger.messages[0].text,
              u"В описании отчета «Свод» (№ 7) не целые числа, вместо них взят 0:\n"
              "«Реквизиты» (REC), строка 1 «Сумма»: Len=«abc»\n"
              "«Реквизиты» (REC), строка 1 «Сумма»: Dec=«»\n"
              "«Параметры» (PARM), параметр 1 «Код»: Len=«x»\n"
              "Исправьте эти значения в описании."_s);
    ASSERT_EQ(texts.columns.size(), 1u) << "the load goes on";
    EXPECT_EQ(texts.columns[0].Len, 0);
}

namespace {

// Entries that use every key, with a double quote in every quoted value.
DefinitionTexts everything()
{
    DefinitionTexts t;
    TInfoColumn a;
    // The quote after выдаче is followed by a comma and a blank, just like the closing quote of a
    // pair. The value must not end there.
    a.Name = u"Сумма \"к выдаче\", руб."_s;
    a.Type = u"N\""_s;
    a.Group = u"Итоги \"за месяц\""_s;
    a.Len = 15;
    a.Dec = 2;
    a.Width = 80;
    a.ExcelList = 2;
    a.CutLine = 1;
    // The dollars come back only if the cell is written in quotes, as a bare $B$5 is read as B5.
    a.ExcelCell = u"$B$5"_s;
    // Indented lines, an empty line and a mark in the middle of a line all have to survive. A mark
    // is refused only when it makes up a line by itself, so this formula can be written.
    a.Formula = u"СУММА = ОКЛАД * 2\r\n  ЕСЛИ СУММА > 0\r\n\r\n    Х = \"<\\Formula> в тексте\""_s;
    a.Condition = u"VOP = 120\r\nand TN > 0"_s;
    a.Format = 3;
    a.Sort = 1;
    a.KeyGroup = 1;
    a.KeyItog = 1;
    a.Sum = 1;
    a.SumPage = 1;
    a.SumReport = 1;
    a.Align = 0;
    a.VAlign = 1;
    a.CountIn = 4;
    a.Object = 2;
    a.CutName = 5;
    a.Result = 6;
    a.Number = 7;
    a.LenName = 8;
    a.LenVop = 9;
    a.LenSum = 10;
    a.Size = 11;
    a.NumberTable = 12;
    a.FontName = u"Times New Roman"_s;
    a.ItogName = u"подразделению \"цеха\""_s;
    TInfoColumn b = column(u"Дата"_s, u"D"_s, 10); // Align -1, no code at all
    t.columns = {a, b};
    // Reading a column with a Group sets this flag, so it has to agree with the Group of the first
    // column or the comparison fails.
    t.headingGroups = true;
    TInfoColumn s = column(u"Итого"_s, u"N"_s, 12);
    s.ExcelCell = u"C\"7"_s;
    s.Formula = u"И = 1"_s;
    t.sums = {s};
    // In the second list a quote stands right before a semicolon, which looks like the end of the
    // entry's last pair; the value has to be read past it.
    t.params = {{u"Дата \"выплаты\""_s, u"Дата"_s, u"D\""_s, 10, 0, u"01.12.2025\""_s, {}},
                {{}, u"Вид"_s, u"N"_s, 3, 1, u"1"_s, u"\"Аванс\";Зарплата"_s}};
    // The first and fourth names have to be equal: one MaskMain pair fills both MaskMain and
    // MaskInfo on reading, so two different names could not come back.
    t.masks = {u"Sablon\\In\"fo.rvf"_s, u"Sablon\\Ti\"tle.rvf"_s, u"Sablon\\He\"ad.rvf"_s,
               u"Sablon\\In\"fo.rvf"_s, u"Sablon\\Fo\"ot.rvf"_s,  u"Sablon\\Su\"m.rvf"_s,
               u"Help\\h\".htm"_s,      u"Ico\\ca\"lc.bmp"_s};
    t.conditions = {u"TN>100\r\nNC=3\r\n"_s, u"VOP=120\r\n"_s};
    // A backslash at the end of a value stands right before the closing quote and must not be
    // taken as part of it.
    t.refDocs = {{u"Положение \"о премии\""_s, u"Sablon\\\"Pol\".rtf"_s},
                 {u"Путь\\"_s, u"TXT\\"_s}};
    return t;
}

} // namespace

TEST(DefinitionTexts, WrittenEntriesReadBackAsTheSameEntries)
{
    struct Case
    {
        const char *what;
        DefinitionTexts texts;
    };
    DefinitionTexts none;
    DefinitionTexts own;
    own.columns = {ownColumn()};
    const std::vector<Case> cases = {
        {"no entries", none},
        {"the writer's own column", own},
        {"every key, a double quote in every quoted value", everything()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ReportDefinition def = withMemo(Memo::REC, {});
        // None of the template names lies under /base, so making them relative leaves them as they
        // are and they can be compared directly.
        const WrittenText put = PutDefinitionTexts(def, c.texts, u"/base"_s);
        ASSERT_TRUE(put.ok()) << put.error.toStdString();
        std::vector<MemoBadNumber> bad;
        // The run modes would not give the same entries back: they bracket and join conditions and
        // can take a title for the heading.
        EXPECT_EQ(ReadDefinitionTexts(def, MaskMode::Plain, ConditionMode::Edit, bad), c.texts);
        EXPECT_TRUE(bad.empty());
    }
}

TEST(DefinitionTexts, WritersWriteTheKeysAndLinesOfTheirTexts)
{
    EXPECT_EQ(SaveFields({ownColumn()}).text, kOwnColumn);
    TInfoColumn left = column(u"A"_s, u"C"_s, 5);
    left.Align = 0;
    left.Condition = u"\r\n TN > 1 \r\n"_s;
    // The formula's marks are written even around no formula, but a condition's marks only when
    // there is one, as kOwnColumn shows. Align goes without quotes, unlike Len, and the blanks and
    // line breaks around the condition are cut.
    EXPECT_EQ(SaveFields({left}).text,
              u"Name=\"A\", Type=\"C\", Len=\"5\", Align=0;\r\n<Formula>\r\n\r\n<\\Formula>\r\n"
              "<CONDISION>\r\nTN > 1\r\n<\\CONDISION>\r\n\r\n"_s);
    EXPECT_EQ(SaveParms({{u"Дата выплаты"_s, u"Дата"_s, u"D"_s, 10, 0, {}, {}}}).text,
              u"Name=\"Дата\", Msg=\"Дата выплаты\", Type=\"D\", Len=\"10\";\r\n"_s);
    // The last line gets its CR LF too, and both marks are written although the second condition
    // has no lines.
    EXPECT_EQ(ConditionText({u"TN>100\nNC=3"_s, {}}).text,
              u"TN>100\r\nNC=3\r\n<CondisionInfo>\r\n<\\Condision>\r\n"_s);
    EXPECT_EQ(RefDocText({{u"Положение"_s, u"Sablon\\Pol.rtf"_s}}).text,
              u"Name=\"Положение\", Path=\"Sablon\\Pol.rtf\";\r\n"_s);
    EXPECT_EQ(SaveMask({}, u"/base"_s).text, QString()) << "no names, no line";
}

TEST(DefinitionTexts, TemplateNamesAreStoredRelativeToTheBaseFolderWhole)
{
    InfoMask m;
    const QString deep = u"Sablon/"_s + QString(120, u'п') + u"/Отчет.rvf"_s;
    m.MaskTitle = u"/home/user/Base/"_s + deep;
    m.MaskMain = u"/HOME/user/base/Sablon/Info.rvf"_s;
    m.MaskIco = u"Ico\\calc.bmp"_s;
    m.MaskFooter = u"/elsewhere/Footer.rvf"_s;
    // The base ends in a slash here and has none in the other tests; either form works. Reading
    // back in Plain mode keeps the title a title.
    const QString text = SaveMask(m, u"/home/user/base/"_s).text;
    const InfoMask read = LoadMaskDefs(text, MaskMode::Plain, u"SR"_s);
    EXPECT_EQ(read.MaskTitle, u"Sablon\\"_s + QString(120, u'п') + u"\\Отчет.rvf"_s)
        << "the title is made relative too, and a long path is kept whole";
    EXPECT_EQ(read.MaskMain, u"Sablon\\Info.rvf"_s) << "case and separators ignored";
    EXPECT_EQ(read.MaskIco, u"Ico\\calc.bmp"_s);
    EXPECT_EQ(read.MaskFooter, u"/elsewhere/Footer.rvf"_s) << "outside the base: as it is";
    EXPECT_TRUE(text.startsWith(u"MaskTitle="_s)) << "the writer's key order";
}

// A line equal to a mark would open or close a block in the wrong place, and a line break inside a
// quoted value would split its entry. The writers return an error naming the entry or condition
// instead of such a text.
TEST(DefinitionTexts, WritersRefuseWhatWouldNotReadBack)
{
    struct Case
    {
        const char *what;
        std::function<WrittenText()> write;
        QString error;
    };
    auto withFormula = [](const QString &formula) {
        TInfoColumn c = column(u"Сумма"_s, u"N"_s, 12);
        c.Formula = formula;
        return std::vector<TInfoColumn>{column(u"A"_s, u"C"_s, 1), c};
    };
    // withFormula puts a harmless column first, so the refused one is number 2 in the messages.
    // Marks are compared without regard to case or blanks at the end: "<endformula>  " is refused,
    // and the message quotes it without the blanks.
    const std::vector<Case> cases = {
        {"a block mark in a formula",
         [&] { return SaveFields(withFormula(u"X = 1\r\n<\\Formula>\r\nY = 2"_s)); },
         u"Нельзя сохранить колонку 2 «Сумма»: строка «<\\Formula>» в формуле совпадает со "
         "служебной меткой текста отчета. Измените эту строку."_s},
        {"a block mark in any case, the formula's own last line",
         [&] { return SaveFields(withFormula(u"X = 1\n<endformula>  \n"_s)); },
         u"Нельзя сохранить колонку 2 «Сумма»: строка «<endformula>» в формуле совпадает со "
         "служебной меткой текста отчета. Измените эту строку."_s},
        {"a block mark in a column's condition",
         [&] {
             std::vector<TInfoColumn> cols = withFormula(u"X = 1"_s);
             cols[1].Condition = u"TN > 1\r\n<CONDISION>"_s;
             return SaveFields(cols);
         },
         u"Нельзя сохранить колонку 2 «Сумма»: строка «<CONDISION>» в условии совпадает со "
         "служебной меткой текста отчета. Измените эту строку."_s},
        {"a line break in a column name",
         [&] {
             std::vector<TInfoColumn> cols = withFormula({});
             cols[1].Name = u"Сумма\nк выдаче"_s;
             return SaveFields(cols);
         },
         u"Нельзя сохранить колонку 2 «Сумма\nк выдаче»: в значении Name есть перевод строки."_s},
        {"a line break in a parameter's list",
         [&] {
             return SaveParms({{{}, u"Вид"_s, u"N"_s, 3, 0, {}, u"а\r\nб"_s}});
         },
         u"Нельзя сохранить параметр 1 «Вид»: в значении List есть перевод строки."_s},
        {"a mark line in a condition",
         [&] {
             return ConditionText({u"TN>1"_s, u"VOP=1\r\n<\\condision>"_s});
         },
         u"Нельзя сохранить условия: строка «<\\condision>» в условии отбора начислений "
         "совпадает со служебной меткой текста условий. Измените эту строку."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const WrittenText written = c.write();
        EXPECT_FALSE(written.ok());
        EXPECT_EQ(written.error, c.error);
        // Column A alone could have been written, but a refusal gives no text at all, so a caller
        // never gets a part of the entries.
        EXPECT_TRUE(written.text.isEmpty());
    }
}
