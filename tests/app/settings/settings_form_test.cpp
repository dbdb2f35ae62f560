// The rules of the program settings window without a window: the settings row with its defaults,
// every value written back in one edit, the base list's flags and count rule, the edit-stop
// month, and saves that fail halfway.
#include "settings_fixture.h"

#include "xbase/environment.h"

#include <functional>

using namespace settingstest;
using common::MessageKind;

namespace {

// Drives the settings form directly against a copy of the base and compares its values with what
// the tables hold. A test first puts the wanted fields into the settings row or the base list,
// then calls loaded(), changes values through edit() and saves. Reading back goes through stored()
// and listField(), which look at the tables themselves, or through another loaded() form. The
// preparation has to come before loaded(), because the form takes its values at load. The two
// tests of a failed save let a second process hold a record lock meanwhile.
class SettingsFormTest : public SettingsBaseTest
{
protected:
    std::unique_ptr<app::SettingsForm> loaded()
    {
        // Tables left open by the preparation are closed so that the form opens them itself. Tests
        // that already have a form drop it before calling this again, because the tables under it
        // are closed here.
        dm.CloseAllFiles();
        auto form = std::make_unique<app::SettingsForm>(dm, shell, messenger);
        EXPECT_TRUE(form->load());
        return form;
    }
};

TEST_F(SettingsFormTest, EmptyOrZeroCodesShowTheDefaultsAndSaveThem)
{
    // VOP1 gets a zero here and is then blanked, so both kinds of unset code are covered: blank
    // for the first, zero for the others.
    for (const char *f : {"VOP1", "VOP2", "VOP3", "VOP4", "PANELLEN"})
        setStored(f, "0");
    setStored("VOP1", "");
    auto form = loaded();
    const app::SettingsValues &v = form->values();
    EXPECT_EQ(v.vop, (std::array<int, 4>{299, 325, 296, 100}));
    EXPECT_EQ(v.panel.PANELOR, 0); // "Внизу"
    EXPECT_EQ(v.panel.PANELLEN, 150);
    EXPECT_EQ(v.panel.CORNER, 0);     // "Нет"
    EXPECT_EQ(v.panel.COLORHINT, 0u); // the system's tooltip colour
    // Nothing was edited, yet the save writes the defaults that were shown: the blank VOP1 becomes
    // 299 and the zero PANELLEN becomes 150.
    ASSERT_TRUE(form->save().ok());
    form.reset();
    EXPECT_EQ(stored("VOP1"), QStringLiteral("299"));
    EXPECT_EQ(stored("VOP4"), QStringLiteral("100"));
    EXPECT_EQ(stored("PANELLEN"), QStringLiteral("150"));
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(SettingsFormTest, TypedCodesShowTheirNames)
{
    // A leading blank does not hinder the lookup, so " 325" finds its name. Unknown, blank and
    // zero codes all give an empty name and raise no message.
    auto form = loaded();
    const struct
    {
        const char *typed;
        const char *name;
    } cases[] = {
        {"299", "Задолженность за предприятием"},
        {" 325", "Задолженность за работником"},
        {"777", ""}, // unknown
        {"", ""},
        {"0", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(form->vopName(QString::fromUtf8(c.typed)), QString::fromUtf8(c.name)) << c.typed;
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(SettingsFormTest, EveryValueRoundTripsThroughTheTable)
{
    using V = app::SettingsValues;
    // Each case names the field, the change made to the form, the text expected in the table and
    // the check made on a newly loaded form. Colours are stored as decimal numbers, so 0x123456
    // appears as 1193046. The cases share one base, so values saved by earlier ones stay in the
    // row for later ones.
    const struct
    {
        const char *field;
        std::function<void(V &)> set;
        const char *stored;
        std::function<bool(const V &)> readBack;
    } cases[] = {
        {"VOP2", [](V &v) { v.vop[1] = 401; }, "401", [](const V &v) { return v.vop[1] == 401; }},
        {"VOP3", [](V &v) { v.vop[2] = 7; }, "7", [](const V &v) { return v.vop[2] == 7; }},
        {"VOPDEL", [](V &v) { v.VOPDEL = true; }, "T", [](const V &v) { return v.VOPDEL; }},
        {"VOPFIND", [](V &v) { v.VOPFIND = true; }, "T", [](const V &v) { return v.VOPFIND; }},
        {"IGNOREST", [](V &v) { v.IGNOREST = true; }, "T", [](const V &v) { return v.IGNOREST; }},
        {"CLOSEMSG", [](V &v) { v.CLOSEMSG = true; }, "T", [](const V &v) { return v.CLOSEMSG; }},
        {"PANELVIEW", [](V &v) { v.panel.PANELVIEW = 3; }, "3",
         [](const V &v) { return v.panel.PANELVIEW == 3; }},
        {"CORNERS", [](V &v) { v.panel.CORNERS = false; }, "F",
         [](const V &v) { return !v.panel.CORNERS; }},
        {"COLORBUT", [](V &v) { v.panel.COLORBUT = false; }, "F",
         [](const V &v) { return !v.panel.COLORBUT; }},
        {"MSGBOLD", [](V &v) { v.panel.MSGBOLD = false; }, "F",
         [](const V &v) { return !v.panel.MSGBOLD; }},
        {"COLORWIN", [](V &v) { v.panel.COLORWIN = 0x123456; }, "1193046",
         [](const V &v) { return v.panel.COLORWIN == 0x123456u; }},
        {"TABDRAG", [](V &v) { v.panel.TABDRAG = true; }, "T",
         [](const V &v) { return v.panel.TABDRAG; }},
        {"PANELOR", [](V &v) { v.panel.PANELOR = 9; }, "9",
         [](const V &v) { return v.panel.PANELOR == 9; }},
        {"PANELHV", [](V &v) { v.panel.PANELHV = 1; }, "1",
         [](const V &v) { return v.panel.PANELHV == 1; }},
        {"PANELLEN", [](V &v) { v.panel.PANELLEN = 240; }, "240",
         [](const V &v) { return v.panel.PANELLEN == 240; }},
        {"PANELH", [](V &v) { v.panel.PANELH = 44; }, "44",
         [](const V &v) { return v.panel.PANELH == 44; }},
        {"HINT", [](V &v) { v.panel.HINT = 1; }, "1", [](const V &v) { return v.panel.HINT == 1; }},
        {"CORNER",
         [](V &v) {
             // The corner is kept only with the other hint kind. With HINT at 0 it would come back
             // as 0, so the case sets both values and does not rely on the HINT case before it.
             v.panel.HINT = 1;
             v.panel.CORNER = 4;
         },
         "4", [](const V &v) { return v.panel.CORNER == 4; }},
        {"COLORHINT", [](V &v) { v.panel.COLORHINT = 0xABCDEF; }, "11259375",
         [](const V &v) { return v.panel.COLORHINT == 0xABCDEFu; }},
    };
    for (const auto &c : cases) {
        // A new form for each case makes the value pass through a load, a save and a second load,
        // with the table read in between.
        auto form = loaded();
        c.set(form->edit());
        ASSERT_TRUE(form->save().ok()) << c.field;
        form.reset();
        EXPECT_EQ(stored(c.field), QString::fromLatin1(c.stored)) << c.field;
        EXPECT_TRUE(c.readBack(loaded()->values())) << c.field;
    }
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(SettingsFormTest, SidePanelWidthIsReadAsAWholeNumber)
{
    // The fraction is rounded and not cut off: 180.6 gives 181, where cutting would give 180.
    setStored("PANELLEN", "180.6");
    EXPECT_EQ(loaded()->values().panel.PANELLEN, 181);
}

TEST_F(SettingsFormTest, StandardHintsTakeNoCorner)
{
    // The stored pair contradicts itself, and the load settles it: with hint kind 0 the corner 3
    // is shown as 0.
    setStored("HINT", "0");
    setStored("CORNER", "3");
    auto form = loaded();
    EXPECT_EQ(form->values().panel.CORNER, 0);
    // The corner can be set while the hint kind is 1. Going back to 0 clears it at once, without a
    // save.
    form->setHint(1);
    form->edit().panel.CORNER = 2;
    form->setHint(0);
    EXPECT_EQ(form->values().panel.CORNER, 0);
    EXPECT_FALSE(app::SettingsForm::cornerEnabled(0));
    EXPECT_TRUE(app::SettingsForm::cornerEnabled(1));
    // The text direction can be chosen just for positions 2 and 3. Position 9 stands for a value
    // outside the usual ones and counts as not allowed.
    for (int position : {9, 0, 1, 2, 3})
        EXPECT_EQ(app::SettingsForm::textDirectionEnabled(position), position == 2 || position == 3)
            << position;
}

// ZSETUP rebuilt without its IGNOREST field, as an older base has it.
TEST_F(SettingsFormTest, WithoutTheIgnoreFieldTheBoxIsOffAndNothingIsWrittenForIt)
{
    // The table must not be open in the data module while its file is replaced below.
    dm.CloseAllFiles();
    const std::string path = settingsPath();
    const std::string older = file("DBF/older.dbf").string();
    {
        // The field list is taken from the present table, IGNOREST is removed from it, and a new
        // table with the remaining fields receives the rows. The block ends before the rename, so
        // the handle on the new file is released by then.
        xbase::OpenOptions o;
        o.path = path;
        std::vector<xbase::FieldInfo> fields = env.open(o)->fields();
        std::erase_if(fields, [](const xbase::FieldInfo &f) { return f.name == "IGNOREST"; });
        env.createTable(older, fields);
        xbase::OpenOptions n;
        n.path = older;
        n.exclusive = true;
        env.open(n)->appendFrom(path);
    }
    fs::rename(older, path);
    auto form = loaded();
    EXPECT_FALSE(form->ignoreStaffAvailable());
    // The ticked flag has no field to go to. The save must still succeed and write VOP1 beside it,
    // and a later load shows the flag as off again.
    form->edit().IGNOREST = true;
    form->edit().vop[0] = 500;
    ASSERT_TRUE(form->save().ok());
    form.reset();
    EXPECT_EQ(stored("VOP1"), QStringLiteral("500"));
    EXPECT_FALSE(loaded()->values().IGNOREST);
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(SettingsFormTest, EditStopMonthNeverPassesTheMonthBeforeThePayMonth)
{
    auto form = loaded();
    // The fixture sets the pay month to January 2025, so the month before it, December 2024, is
    // both the starting value and the limit.
    const QDate december(2024, 12, 1);
    EXPECT_EQ(form->stopMonth(), december);
    EXPECT_EQ(form->stopMonthLimit(), december);
    EXPECT_FALSE(form->canRaiseStopMonth());
    form->raiseStopMonth();
    EXPECT_EQ(form->stopMonth(), december);
    // Two steps down lead from December to October. Of the five steps up that follow, two reach
    // December again and the other three change nothing.
    form->lowerStopMonth();
    form->lowerStopMonth();
    EXPECT_EQ(form->stopMonth(), QDate(2024, 10, 1));
    EXPECT_TRUE(form->canRaiseStopMonth());
    for (int i = 0; i < 5; ++i)
        form->raiseStopMonth();
    EXPECT_EQ(form->stopMonth(), december);
}

TEST_F(SettingsFormTest, BaseCountRuleAndTheKeptFlagCharacters)
{
    {
        // With a single base it cannot be deleted and the ask flag is left free. The flags come
        // from the first four characters of FLAGS, where 1 means on.
        auto form = loaded();
        EXPECT_EQ(form->bases().size(), 1u);
        EXPECT_FALSE(form->deleteEnabled());
        EXPECT_FALSE(form->askFlagForced());
        EXPECT_EQ(form->values().startFlags, (std::array<bool, 4>{true, true, true, false}));
    }
    addBase(QStringLiteral("second"));
    // The first character says not to ask, but with two bases the form shows that flag as on. The
    // letters behind the four flags are there to show whether a save leaves them alone: 0110ABCDEF
    // becomes 1011ABCDEF.
    setListField("FLAGS", QStringLiteral("0110ABCDEF"));
    auto form = loaded();
    EXPECT_TRUE(form->askFlagForced());
    EXPECT_TRUE(form->deleteEnabled());
    EXPECT_EQ(form->values().startFlags, (std::array<bool, 4>{true, true, true, false}));
    form->edit().startFlags = {true, false, true, true};
    ASSERT_TRUE(form->save().ok());
    form.reset();
    EXPECT_EQ(listField("FLAGS"), QStringLiteral("1011ABCDEF"));
}

TEST_F(SettingsFormTest, DeletingTheFirstBaseKeepsTheListsSettings)
{
    // FLAGS and ACTIVE are kept in the first row of the list, the very row that is deleted here.
    // The second base then becomes the first row, and both values must be found there, or the list
    // would lose its settings along with the base.
    const uint32_t second = addBase(QStringLiteral("second"));
    setListField("FLAGS", QStringLiteral("1101000000"));
    setListField("ACTIVE", QStringLiteral("2"));
    auto form = loaded();
    ASSERT_TRUE(form->removeBase(form->bases().front().recno));
    EXPECT_EQ(form->bases().size(), 1u);
    EXPECT_EQ(form->bases().front().recno, second);
    EXPECT_FALSE(form->deleteEnabled());
    EXPECT_FALSE(form->askFlagForced());
    form.reset();
    EXPECT_EQ(listField("FLAGS"), QStringLiteral("1101000000"));
    EXPECT_EQ(listField("ACTIVE"), QStringLiteral("2"));
}

TEST_F(SettingsFormTest, ASettingsRowHeldElsewhereWritesNothing)
{
    auto form = loaded();
    RecordHolder other;
    // The lock is taken after the load, so the form has its values and only the write meets the
    // held record.
    ASSERT_TRUE(other.hold(settingsPath()));
    form->edit().vop[0] = 500;
    form->edit().startFlags[1] = false;
    const app::SettingsSaveResult result = form->save();
    // The settings row is written before the flags. When it fails, the flags are not attempted, so
    // neither table changes and one message is enough.
    EXPECT_FALSE(result.settingsWritten);
    EXPECT_FALSE(result.flagsWritten);
    const std::vector<QString> errors = messenger.texts(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Программные настройки не записаны: ")))
        << errors[0].toStdString();
    // What the user entered stays for another try.
    EXPECT_EQ(form->values().vop[0], 500);
    // Ending the helper process releases its lock before the tables are read back.
    other.ask("exit");
    form.reset();
    EXPECT_EQ(stored("VOP1"), QStringLiteral("299"));
    EXPECT_EQ(listField("FLAGS"), QStringLiteral("1110000000"));
}

TEST_F(SettingsFormTest, AListHeldElsewhereKeepsItsFlagsAfterTheSettingsWereWritten)
{
    auto form = loaded();
    RecordHolder other;
    // This time the base list is held and the settings row is free, so the first half of the save
    // goes through and the second does not.
    ASSERT_TRUE(other.hold(listPath()));
    form->edit().vop[0] = 500;
    form->edit().startFlags[1] = false;
    const app::SettingsSaveResult result = form->save();
    // The result reports the two halves separately: VOP1 is already 500 in the table while the
    // flags keep their old 1110000000. The message has to say that the settings themselves were
    // written.
    EXPECT_TRUE(result.settingsWritten);
    EXPECT_FALSE(result.flagsWritten);
    const std::vector<QString> errors = messenger.texts(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral(
        "Программные настройки записаны, но флаги запуска в списке информационных баз не "
        "записаны: ")))
        << errors[0].toStdString();
    other.ask("exit");
    form.reset();
    EXPECT_EQ(stored("VOP1"), QStringLiteral("500"));
    EXPECT_EQ(listField("FLAGS"), QStringLiteral("1110000000"));
}

} // namespace
