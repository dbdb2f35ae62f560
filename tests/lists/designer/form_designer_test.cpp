// The form designer's logic without widgets or a base: naming new elements, placing tools and
// fields, selecting, moving and sizing by the handles, deleting, the properties window's
// contents and what its "Ok" writes, and the field list.
#include "lists/designer/element_properties.h"
#include "lists/designer/form_designer.h"
#include "lists/forms/form_writer.h"

#include "common/messenger.h"

#include "../../common/qstring_printer.h"

#include <gtest/gtest.h>

#include <Qt>

#include <functional>

namespace {

using common::MessageKind;
using lists::ControlKind;
using lists::DesignModel;
using lists::DesignTarget;
using lists::EditorKind;
using lists::FieldRow;
using lists::FormDesigner;
using lists::Grip;
using lists::InsertTool;
using lists::OutChoice;

// The expected names and texts are Cyrillic, so each literal is decoded explicitly as UTF-8 here.
// Comparisons then do not depend on how a plain char pointer would be converted to QString.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Two pages; a panel with a label and an edit on the first, a second panel with an edit; two
// buttons on the design form; a grid and a rich-text field on the second page.
const char *const kMemo =
    "Type=Form, Top=8, Left=8, Height=400, Width=600, Size=8;\r\n"
    "Type=List, Name=COM ,Caption=\"Общие\";\r\n"
    "Type=List, Name=PAY ,Caption=\"Оплата\";\r\n"
    "Type=Panel, Name=PANEL1 ,Caption=\"Данные\",Parent=COM ,Top=10 ,Left=10 ,Height=150,"
    "Width=300;\r\n"
    "Type=Label, Name=LAB_FAM ,Caption=\"Фамилия\",Parent=PANEL1 ,Top=20 ,Left=8 ,Height=13,"
    "Width=50;\r\n"
    "Type=MaskEdit, Name=FAM ,Parent=PANEL1 ,Top=16 ,Left=70 ,Height=21,Width=160 ,"
    "Hint=\"Фамилия\";\r\n"
    "Type=Panel, Name=PANEL2 ,Caption=\"Прочее\",Parent=COM ,Top=170 ,Left=10 ,Height=100,"
    "Width=300;\r\n"
    "Type=ComboBox, Name=NC ,Parent=PANEL2 ,Top=16 ,Left=70 ,Height=21,Width=100 ,"
    "Sprav=\"NC\",UseSprav=true,DropDownCount=12;\r\n"
    "Type=MaskEdit, Name=DATPR ,Parent=PANEL2 ,Top=46 ,Left=70 ,Height=21,Width=100 ;\r\n"
    "Type=StringGrid, Name=GRID1 ,Caption=\"Дети\",Parent=PAY ,Top=10 ,Left=10 ,Height=80,"
    "Width=200 ,Items=\"FIO,DATR\";\r\n"
    "Type=RichView, Name=RICH1 ,Parent=PAY ,Top=100 ,Left=10 ,Height=50,Width=50 ,Number=2;\r\n"
    "Type=BitBtn, Name=BITBTN1 ,Caption=\"Записать\",Top=350 ,Left=400 ,Height=25,Width=75;\r\n"
    "Type=BitBtn, Name=BITBTN2 ,Caption=\"Закрыть\",Top=350 ,Left=480 ,Height=25,Width=75;\r\n";

// Sets six members of a dictionary row. The type is one letter: the tests below use C, N, D and L,
// and the last of them makes ArmField place a check box instead of a label and an edit.
FieldRow field(uint32_t recNo, const char *name, const char *type, int width, int decimals,
               const char *comment)
{
    FieldRow f;
    f.recNo = recNo;
    f.name = u(name);
    f.type = u(type);
    f.width = width;
    f.decimals = decimals;
    f.comment = u(comment);
    return f;
}

// FAM, NC and DATPR are also controls in kMemo, while the other five fields are not on the form;
// the field list test depends on that split. NOTE has an empty comment so that the fall-back to
// the name can be seen, and OKLAD alone has decimals, for the "10,2" length.
std::vector<FieldRow> dictionary()
{
    return {
        field(1, "TN", "N", 6, 0, "Таб. номер"),    field(2, "FAM", "C", 20, 0, "Фамилия"),
        field(3, "NC", "N", 4, 0, "Подразделение"), field(4, "DATPR", "D", 8, 0, "Дата приема"),
        field(5, "OKLAD", "N", 10, 2, "Оклад"),     field(6, "INV", "L", 1, 0, "Инвалид"),
        field(7, "NOTE", "C", 80, 0, ""),           field(8, "KOD", "C", 5, 0, "Код"),
    };
}

// Each test gets a freshly built form, so deletions and moves in one test don't reach another. The
// designer works on the very model and messenger held here, which is why tests can change the
// model directly and read back what the designer did to it and said.
class Designer : public ::testing::Test
{
protected:
    // The designer is constructed over a model that is still empty, and the model is filled just
    // after. This works because the designer looks at the shared model when it is used, not at a
    // copy taken in its constructor.
    Designer() : designer(model, messages)
    {
        model.build(u(kMemo));
        // Page 0 is COM, with both panels on it. AddPage and DeletePage act relative to the active
        // page, so the index expectations below start from this one.
        designer.setActivePage(0);
        // Fixed figures in place of the screen's fonts: 8 pixels a character, 13 a line.
        designer.textSize = [](const QString &text, const lists::DesignFont &) {
            return QSize(8 * int(text.size()), 13);
        };
    }

    const lists::DesignControl *control(const char *name) const { return model.control(u(name)); }
    // An empty name stands for the design form itself, so rect("") gives the form's own place on
    // the grey area.
    QRect rect(const char *name) const { return designer.geometryOf(u(name)); }
    std::vector<QString> texts(MessageKind kind) const { return messages.texts(kind); }
    // Leaves exactly the named controls selected, in the given order. The names must share one
    // container: a control from another container would replace those selected before it, even
    // with Shift.
    void select(std::initializer_list<const char *> names)
    {
        // Without this, a selection left by an earlier step in the same container would be
        // extended, because Shift is held for the first name too.
        designer.Detach();
        for (const char *n : names) {
            designer.shift = true;
            designer.SelectControl(u(n));
        }
        // Releasing Shift matters to the caller: a later SelectControl is then a plain click that
        // replaces the selection.
        designer.shift = false;
    }
    // Opens the properties window's contents for one control. As a side effect the control stays
    // selected, replacing whatever the test had selected. The view returned is a separate value:
    // editing it changes nothing in the model until it goes to ApplyProperties.
    lists::PropertiesView properties(const char *name)
    {
        select({name});
        return lists::InitProperties(model, designer.PropertiesTarget(), dictionary(),
                                     u("Справочник"));
    }

    // The declaration order matters: members are constructed from the top down, and the designer's
    // constructor takes the two above it.
    DesignModel model;
    common::RecordingMessenger messages;
    FormDesigner designer;
};

// ---- naming and placing ----

TEST_F(Designer, NewElementsTakeTheFirstFreeNumberAndAnOldRecordBack)
{
    // The name is chosen when the tool is armed, before any click. PANEL1 and PANEL2 are taken, so
    // the first free number is 3.
    ASSERT_TRUE(designer.ArmTool(InsertTool::Panel));
    EXPECT_EQ(designer.pendingName(), u("PANEL3"));
    ASSERT_TRUE(designer.MouseDown(u("COM"), 320, 10));
    EXPECT_EQ(designer.tool(), InsertTool::None);
    EXPECT_EQ(rect("PANEL3"), QRect(320, 10, 180, 60));

    // PANEL1 goes with what is on it; its record stays, and the next panel takes it back.
    model.records[size_t(model.findRecord(u("PANEL1")))].Hint = u("Подсказка");
    // The hint set above is a marker: placing a panel would not produce this text, so finding it
    // later proves that the old record was reused and not a new one made under the same name.
    select({"PANEL1"});
    designer.DeleteSelection();
    EXPECT_EQ(control("FAM"), nullptr);
    // Counted after the deletion. An unchanged count after the next placement shows that no record
    // was appended, which also means that deleting the panel had left its record in the list.
    const size_t records = model.records.size();
    ASSERT_TRUE(designer.ArmTool(InsertTool::Panel));
    EXPECT_EQ(designer.pendingName(), u("PANEL1"));
    ASSERT_TRUE(designer.MouseDown(u("COM"), 5, 5));
    EXPECT_EQ(model.records.size(), records);
    EXPECT_EQ(model.records[control("PANEL1")->record].Hint, u("Подсказка"));

    // The other prefixes, as the tools name them.
    const std::pair<InsertTool, const char *> tools[] = {
        {InsertTool::Label, "LABEL1"},       {InsertTool::Button, "BITBTN3"},
        {InsertTool::Bevel, "BEVEL1"},       {InsertTool::Image, "IMAGE1"},
        {InsertTool::RichView, "RICHVIEW1"},
    };
    // Each tool is armed over the one before without a click, and the pending name follows the
    // latest. Numbers are counted per prefix: BITBTN1 and BITBTN2 exist, so the button gets 3,
    // while LAB_FAM and RICH1 don't count for LABEL and RICHVIEW, which start at 1.
    for (const auto &[tool, name] : tools) {
        ASSERT_TRUE(designer.ArmTool(tool));
        EXPECT_EQ(designer.pendingName(), u(name));
    }
}

TEST_F(Designer, TheHundredFirstPanelIsRefused)
{
    // The form already has two panels, so 98 passes use up PANEL3 to PANEL100. All are dropped on
    // the same point, which is allowed: overlapping does not stop a placement.
    for (int n = 3; n <= 100; ++n) {
        ASSERT_TRUE(designer.ArmTool(InsertTool::Panel)) << n;
        ASSERT_TRUE(designer.MouseDown(u("COM"), 0, 0)) << n;
    }
    const size_t controls = model.controls.size();
    // The refusal comes at arming, not at the click. No tool is left armed, so the click that
    // follows returns false and adds nothing.
    EXPECT_FALSE(designer.ArmTool(InsertTool::Panel));
    EXPECT_EQ(designer.tool(), InsertTool::None);
    EXPECT_FALSE(designer.MouseDown(u("COM"), 0, 0));
    EXPECT_EQ(model.controls.size(), controls);
    EXPECT_EQ(texts(MessageKind::Warning),
              std::vector<QString>{u("Нет свободного имени для PANEL")});
}

TEST_F(Designer, PlacingFollowsEachToolsContainer)
{
    struct Case
    {
        InsertTool tool;
        const char *clicked;
        const char *container;
        QRect geometry;
        bool selected;
    };
    // Labels are sized by their text: LABEL1 has 6 characters of 8 pixels, hence 48 by 13, and
    // LABEL2 in the second case is just as long. The other tools have fixed sizes. Of these tools
    // only the label is selected once placed.
    const Case cases[] = {
        {InsertTool::Label, "PANEL1", "PANEL1", QRect(5, 6, 48, 13), true},
        {InsertTool::Label, "COM", "COM", QRect(5, 6, 48, 13), true},
        {InsertTool::Bevel, "PANEL2", "PANEL2", QRect(5, 6, 50, 50), false},
        {InsertTool::Image, "COM", "COM", QRect(5, 6, 50, 50), false},
        {InsertTool::RichView, "PANEL1", "PANEL1", QRect(5, 6, 50, 50), false},
        // A button stands on the design form, at the click's figures whatever was clicked.
        {InsertTool::Button, "PANEL1", "", QRect(5, 6, 75, 25), false},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(designer.ArmTool(c.tool));
        // Read between arming and clicking, because the click disarms the tool and the test needs
        // the name to find the new control.
        const QString name = designer.pendingName();
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(designer.MouseDown(u(c.clicked), 5, 6));
        const lists::DesignControl *placed = model.control(name);
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->container, u(c.container));
        EXPECT_EQ(designer.geometryOf(name), c.geometry);
        EXPECT_EQ(designer.isSelected(name), c.selected);
        EXPECT_EQ(designer.tool(), InsertTool::None);
    }
}

TEST_F(Designer, APanelIsNotPutOnAPanel)
{
    ASSERT_TRUE(designer.ArmTool(InsertTool::Panel));
    // The container is checked at the click, since arming cannot know where the panel will go. A
    // refused click keeps the tool, so the user can click elsewhere without choosing it again.
    EXPECT_FALSE(designer.MouseDown(u("PANEL1"), 5, 5));
    EXPECT_EQ(texts(MessageKind::Attention),
              std::vector<QString>{u("Нельзя положить панель на панель")});
    EXPECT_EQ(designer.tool(), InsertTool::Panel); // still armed
    EXPECT_TRUE(designer.MouseDown(u("COM"), 5, 5));
    // The name reserved at arming survives the refused click and is used by the second one.
    EXPECT_EQ(control("PANEL3")->container, u("COM"));
}

// The width is the length times the width of an X, held between 100 and 500: 20 characters give
// 160, 80 would give 640 and are cut to 500, and 5 would give 40 and are raised to 100.
TEST_F(Designer, PlacedFieldsTakeTheirWidthFromTheirLength)
{
    struct Case
    {
        int length;
        int width;
    };
    // The letter X is 8 pixels wide here.
    for (const Case c : {Case{20, 160}, Case{80, 500}, Case{5, 100}}) {
        SCOPED_TRACE(c.length);
        // A field can be on a form only once, so each length needs its own model and designer; on
        // a shared one the second ArmField for ADRES would be refused.
        DesignModel m;
        m.build(u(kMemo));
        common::RecordingMessenger quiet;
        FormDesigner d(m, quiet);
        // A new designer does not get the fixture's fixed font figures by itself, and without them
        // the expected widths would depend on the machine's fonts.
        d.textSize = designer.textSize;
        ASSERT_TRUE(d.ArmField(field(9, "ADRES", "C", c.length, 0, "Адрес")));
        EXPECT_EQ(d.armedCaption(), u("Адрес"));
        ASSERT_TRUE(d.MouseDown(u("PANEL2"), 10, 70));
        // The caption has 5 letters, so the label is 40 wide. It sits 4 pixels below the click,
        // which centres its 13 pixels on the edit's 21: (21 - 13) / 2 = 4.
        EXPECT_EQ(d.geometryOf(u("LAB_ADRES")), QRect(10, 74, 40, 13));
        // The edit starts after the label's 40 pixels and a gap of 5, so at 55. The click's height
        // is the top of the edit, not of the label.
        EXPECT_EQ(d.geometryOf(u("ADRES")), QRect(10 + 40 + 5, 70, c.width, 21));
        EXPECT_EQ(m.control(u("ADRES"))->editor, EditorKind::NoButton);
        EXPECT_EQ(m.control(u("ADRES"))->container, u("PANEL2"));
        // Both halves of the pair are selected, label first, so the next drag moves them together.
        EXPECT_EQ(d.selection(), (std::vector<QString>{u("LAB_ADRES"), u("ADRES")}));
        EXPECT_EQ(d.armedField(), 0u);
        EXPECT_TRUE(m.modified);
    }
}

// The check box carries the field's comment as its own caption, so no LAB_ control is made beside
// it. Unlike a placed label and edit, it is left unselected.
TEST_F(Designer, ALogicalFieldBecomesOneCheckBoxNotSelected)
{
    ASSERT_TRUE(designer.ArmField(field(6, "INV", "L", 1, 0, "Инвалид")));
    ASSERT_TRUE(designer.MouseDown(u("COM"), 320, 200));
    const lists::DesignControl *box = control("INV");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->kind, ControlKind::CheckBox);
    EXPECT_EQ(box->caption, u("Инвалид"));
    // The width comes from the caption: 7 letters of 8 pixels and 20 more, 76 in all.
    EXPECT_EQ(rect("INV"), QRect(320, 200, 7 * 8 + 20, 24));
    EXPECT_EQ(control("LAB_INV"), nullptr);
    EXPECT_FALSE(designer.hasSelection());
    // What the description gets of it.
    EXPECT_TRUE(lists::WriteFormDescription(model).contains(u("Type=CheckBox, Name=INV ")));
}

// Names are compared without regard to case: "fam" is refused because FAM is on the form, and the
// message repeats the name as it was given.
TEST_F(Designer, AFieldOnTheFormIsRefusedAndATakenLabelNameGetsANumber)
{
    EXPECT_FALSE(designer.ArmField(field(2, "fam", "C", 20, 0, "Фамилия")));
    EXPECT_EQ(texts(MessageKind::Attention),
              std::vector<QString>{u("Поле \"fam\" уже есть на форме")});
    EXPECT_EQ(designer.armedField(), 0u);
    // A refused field leaves nothing armed, so the click is ignored.
    EXPECT_FALSE(designer.MouseDown(u("COM"), 0, 0));

    // The edit FAM goes, its label stays: placed again, the new label is LAB_FAM_1.
    select({"FAM"});
    designer.DeleteSelection();
    ASSERT_TRUE(designer.ArmField(field(2, "FAM", "C", 20, 0, "Фамилия")));
    ASSERT_TRUE(designer.MouseDown(u("PANEL1"), 8, 60));
    // LAB_FAM is still taken, so the first numbered name is used. The edit must have the field's
    // own name, as that name is what ties a control to its dictionary row.
    EXPECT_NE(control("LAB_FAM_1"), nullptr);
    EXPECT_NE(control("FAM"), nullptr);
    // The old record comes back with its hint.
    EXPECT_EQ(model.records[control("FAM")->record].Hint, u("Фамилия"));
}

// When LAB_OKLAD and LAB_OKLAD_1 to _100 are all taken, the field is not placed under a taken
// name: the designer says so and places nothing.
TEST(DesignerLabels, AFieldWhoseLabelNamesAreAllTakenIsNotPlaced)
{
    QStringList memo = {u("Type=Form, Height=400, Width=600;"),
                        u("Type=List, Name=COM ,Caption=\"Общие\";"),
                        u("Type=Label, Name=LAB_OKLAD ,Parent=COM ,Caption=\"x\";")};
    // Together with the plain LAB_OKLAD above, this takes 101 names, every one the search tries.
    for (int n = 1; n <= 100; ++n)
        memo << u("Type=Label, Name=LAB_OKLAD_%1 ,Parent=COM ,Caption=\"x\";").arg(n);
    DesignModel m;
    m.build(memo.join(u("\r\n")));
    common::RecordingMessenger messages;
    FormDesigner d(m, messages);
    const size_t controls = m.controls.size();
    // Arming succeeds because only the field's own name is checked here, and OKLAD is free. The
    // label's name is looked for at the click.
    ASSERT_TRUE(d.ArmField(field(5, "OKLAD", "N", 10, 2, "Оклад")));
    EXPECT_FALSE(d.MouseDown(u("COM"), 10, 10));
    // The failure must not leave half a pair: neither the label nor the edit is added.
    EXPECT_EQ(m.controls.size(), controls);
    EXPECT_EQ(m.control(u("OKLAD")), nullptr);
    EXPECT_EQ(messages.texts(MessageKind::Warning),
              std::vector<QString>{u("Нет свободного имени для LAB_OKLAD")});
}

// One call undoes each pending state: an armed tool with its reserved name, an armed field, and
// the selection. A click afterwards finds nothing armed and places nothing.
TEST_F(Designer, TheGreyAreaCancelsEverything)
{
    select({"FAM"});
    ASSERT_TRUE(designer.ArmTool(InsertTool::Label));
    designer.CancelAll();
    EXPECT_EQ(designer.tool(), InsertTool::None);
    EXPECT_TRUE(designer.pendingName().isEmpty());
    ASSERT_TRUE(designer.ArmField(field(5, "OKLAD", "N", 10, 2, "Оклад")));
    designer.CancelAll();
    EXPECT_EQ(designer.armedField(), 0u);
    EXPECT_FALSE(designer.MouseDown(u("COM"), 0, 0));
    EXPECT_FALSE(designer.hasSelection());
}

// A page added or deleted and an element placed are changes of the form on their own: closing
// must ask before they are lost, even when nothing was selected.
TEST_F(Designer, EveryChangeOfTheSurfaceMarksTheFormChanged)
{
    // The changes run in this order on one designer, and the second relies on the first: the page
    // added at index 1 is the one deleted, so COM and PANEL1 are still there for the placements
    // after it. The button is placed with an empty container name, which means the design form.
    const std::pair<const char *, std::function<bool(FormDesigner &)>> changes[] = {
        {"page added", [](FormDesigner &d) { return !d.AddPage().isEmpty(); }},
        {"page deleted",
         [&](FormDesigner &d) {
             d.setActivePage(1);
             // The answer has to be queued before DeletePage, which asks at once; with none queued
             // the page is kept and the step would fail.
             messages.scriptAnswer(common::DialogResult::Yes);
             return d.DeletePage();
         }},
        {"panel placed",
         [](FormDesigner &d) {
             return d.ArmTool(InsertTool::Panel) && d.MouseDown(u("COM"), 1, 1);
         }},
        {"button placed",
         [](FormDesigner &d) { return d.ArmTool(InsertTool::Button) && d.MouseDown({}, 1, 1); }},
        {"frame placed",
         [](FormDesigner &d) {
             return d.ArmTool(InsertTool::Bevel) && d.MouseDown(u("PANEL1"), 1, 1);
         }},
    };
    for (const auto &[what, change] : changes) {
        SCOPED_TRACE(what);
        // Cleared before each change, since otherwise the first one would leave the flag set and
        // the later checks would prove nothing.
        model.modified = false;
        ASSERT_TRUE(change(designer));
        EXPECT_TRUE(model.modified);
        // With no selection, the flag can't have come from handling a selected control; the change
        // itself must have set it.
        EXPECT_FALSE(designer.hasSelection());
    }
}

// ---- pages ----

TEST_F(Designer, PagesAreAddedAfterTheActiveOneAndTheFirstIsKept)
{
    // The new page goes in at index 1, right after active page 0, and becomes active itself, so
    // PAY moves from index 1 to 2.
    EXPECT_EQ(designer.AddPage(), u("LIST1"));
    EXPECT_EQ(designer.activePage(), 1);
    ASSERT_EQ(model.pages.size(), 3u);
    EXPECT_EQ(model.pages[1].caption, u("Новый лист 1"));
    EXPECT_EQ(model.pages[2].name, u("PAY"));

    designer.setActivePage(0);
    EXPECT_FALSE(designer.DeletePage());
    EXPECT_EQ(texts(MessageKind::Attention), std::vector<QString>{u("Нельзя удалять первый лист")});

    // "Нет" keeps the page, "Да" takes it with everything on it.
    designer.setActivePage(2);
    // No answer is scripted here, and the recording messenger then reports something other than
    // Yes, which DeletePage treats as a refusal.
    EXPECT_FALSE(designer.DeletePage());
    EXPECT_EQ(texts(MessageKind::Confirm), std::vector<QString>{u("Удалить лист \"Оплата\" ?")});
    EXPECT_NE(control("GRID1"), nullptr);
    messages.scriptAnswer(common::DialogResult::Yes);
    EXPECT_TRUE(designer.DeletePage());
    EXPECT_EQ(model.pages.size(), 2u);
    EXPECT_EQ(control("GRID1"), nullptr);
    EXPECT_EQ(control("RICH1"), nullptr);
    EXPECT_NE(control("FAM"), nullptr);
    // The deleted page was the last, at index 2, so the active index steps back to the last page
    // left and stays within range.
    EXPECT_EQ(designer.activePage(), 1);
}

// These are the edge cases around having no page. AddPage then has no active page to insert after,
// so the new page gets index 0. From then on it is the first page and can't be deleted.
TEST(DesignerPages, AnEmptyPageControlGetsItsFirstPage)
{
    DesignModel m;
    m.build(u("Type=Form, Height=200, Width=300;"));
    common::RecordingMessenger messages;
    FormDesigner d(m, messages);
    EXPECT_FALSE(d.DeletePage()); // nothing to delete, nothing said
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(d.AddPage(), u("LIST1"));
    EXPECT_EQ(d.activePage(), 0);
    EXPECT_FALSE(d.DeletePage());
    EXPECT_EQ(m.pages.size(), 1u);
    // "Свойства" with no page and nothing selected does nothing.
    DesignModel empty;
    FormDesigner none(empty, messages);
    EXPECT_EQ(none.PropertiesTarget().kind, DesignTarget::None);
}

// ---- handles ----

TEST_F(Designer, ShiftSelectsInOneContainerOnly)
{
    // A plain click, then a Shift click in the same panel: the second name is appended, and the
    // selection keeps the order of the clicks.
    designer.SelectControl(u("LAB_FAM"));
    designer.shift = true;
    designer.SelectControl(u("FAM"));
    EXPECT_EQ(designer.selection(), (std::vector<QString>{u("LAB_FAM"), u("FAM")}));
    // A control of another panel replaces the selection, Shift or not.
    designer.SelectControl(u("NC"));
    // NC is on PANEL2 and the selection was on PANEL1. Coordinates are relative to the container,
    // so one drag could not be held inside the edges of two containers.
    EXPECT_EQ(designer.selection(), std::vector<QString>{u("NC")});
    designer.shift = false;
    designer.SelectControl(u("DATPR"));
    EXPECT_EQ(designer.selection(), std::vector<QString>{u("DATPR")});
    // The design form is selected on its own.
    designer.SelectControl(QString());
    // The design form has no name to list, so its selection shows only in formSelected() while
    // selection() is empty.
    EXPECT_TRUE(designer.formSelected());
    EXPECT_TRUE(designer.selection().empty());
}

// Moving and sizing are limited differently. A move shifts the whole selection by one common
// offset, cut by whichever control meets an edge first, so distances between controls are kept.
// Sizing limits each control on its own, so their sizes may change by different amounts.
TEST_F(Designer, DragsAndArrowsMoveByThePixelInsideTheContainer)
{
    select({"LAB_FAM", "FAM"}); // (8,20,50,13) and (70,16,160,21) in PANEL1 of 300 x 150
    struct Case
    {
        Grip grip;
        int dx, dy;
        QRect label, edit;
    };
    // For the move by 500, the edit ends at 70 + 160 = 230, which leaves 70 up to 300, so both
    // shift by 70. For -500, the label allows 8 to the left and the edit 16 upwards. Right by 1000
    // widens each to the edge: 300 - 8 = 292 and 300 - 70 = 230. TopLeft moves the left sides to 0
    // and adds the distance to the widths: 8 + 50 = 58, 70 + 160 = 230.
    const Case cases[] = {
        {Grip::Move, 13, 7, {21, 27, 50, 13}, {83, 23, 160, 21}},
        // Held by the edit on the right and the label on the left.
        {Grip::Move, 500, 0, {78, 20, 50, 13}, {140, 16, 160, 21}},
        {Grip::Move, -500, -500, {0, 4, 50, 13}, {62, 0, 160, 21}},
        {Grip::BottomRight, 10, 5, {8, 20, 60, 18}, {70, 16, 170, 26}},
        {Grip::Right, 1000, 0, {8, 20, 292, 13}, {70, 16, 230, 21}},
        {Grip::TopLeft, -1000, 3, {0, 23, 58, 10}, {0, 19, 230, 18}},
    };
    const QRect label0 = rect("LAB_FAM"), edit0 = rect("FAM");
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.grip) * 10000 + c.dx);
        // Remembers the geometry at the start of the drag. DragTo counts its offsets from there,
        // not from the last step, so repeated calls during one drag don't add up.
        designer.BeginDrag();
        designer.DragTo(c.grip, c.dx, c.dy);
        EXPECT_EQ(rect("LAB_FAM"), c.label);
        EXPECT_EQ(rect("FAM"), c.edit);
        // Back to where the drag started.
        designer.DragTo(Grip::Move, 0, 0);
        // A zero move brings back the starting sizes as well as the places, even after a sizing
        // grip, because each step is worked out afresh from the remembered geometry.
        EXPECT_EQ(rect("LAB_FAM"), label0);
        EXPECT_EQ(rect("FAM"), edit0);
    }

    // The arrows: one pixel, held at the edge; every key marks the form changed.
    select({"BITBTN2"}); // (480,350,75,25) on the 600 x 400 design form
    model.modified = false;
    // A key that is not an arrow moves nothing but still sets the flag.
    designer.KeyOnHandles(Qt::Key_A);
    EXPECT_TRUE(model.modified);
    const std::pair<int, QPoint> keys[] = {
        {Qt::Key_Left, {479, 350}},
        {Qt::Key_Up, {479, 349}},
        {Qt::Key_Right, {480, 349}},
        {Qt::Key_Down, {480, 350}},
    };
    // The steps build on each other and go round a square, so the button ends where it began, at
    // (480, 350).
    for (const auto &[key, at] : keys) {
        designer.KeyOnHandles(key);
        EXPECT_EQ(rect("BITBTN2").topLeft(), at);
    }
    // From 480 there are only 45 pixels up to 525, so the last 55 presses have no effect.
    for (int i = 0; i < 100; ++i)
        designer.KeyOnHandles(Qt::Key_Right);
    EXPECT_EQ(rect("BITBTN2").left(), 600 - 75);

    // The design form moves on the grey area.
    designer.SelectControl(QString());
    designer.KeyOnHandles(Qt::Key_Down);
    // The form starts at (8, 8) from the memo's first line and moves by the same one-pixel step,
    // from top 8 to 9.
    EXPECT_EQ(rect(""), QRect(8, 9, 600, 400));
}

// The refusal is per control: the kept button raises a warning, while the rest of the selection is
// still deleted. The selection is cleared afterwards, even though one of its controls survives.
TEST_F(Designer, DeletingKeepsTheSaveAndCloseButtonsAndTheDesignForm)
{
    ASSERT_TRUE(designer.ArmTool(InsertTool::Button));
    // The new button gets the name BITBTN3. It stands on the design form like BITBTN1, so the two
    // can be selected together.
    ASSERT_TRUE(designer.MouseDown(QString(), 10, 350));
    select({"BITBTN1", "BITBTN3"});
    designer.DeleteSelection();
    EXPECT_NE(control("BITBTN1"), nullptr);
    EXPECT_EQ(control("BITBTN3"), nullptr);
    EXPECT_EQ(texts(MessageKind::Warning),
              std::vector<QString>{u("Данную кнопку нельзя удалять!!!")});
    EXPECT_FALSE(designer.hasSelection());

    designer.SelectControl(QString());
    const size_t controls = model.controls.size();
    // With the design form selected, deleting does nothing: the controls and the form's size stay
    // as they were.
    designer.DeleteSelection();
    EXPECT_EQ(model.controls.size(), controls);
    EXPECT_EQ(model.form.width, 600);
}

// ---- properties ----

TEST_F(Designer, PropertiesOfEachKindOfElement)
{
    struct Case
    {
        const char *name;
        const char *caption;
        const char *object;
        bool typePage, extraPage, actionPage, textEditable, richNumber, dropDown;
    };
    // The title quotes the caption only for the button; the others show the name, even PANEL1 and
    // LAB_FAM, which have captions. The flags decide which pages and inputs appear: the type page
    // is for the two input fields, the action page for the button alone, and the text can be
    // edited where the element displays a caption.
    const Case cases[] = {
        {"FAM", "Свойства: Поле ввода \"FAM\"", "Поле ввода", true, true, false, false, false,
         false},
        {"NC", "Свойства: Выпадающий список \"NC\"", "Выпадающий список", true, true, false, false,
         false, true},
        {"BITBTN1", "Свойства: Кнопка \"Записать\"", "Кнопка", false, false, true, true, false,
         false},
        {"RICH1", "Свойства: Гипертекст \"RICH1\"", "Гипертекст", false, true, false, false, true,
         false},
        {"PANEL1", "Свойства: Панель \"PANEL1\"", "Панель", false, true, false, true, false, false},
        {"LAB_FAM", "Свойства: Текст \"LAB_FAM\"", "Текст", false, true, false, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const lists::PropertiesView v = properties(c.name);
        EXPECT_EQ(v.caption, u(c.caption));
        EXPECT_EQ(v.object, u(c.object));
        EXPECT_EQ(v.typePage, c.typePage);
        EXPECT_EQ(v.extraPage, c.extraPage);
        EXPECT_EQ(v.actionPage, c.actionPage);
        EXPECT_EQ(v.textEditable, c.textEditable);
        EXPECT_EQ(v.richNumberShown, c.richNumber);
        EXPECT_EQ(v.dropDownShown, c.dropDown);
        EXPECT_FALSE(v.pageNumberShown);
        EXPECT_TRUE(v.coordinatesShown);
    }
    // These values come straight from the memo: Number=2, DropDownCount=12 and the label's
    // Caption.
    EXPECT_EQ(properties("RICH1").richNumber, 2);
    EXPECT_FALSE(properties("RICH1").kladrShown);
    EXPECT_EQ(properties("NC").dropDownCount, 12);
    EXPECT_EQ(properties("LAB_FAM").text, u("Фамилия"));

    // The field's type from the dictionary: a date disables the type's controls.
    const lists::PropertiesView fam = properties("FAM");
    // The dictionary row is found by the control's name, so FAM gets the type in words and the
    // length of row 2.
    EXPECT_EQ(fam.type, u("Символьный"));
    EXPECT_EQ(fam.length, u("20"));
    EXPECT_TRUE(fam.typeControlsEnabled);
    const lists::PropertiesView date = properties("DATPR");
    EXPECT_EQ(date.type, u("Дата"));
    EXPECT_FALSE(date.typeControlsEnabled);
    // An element without a field of its name leaves the type empty and its controls usable.
    const lists::PropertiesView label = properties("LAB_FAM");
    EXPECT_TRUE(label.type.isEmpty());
    EXPECT_TRUE(label.typeControlsEnabled);
}

// Neither target is an ordinary control: the design form is chosen by an empty name, and a page by
// having nothing selected. Both hide the type, extra and action pages and the coordinates.
TEST_F(Designer, TheDesignFormAndAPage)
{
    designer.SelectControl(QString());
    lists::PropertiesView form =
        lists::InitProperties(model, designer.PropertiesTarget(), dictionary(), u("Справочник"));
    EXPECT_EQ(form.object, u("Форма"));
    EXPECT_EQ(form.name, u("Основная форма"));
    // The form's text is the title passed to InitProperties as its last argument, and it can't be
    // edited here.
    EXPECT_EQ(form.text, u("Справочник"));
    EXPECT_FALSE(form.textEditable);
    EXPECT_FALSE(form.typePage || form.extraPage || form.actionPage || form.coordinatesShown);
    EXPECT_TRUE(form.fontEnabled);
    EXPECT_FALSE(form.backgroundEnabled);

    // No selection: the active page. "Ok" renames its tab and moves it.
    designer.Detach();
    // PropertiesTarget falls back to the active page only when nothing is selected, so the Detach
    // above is needed after the form was selected.
    designer.setActivePage(1);
    lists::PropertiesView page =
        lists::InitProperties(model, designer.PropertiesTarget(), dictionary(), u("Справочник"));
    EXPECT_EQ(page.caption, u("Свойства: Лист \"PAY\""));
    EXPECT_EQ(page.text, u("Оплата"));
    EXPECT_TRUE(page.pageNumberShown);
    // The window counts pages from 1 and the model from 0: index 1 is shown as 2, and the 1
    // entered below means index 0.
    EXPECT_EQ(page.pageNumber, 2);
    EXPECT_FALSE(page.typePage || page.extraPage || page.actionPage || page.coordinatesShown);
    EXPECT_FALSE(page.fontEnabled || page.backgroundEnabled);
    page.text = u("Выплаты");
    page.pageNumber = 1;
    lists::ApplyProperties(designer, page);
    EXPECT_EQ(model.pages[0].name, u("PAY"));
    EXPECT_EQ(model.pages[0].caption, u("Выплаты"));
    EXPECT_EQ(model.records[model.pages[0].record].Caption, u("Выплаты"));
    // The active index follows the moved page from 1 to 0, so the same page stays in front.
    EXPECT_EQ(designer.activePage(), 0);
    EXPECT_TRUE(lists::WriteFormDescription(model).contains(
        u("Type=List, Name=PAY ,Caption=\"Выплаты\";\r\nType=List, Name=COM")));
}

// The kind of edit control isn't stored directly by the window: ApplyProperties derives it from
// the choice, the book and the address list, and the written Type follows from it.
TEST_F(Designer, HowAFieldIsEditedFollowsTheChoiceAndTheAddressList)
{
    // An enumeration's drop-down: back to "as its type", "Ok" drops the books and the button.
    lists::PropertiesView nc = properties("NC");
    // The memo's Sprav with UseSprav=true is read back as an enumeration, with Sprav as its book.
    EXPECT_EQ(nc.out, OutChoice::Enumeration);
    EXPECT_EQ(nc.book, u("NC"));
    EXPECT_EQ(lists::OutFilter(nc.out), u("ENU"));
    // OutChanged alters only the view, clearing its book; the record keeps the old values until
    // ApplyProperties below.
    lists::OutChanged(nc, model, OutChoice::AsType);
    EXPECT_TRUE(nc.book.isEmpty());
    lists::ApplyProperties(designer, nc);
    const lists::TObjInfo &ncRecord = model.records[control("NC")->record];
    EXPECT_TRUE(ncRecord.Sprav.isEmpty());
    EXPECT_TRUE(ncRecord.ButtonSprav.isEmpty());
    EXPECT_FALSE(ncRecord.UseSprav);
    EXPECT_EQ(control("NC")->editor, EditorKind::NoButton);

    struct Case
    {
        OutChoice out;
        const char *book;
        bool kladr;
        EditorKind editor;
        const char *sprav, *buttonSprav, *type;
    };
    // All the cases run on FAM one after another, so each also proves that the values of the one
    // before are overwritten. An enumeration without a book gets no button, yet UseSprav is still
    // set for it. In the last case the address list decides the button while the enumeration's
    // book is still stored.
    const Case cases[] = {
        {OutChoice::Enumeration, "NC", false, EditorKind::DropDown, "NC", "", "Type=ComboBox"},
        {OutChoice::ReferenceBook, "VOP", false, EditorKind::Search, "", "VOP", "Type=ComboEdit"},
        {OutChoice::Enumeration, "", false, EditorKind::NoButton, "", "", "Type=MaskEdit"},
        // An address list gives the look-up button whatever the choice says.
        {OutChoice::AsType, "", true, EditorKind::LookUp, "", "", "Type=ComboEdit"},
        {OutChoice::Enumeration, "NC", true, EditorKind::LookUp, "NC", "", "Type=ComboEdit"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.editor));
        lists::PropertiesView v = properties("FAM");
        lists::OutChanged(v, model, c.out);
        // Set after OutChanged, which puts its own value into the book and would overwrite this
        // one.
        v.book = u(c.book);
        v.kladrOn = c.kladr;
        // Filled in for each case on purpose: the list is stored only when kladrOn is set, and
        // otherwise the record's Kladr must come out empty.
        v.kladr = u("IND,REG,RAI,GOR,PUN,UL,DOM,KOR,KV");
        lists::ApplyProperties(designer, v);
        const lists::TObjInfo &r = model.records[control("FAM")->record];
        EXPECT_EQ(control("FAM")->editor, c.editor);
        EXPECT_EQ(r.Sprav, u(c.sprav));
        EXPECT_EQ(r.ButtonSprav, u(c.buttonSprav));
        EXPECT_EQ(r.UseSprav, c.out == OutChoice::Enumeration);
        EXPECT_EQ(r.Kladr, c.kladr ? v.kladr : QString());
        EXPECT_TRUE(lists::WriteFormDescription(model).contains(u(c.type) + u(", Name=FAM ")));
    }
    // Opened again, the reference book's choice comes back with its book.
    lists::PropertiesView back = properties("FAM");
    lists::OutChanged(back, model, OutChoice::ReferenceBook);
    EXPECT_TRUE(back.book.isEmpty()); // the last case left no ButtonSprav
}

// One call to ApplyProperties updates both the live control (caption, place) and its record
// (script, report, mask, flags), and the description is then written from the model.
TEST_F(Designer, OkWritesTheElementAndItsRecord)
{
    // A button: its script and report; its caption from "Текст".
    lists::PropertiesView b = properties("BITBTN1");
    b.text = u("Сохранить");
    b.script = u("Сообщить(\"Записано\")\r\n");
    b.actionReport = u("ОТЧЕТ1");
    b.left = 300;
    lists::ApplyProperties(designer, b);
    const lists::TObjInfo &button = model.records[control("BITBTN1")->record];
    EXPECT_EQ(button.Script, b.script);
    EXPECT_EQ(button.ActionReport, u("ОТЧЕТ1"));
    // The text goes to the caption and not to the name, so the button is still found as BITBTN1.
    EXPECT_EQ(control("BITBTN1")->caption, u("Сохранить"));
    EXPECT_EQ(control("BITBTN1")->left, 300);
    const QString text = lists::WriteFormDescription(model);
    EXPECT_TRUE(text.contains(u("<OnClick>\r\nСообщить(\"Записано\")\r\n</OnClick>")));
    EXPECT_TRUE(text.contains(u("ActionReport=\"ОТЧЕТ1\"")));

    // The rich-text field's number, a label's text, a check of the hint and read-only flag.
    lists::PropertiesView rich = properties("RICH1");
    rich.richNumber = 5;
    lists::ApplyProperties(designer, rich);
    EXPECT_EQ(model.records[control("RICH1")->record].Number, 5);
    lists::PropertiesView label = properties("LAB_FAM");
    label.text = u("Фамилия работника");
    label.hint = u("Подсказка");
    lists::ApplyProperties(designer, label);
    EXPECT_EQ(control("LAB_FAM")->caption, u("Фамилия работника"));
    EXPECT_EQ(model.records[control("LAB_FAM")->record].Caption, u("Фамилия работника"));
    lists::PropertiesView fam = properties("FAM");
    fam.readOnly = true;
    fam.mask = u("!>LLL");
    lists::ApplyProperties(designer, fam);
    EXPECT_TRUE(model.records[control("FAM")->record].ReadOnly);
    EXPECT_EQ(model.records[control("FAM")->record].EditMask, u("!>LLL"));
}

// The window shows no text for a grid, so its "Ok" must not write an empty CAPTION over the
// grid's own, which the description keeps.
TEST_F(Designer, OkKeepsTheTextsTheWindowDoesNotShow)
{
    lists::PropertiesView grid = properties("GRID1");
    EXPECT_FALSE(grid.textEditable);
    EXPECT_TRUE(grid.text.isEmpty());
    // The view is applied untouched: merely opening the window and pressing "Ok" must lose
    // nothing.
    lists::ApplyProperties(designer, grid);
    EXPECT_EQ(model.records[control("GRID1")->record].Caption, u("Дети"));
    EXPECT_TRUE(lists::WriteFormDescription(model).contains(u("Caption=\"Дети\"")));
}

// The drag and the bold flag change only the control. Opening the window brings its record up to
// date and fills the view from the current geometry, with no "Ok" needed: (10, 10) moved by (4, 2)
// gives (14, 12).
TEST_F(Designer, PropertiesTakeTheControlsStateFirst)
{
    select({"PANEL1"});
    designer.BeginDrag();
    designer.DragTo(Grip::Move, 4, 2);
    model.control(u("PANEL1"))->font.bold = true;
    const lists::PropertiesView v = properties("PANEL1");
    EXPECT_EQ(QRect(v.left, v.top, v.width, v.height), QRect(14, 12, 300, 150));
    EXPECT_TRUE(model.records[control("PANEL1")->record].Bold);

    // Font and background act at once, only where the element takes them.
    lists::DesignFont f;
    f.size = 12;
    lists::SetFont(model, v.target, f);
    // There is no ApplyProperties between the call and this check, so closing the window without
    // "Ok" would not undo the font.
    EXPECT_EQ(control("PANEL1")->font.size, 12);
    lists::SetBackground(model, v.target, 255);
    EXPECT_EQ(control("PANEL1")->background, 255);
    const lists::PropertiesView rich = properties("RICH1");
    EXPECT_FALSE(lists::TakesFont(model, rich.target));
    lists::SetBackground(model, rich.target, 255);
    // SetBackground on an element that doesn't take one is quietly ignored, and the control keeps
    // its default colour.
    EXPECT_EQ(control("RICH1")->background, lists::kReferenceBackground);
}

// ---- the field list ----

TEST_F(Designer, TheFieldListLeavesOutFieldsOnTheForm)
{
    // FAM, NC and DATPR drop out because controls of those names exist. The rest keep the
    // dictionary's order and show their comment, or the name where the comment is empty, as for
    // NOTE.
    const std::vector<lists::FieldListItem> items = lists::FieldListItems(model, dictionary());
    std::vector<std::pair<uint32_t, QString>> got;
    for (const lists::FieldListItem &i : items)
        got.push_back({i.recNo, i.text});
    const std::vector<std::pair<uint32_t, QString>> expected = {
        {1, u("Таб. номер")}, {5, u("Оклад")}, {6, u("Инвалид")}, {7, u("NOTE")}, {8, u("Код")},
    };
    EXPECT_EQ(got, expected);

    struct Case
    {
        FieldRow row;
        const char *type, *length;
    };
    // The decimals are added after a comma only when they aren't zero: 10 and 2 give "10,2", but
    // 20 and 0 give just "20".
    const Case cases[] = {
        {field(5, "OKLAD", "N", 10, 2, ""), "Цифровой", "10,2"},
        {field(2, "FAM", "C", 20, 0, ""), "Символьный", "20"},
        {field(4, "DATPR", "D", 8, 0, ""), "Дата", "8"},
    };
    for (const Case &c : cases) {
        const lists::FieldInfo info = lists::FieldInfoOf(c.row);
        EXPECT_EQ(info.name, c.row.name);
        EXPECT_EQ(info.type, u(c.type));
        EXPECT_EQ(info.length, u(c.length));
    }
}

// The type word is matched without regard to case, as "ComboBox" among the capitals shows. Two
// kinds of edit share one caption, and a grid or an empty type gives an empty string, not an
// error.
TEST(ElementKinds, KindInWords)
{
    const std::pair<const char *, const char *> kinds[] = {
        {"ComboBox", "Выпадающий список"},
        {"LIST", "Лист"},
        {"COMBOEDIT", "Поле ввода"},
        {"MASKEDIT", "Поле ввода"},
        {"LABEL", "Текст"},
        {"CHECKBOX", "Флажок"},
        {"BEVEL", "Рамка"},
        {"PANEL", "Панель"},
        {"IMAGE", "Картинка"},
        {"RICHVIEW", "Гипертекст"},
        {"BITBTN", "Кнопка"},
        {"FORM", "Форма"},
        {"STRINGGRID", ""},
        {"", ""},
    };
    for (const auto &[type, words] : kinds)
        EXPECT_EQ(lists::ElementKindCaption(u(type)), u(words)) << type;
}

} // namespace
