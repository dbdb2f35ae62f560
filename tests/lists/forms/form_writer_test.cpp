// The form designer's model and writer, without a base: the line each element is written as,
// what loading makes of a description, what saving writes, and that what the designer does not
// show comes back unchanged.
#include "lists/forms/design_model.h"
#include "lists/forms/form_writer.h"

#include "common/progress_sink.h"

#include "../../common/qstring_printer.h"

#include <gtest/gtest.h>

#include <QRect>

#include <algorithm>

namespace {

using lists::ControlKind;
using lists::DesignControl;
using lists::DesignModel;
using lists::EditorKind;
using lists::TObjInfo;

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

DesignModel loaded(const char *memo)
{
    DesignModel m;
    m.build(u(memo));
    return m;
}

QStringList savedLines(DesignModel &m)
{
    QString text = lists::WriteFormDescription(m);
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

// Every line of each element type against its template, with values in every slot.
TEST(FormWriter, EachElementTypeInItsTemplate)
{
    struct Case
    {
        const char *what;
        DesignControl control;
        TObjInfo record;
        int tabOrder;
        const char *line;
    };
    auto control = [](ControlKind kind, const char *name, const char *container) {
        DesignControl c;
        c.kind = kind;
        c.name = QString::fromLatin1(name);
        c.container = QString::fromLatin1(container);
        c.left = 16;
        c.top = 48;
        c.width = 240;
        c.height = 24;
        return c;
    };
    TObjInfo blank = DesignModel::NewRecord();

    DesignControl panel = control(ControlKind::Panel, "PANEL1", "COM");
    panel.caption = u("Паспорт");
    panel.font = {QStringLiteral("Arial"), 10, 128, true, false, true};
    panel.background = 255;
    panel.align = 5;

    DesignControl check = control(ControlKind::CheckBox, "PROF", "PAY");
    check.caption = u("Член профсоюза");
    TObjInfo checkRecord = blank;
    checkRecord.Hint = u("Для взносов");
    checkRecord.ReadOnly = true;

    DesignControl grid = control(ControlKind::Grid, "GRID1", "DOCS");
    grid.columnWidths = {100, 60};
    grid.font.italic = true;
    TObjInfo gridRecord = blank;
    gridRecord.Caption = u("Дети");
    gridRecord.Items = QStringLiteral("FIO,DATR");
    gridRecord.SizeItems = QStringLiteral("100,60");
    gridRecord.AsItems = true;
    gridRecord.DropDownCount = 8;

    TObjInfo fieldRecord = blank;
    fieldRecord.Init = QStringLiteral("date()");
    fieldRecord.EditMask = QStringLiteral("!99/99/0000;1;_");
    fieldRecord.Hint = u("Дата");
    DesignControl plain = control(ControlKind::FieldEdit, "DATR", "COM");
    DesignControl address = control(ControlKind::FieldEdit, "ADDRES", "ADDR");
    address.editor = EditorKind::LookUp;
    TObjInfo addressRecord = blank;
    addressRecord.Kladr = QStringLiteral("I,R,D,C,V,S,H,B,F");
    DesignControl search = control(ControlKind::FieldEdit, "TN", "COM");
    search.editor = EditorKind::Search;
    TObjInfo searchRecord = blank;
    searchRecord.ButtonSprav = QStringLiteral("SR");
    DesignControl dropDown = control(ControlKind::FieldEdit, "NC", "COM");
    dropDown.editor = EditorKind::DropDown;
    dropDown.font.size = 12;
    TObjInfo dropDownRecord = blank;
    dropDownRecord.UseSprav = true;
    dropDownRecord.Sprav = QStringLiteral("NC");

    // A field edit with the grid option keeps its own type: written as a grid, the record
    // window would build nothing for it and the field would leave the window.
    TObjInfo itemsRecord = blank;
    itemsRecord.AsItems = true;

    DesignControl rich = control(ControlKind::RichView, "RICHVIEW1", "DOCS");
    rich.align = 2;
    TObjInfo richRecord = blank;
    richRecord.Number = 2;
    richRecord.ReadOnly = true;

    DesignControl label = control(ControlKind::Label, "L_FAM", "COM");
    label.caption = u("Фамилия\nсотрудника ");
    label.font.bold = true;
    label.background = 65535;

    DesignControl picture = control(ControlKind::Image, "IMAGE1", "");
    TObjInfo pictureRecord = blank;
    pictureRecord.Number = 3;

    DesignControl frame = control(ControlKind::Bevel, "BEVEL1", "PANEL1");
    frame.align = 1;

    DesignControl button = control(ControlKind::Button, "BITBTN3", "");
    button.caption = u("Печать");
    button.font.underline = true;
    button.font.color = 255;
    TObjInfo buttonRecord = blank;
    buttonRecord.ActionReport = QStringLiteral("SPRAVKA");

    const Case cases[] = {
        {"panel", panel, blank, 2,
         "Type=Panel, Name=PANEL1 ,Caption=\"Паспорт\",Parent=COM ,Top=48 ,Left=16 ,Height=24,"
         "Width=240 ,TabOrder=2,Font=\"Arial\", Size=10, BOLD=true,Underline=true,, Color=255 , "
         "ColorText=128, Align=5;"},
        {"check box", check, checkRecord, 3,
         "Type=CheckBox, Name=PROF ,Caption=\"Член профсоюза\",Parent=PAY ,Top=48 ,Left=16 ,"
         "Height=24,Width=240 ,Hint=\"Для взносов\",ReadOnly=true,Font=, Size=, , Color= , "
         "ColorText=;"},
        {"grid", grid, gridRecord, 0,
         "Type=StringGrid, Name=GRID1 ,Caption=\"Дети\",Parent=DOCS ,Init=\"\" ,Top=48 ,Left=16 ,"
         "Height=24,Width=240 ,ReadOnly=false,UseSprav=false,Sprav=\"\",ButtonSprav=\"\","
         "EditMask=\"\",TabOrder=0,ITALIC=true,,Hint=\"\",KLADR=\"\",Items=\"FIO,DATR\","
         "SizeItems=\"100,60\",AsItems=true,DropDownCount=8,Font=, Size=, Color= , ColorText=;"},
        {"field edit without a button", plain, fieldRecord, 1,
         "Type=MaskEdit, Name=DATR ,Parent=COM ,Init=\"date()\" ,Top=48 ,Left=16 ,Height=24,"
         "Width=240 ,ReadOnly=false,UseSprav=false,Sprav=\"\",ButtonSprav=\"\","
         "EditMask=\"!99/99/0000;1;_\",TabOrder=1,,Hint=\"Дата\",KLADR=\"\",Items=\"\","
         "AsItems=false,DropDownCount=0,Font=, Size=, Color= , ColorText=;"},
        {"field edit with an address button", address, addressRecord, 0,
         "Type=ComboEdit, Name=ADDRES ,Parent=ADDR ,Init=\"\" ,Top=48 ,Left=16 ,Height=24,"
         "Width=240 ,ReadOnly=false,UseSprav=false,Sprav=\"\",ButtonSprav=\"\",EditMask=\"\","
         "TabOrder=0,,Hint=\"\",KLADR=\"I,R,D,C,V,S,H,B,F\",Items=\"\",AsItems=false,"
         "DropDownCount=0,Font=, Size=, Color= , ColorText=;"},
        {"field edit with a search button", search, searchRecord, 0,
         "Type=ComboEdit, Name=TN ,Parent=COM ,Init=\"\" ,Top=48 ,Left=16 ,Height=24,Width=240 ,"
         "ReadOnly=false,UseSprav=false,Sprav=\"\",ButtonSprav=\"SR\",EditMask=\"\",TabOrder=0,,"
         "Hint=\"\",KLADR=\"\",Items=\"\",AsItems=false,DropDownCount=0,Font=, Size=, Color= , "
         "ColorText=;"},
        {"field edit with a drop-down", dropDown, dropDownRecord, 4,
         "Type=ComboBox, Name=NC ,Parent=COM ,Init=\"\" ,Top=48 ,Left=16 ,Height=24,Width=240 ,"
         "ReadOnly=false,UseSprav=true,Sprav=\"NC\",ButtonSprav=\"\",EditMask=\"\",TabOrder=4,,"
         "Hint=\"\",KLADR=\"\",Items=\"\",AsItems=false,DropDownCount=0,Font=, Size=12, Color= , "
         "ColorText=;"},
        {"field edit with the grid option", plain, itemsRecord, 1,
         "Type=MaskEdit, Name=DATR ,Parent=COM ,Init=\"\" ,Top=48 ,Left=16 ,Height=24,"
         "Width=240 ,ReadOnly=false,UseSprav=false,Sprav=\"\",ButtonSprav=\"\",EditMask=\"\","
         "TabOrder=1,,Hint=\"\",KLADR=\"\",Items=\"\",AsItems=true,DropDownCount=0,Font=, "
         "Size=, Color= , ColorText=;"},
        {"rich-text field", rich, richRecord, 0,
         "Type=RichView, Name=RICHVIEW1 ,Parent=DOCS ,Top=48 ,Left=16 ,Height=24,Width=240 ,"
         "Number=2 ,ReadOnly=true,Align=2;"},
        {"label on two lines", label, blank, 0,
         "Type=Label, Name=L_FAM ,Caption=\"Фамилия\\сотрудника\",Parent=COM ,Top=48 ,Left=16 ,"
         "Height=24,Width=240 ,Font=, Size=, BOLD=true,Color=65535 , ColorText=;"},
        {"picture, always number 999, without a container", picture, pictureRecord, 0,
         "Type=Image, Name=IMAGE1 ,Parent= ,Top=48 ,Left=16 ,Height=24,Width=240 ,Number=999, "
         "Align=0;"},
        {"frame", frame, blank, 0,
         "Type=Bevel, Name=BEVEL1 ,Parent=PANEL1 ,Top=48 ,Left=16 ,Height=24,Width=240 ,"
         "Align=1;"},
        {"button", button, buttonRecord, 3,
         "Type=BitBtn, Name=BITBTN3 ,Caption=\"Печать\",Top=48 ,Left=16 ,Height=24,Width=240 ,"
         "Size=8 ,TabOrder=3, Hint=\"\",ActionReport=\"SPRAVKA\",Font=, Underline=true, , "
         "ColorText=255;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lists::ElementLine(c.control, c.record, c.tabOrder), u(c.line));
    }

    lists::DesignPage page{QStringLiteral("COM"), u("Основные"), 0};
    EXPECT_EQ(lists::PageLine(page, blank), u("Type=List, Name=COM ,Caption=\"Основные\";"));
    EXPECT_EQ(lists::FormLine(lists::DesignForm{}, blank),
              u("Type=Form, Top=8, Left=8, Height=265, Width=609, Size=8, Font=MS Sans Serif, "
                "Color=-16777201, ColorText=-16777208;"));
}

// What loading makes of a description: the design form, pages, containers, fonts, grids.
TEST(FormDesignerLoad, DescriptionIntoTheModel)
{
    {
        SCOPED_TRACE("only a Form line: no page");
        DesignModel m = loaded("Type=Form, Top=120, Left=200, Height=400, Width=700, Size=10;");
        EXPECT_TRUE(m.pages.empty());
        EXPECT_TRUE(m.controls.empty());
        // Height and width size the design form; its place and the rest are not applied.
        EXPECT_EQ(m.form.height, 400);
        EXPECT_EQ(m.form.width, 700);
        EXPECT_EQ(m.form.top, 8);
        EXPECT_EQ(m.form.left, 8);
        EXPECT_EQ(m.form.font.size, 10);
    }
    {
        SCOPED_TRACE("pages, containers, fonts and colours");
        DesignModel m = loaded(
            "Type=Form, Size=10;\r\n"
            "Type=List, Name=com ,Caption=\"Основные\";\r\n"
            "Type=List, Name=PAY ,Caption=\"Оплата\";\r\n"
            "Type=Label, Name=L_IN ,Caption=\"В панели\",Parent=PANEL1 ,Top=4;\r\n"
            "Type=Panel, Name=Panel1 ,Caption=\"Паспорт\",Parent=PAY ,Align=5, Color=255;\r\n"
            "Type=Bevel, Name=Bevel1 ,Parent=PANEL1 ,Align=9, Color=255;\r\n"
            "Type=Label, Name=L_A ,Caption=\"Строка 1\\Строка 2\", Size=0, Bold=true;\r\n"
            "Type=MaskEdit, Name=FAM ,Parent=COM ,Size=12, Font=\"Arial\", ColorText=128;\r\n"
            "Type=ComboEdit, Name=ADDRES;\r\n"
            "Type=ComboBox, Name=NC;\r\n"
            "Type=BitBtn, Name=BITBTN1 ,Parent=PAY, Color=255;");
        ASSERT_EQ(m.pages.size(), 2u);
        EXPECT_EQ(m.pages[0].name, "COM");
        EXPECT_EQ(m.pages[1].caption, u("Оплата"));
        // The label came before its panel: it has no container.
        EXPECT_EQ(m.control("L_IN")->container, "");
        const DesignControl *panel = m.control("PANEL1");
        EXPECT_EQ(panel->container, "PAY");
        EXPECT_EQ(panel->align, 5);
        EXPECT_EQ(panel->background, 255);
        // A frame takes its align (none for a value past 5) but no colour.
        const DesignControl *bevel = m.control("BEVEL1");
        EXPECT_EQ(bevel->container, "PANEL1");
        EXPECT_EQ(bevel->align, 0);
        EXPECT_EQ(bevel->background, lists::kReferenceBackground);
        // An empty Parent is page COM; SIZE 0 is the design form's size.
        const DesignControl *label = m.control("L_A");
        EXPECT_EQ(label->container, "COM");
        EXPECT_EQ(label->caption, u("Строка 1\nСтрока 2"));
        EXPECT_EQ(label->font, (lists::DesignFont{lists::kReferenceFontName, 10,
                                                  lists::kReferenceTextColor, true, false, false}));
        EXPECT_EQ(m.control("FAM")->font,
                  (lists::DesignFont{QStringLiteral("Arial"), 12, 128, false, false, false}));
        EXPECT_EQ(m.control("FAM")->editor, EditorKind::NoButton);
        EXPECT_EQ(m.control("ADDRES")->editor, EditorKind::LookUp);
        EXPECT_EQ(m.control("NC")->editor, EditorKind::DropDown);
        // A button stands on the design form and takes no colour.
        EXPECT_EQ(m.control("BITBTN1")->container, "");
        EXPECT_EQ(m.control("BITBTN1")->background, lists::kReferenceBackground);
        EXPECT_EQ(m.tabOrder(*m.control("BITBTN1")), 1);
    }
}

// Markers, hints and grids as the designer reads them.
TEST(FormDesignerLoad, ScriptsHintsAndGrids)
{
    DesignModel m = loaded(
        "Type=Form;\r\n"
        "Type=List, Name=COM;\r\n"
        "Type=BitBtn, Name=BITBTN3 ,Hint=\"EditHint\";\r\n"
        "<onclick>\r\n"
        "x = 1\r\n"
        "</OnClick>\r\n"
        " <OnClick>\r\n"
        "Type=StringGrid, Name=GRID1 ,Parent=COM ,Width=300 ,Height=20 ,Items=\"fio,datr\";");
    EXPECT_EQ(m.records[m.control("BITBTN3")->record].Hint, "");
    EXPECT_EQ(m.records[m.control("BITBTN3")->record].Script, "x = 1\r\n");
    // The marker with a blank before it is an element line of no type, kept as it stands.
    ASSERT_EQ(m.kept.size(), 1u);
    EXPECT_EQ(m.kept[0].line, " <OnClick>");
    const DesignControl *grid = m.control("GRID1");
    EXPECT_EQ(grid->columnWidths, (std::vector<int>{147, 147}));
    EXPECT_EQ(grid->height, 50);
    EXPECT_EQ(m.records[grid->record].SizeItems, "147,147,");
    EXPECT_EQ(m.records[grid->record].Items, "FIO,DATR");
    const QStringList lines = savedLines(m);
    const auto gridLine = std::find_if(lines.begin(), lines.end(), [](const QString &l) {
        return l.startsWith(QStringLiteral("Type=StringGrid"));
    });
    ASSERT_NE(gridLine, lines.end());
    EXPECT_TRUE(gridLine->contains(QStringLiteral(",SizeItems=\"147,147\",")));
}

// Saving: the order of lines, scripts, fonts, and that a second save writes the same.
TEST(FormDesignerSave, LinesInOrder)
{
    {
        SCOPED_TRACE("an empty model saves one Form line");
        DesignModel m;
        EXPECT_EQ(savedLines(m), QStringList{lists::FormLine(m.form, m.formRecord)});
    }
    DesignModel m = loaded("Type=Form, Height=300, Width=500;\r\n"
                           "Type=BitBtn, Name=BITBTN3 ,Caption=\"Печать\";\r\n"
                           "<OnClick>\r\n"
                           "  a = 1\r\n"
                           "  b = 2  \r\n"
                           "</OnClick>\r\n"
                           "Type=List, Name=COM ,Caption=\"Основные\";\r\n"
                           "Type=Label, Name=L1 ,Caption=\"Ф\";\r\n"
                           "Type=BitBtn, Name=BITBTN1 ,Caption=\"Записать\";\r\n"
                           "Type=Image, Name=IMAGE1;\r\n"
                           "Type=Bevel, Name=BEVEL1;");
    common::RecordingProgress progress;
    const QString first = lists::WriteFormDescription(m, &progress, u("Объект"));
    const QStringList lines = first.chopped(2).split(QStringLiteral("\r\n"));
    const QStringList starts = {"Type=Form, Top=8, Left=8, Height=300, Width=500,",
                                "Type=List, Name=COM ",
                                "Type=Label, Name=L1 ",
                                "Type=Image, Name=IMAGE1 ",
                                "Type=Bevel, Name=BEVEL1 ",
                                "Type=BitBtn, Name=BITBTN3 ",
                                "<OnClick>",
                                "a = 1",
                                "  b = 2",
                                "</OnClick>",
                                "Type=BitBtn, Name=BITBTN1 "};
    ASSERT_EQ(lines.size(), starts.size()) << first.toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(starts[i])) << lines[i].toStdString();
    // The script is trimmed as a whole; its inner line break stays.
    EXPECT_TRUE(first.contains(QStringLiteral("<OnClick>\r\na = 1\r\n  b = 2\r\n</OnClick>")));
    EXPECT_EQ(lists::WriteFormDescription(m), first);

    // Three passes over the six components, closed at the maximum.
    ASSERT_EQ(progress.runs.size(), 1u);
    EXPECT_EQ(progress.runs[0].texts.caption, u("Объект"));
    EXPECT_EQ(progress.runs[0].texts.action, u("Сохраняем форму"));
    EXPECT_EQ(progress.runs[0].maxima, std::vector<int>{18});
    EXPECT_EQ(progress.runs[0].positions,
              (std::vector<int>{0, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18}));
    EXPECT_TRUE(progress.runs[0].ended);
}

// Whatever the designer does not show comes back: pairs and values without a slot, lines of
// no or an unknown type, repeated names, names no control can have, scripts before the first
// element, later Form lines; values with quotes and backslashes read back whole.
TEST(FormDesignerSave, NothingReadIsLost)
{
    const char *memo =
        "<OnClick>\r\n"
        "lead = 1\r\n"
        "</OnClick>\r\n"
        "Type=Form, Height=300, Name=MAIN;\r\n"
        "Type=List, Name=COM ,Caption=\"Основные\", Top=4;\r\n"
        "Type=ComboBox, Name=NC ,Parent=COM ,Caption=\"Отдел\", VisibleCod=true, "
        "DropDownWidth=300, Need=2, Fields=\"A,B\", Extra=\"x\", AddItem=false;\r\n"
        "Type=Label, Name=L1 ,Caption=\"ООО \\\"Рога\\\"\", Hint=\"Подсказка\", Kladr=\"K\";\r\n"
        "Type=MaskEdit, Name=D ,Init=\"path\\\";\r\n"
        "Type=Gauge, Name=G1 ,Top=5;\r\n"
        "<OnClick>\r\n"
        "g = 1\r\n"
        "</OnClick>\r\n"
        "\r\n"
        "Type=Label, Name=L1 ,Caption=\"Второй\";\r\n"
        "Type=Label, Name=\"Ф 1\";\r\n"
        "Type=Form, Height=999;\r\n"
        "Type=BitBtn, Name=BITBTN1, Parent=PAY, Color=255;\r\n"
        "Type=Image, Name=IMG ,Font=\"Arial\";";
    DesignModel m;
    EXPECT_EQ(m.build(u(memo)), (QStringList{u("В описании формы повторяется элемент L1"),
                                             u("В описании формы неверное имя элемента Ф 1")}));
    EXPECT_EQ(m.form.height, 300);
    const QString saved = lists::WriteFormDescription(m);

    const lists::FormDescription before =
        lists::ReadFormDescription(u(memo), lists::FormReader::Designer);
    const lists::FormDescription after =
        lists::ReadFormDescription(saved, lists::FormReader::Designer);
    EXPECT_EQ(after.leadingScript, before.leadingScript);
    ASSERT_EQ(after.elements.size(), before.elements.size()) << saved.toStdString();
    // Each element read before is read again, by its line's place after saving.
    for (const TObjInfo &b : before.elements) {
        SCOPED_TRACE(b.Type.toStdString() + " " + b.Name.toStdString() + " " +
                     b.Caption.toStdString());
        const auto same =
            std::find_if(after.elements.begin(), after.elements.end(), [&](const TObjInfo &a) {
                return a.Type == b.Type && a.Name == b.Name && a.Caption == b.Caption &&
                       a.Height == b.Height;
            });
        ASSERT_NE(same, after.elements.end()) << saved.toStdString();
        EXPECT_EQ(same->OtherPairs, b.OtherPairs);
        EXPECT_EQ(same->Script, b.Script);
        EXPECT_EQ(same->Hint, b.Hint);
        EXPECT_EQ(same->Kladr, b.Kladr);
        EXPECT_EQ(same->Init, b.Init);
        EXPECT_EQ(same->Fields, b.Fields);
        EXPECT_EQ(same->VisibleCod, b.VisibleCod);
        EXPECT_EQ(same->DropDownWidth, b.DropDownWidth);
        EXPECT_EQ(same->Need, b.Need);
        EXPECT_EQ(same->AddItem, b.AddItem);
        // The design form's line always writes its place on the designer's grey area, its
        // font and colours.
        if (b.Type == QLatin1String("FORM") && b.Name == QLatin1String("MAIN"))
            continue;
        EXPECT_EQ(same->Color, b.Color);
        EXPECT_EQ(same->Font, b.Font);
        EXPECT_EQ(same->Top, b.Top);
    }
    // A button's Parent has no slot in its template: it follows the line.
    EXPECT_TRUE(saved.contains(QStringLiteral("Parent=\"PAY\"")));
    // A second round writes the same text.
    DesignModel again;
    again.build(saved);
    EXPECT_EQ(lists::WriteFormDescription(again), saved);
}

} // namespace

namespace {

// A kept line that saving puts last (it came after a button) keeps its trailing blanks and
// control characters, and an empty one stays an element: the reader trims the memo's ends.
TEST(FormDesignerSave, KeptLineAtTheEnd)
{
    const char *tails[] = {"", "Type=Gauge, Name=G1 ,Caption=\"a  ", "Type=Label, Name=B1 ,Ca\t"};
    for (const char *tail : tails) {
        SCOPED_TRACE(tail);
        const QString memo =
            u("Type=Form;\r\nType=BitBtn, Name=B1;\r\n") + u(tail) + u("\r\nType=Label, Name=L1;");
        DesignModel m = loaded(memo.toUtf8().constData());
        const QString saved = lists::WriteFormDescription(m);
        DesignModel again;
        again.build(saved);
        EXPECT_EQ(again.recordsRead, m.recordsRead);
        ASSERT_EQ(again.kept.size(), 1u) << saved.toStdString();
        EXPECT_EQ(again.kept[0].line, u(tail));
        EXPECT_EQ(again.control("B1")->kind, ControlKind::Button);
    }
}

} // namespace

namespace {

// A control deleted on the surface leaves its record: a control made later under its name takes
// the record over, with its script and hint; what came after the deleted one is still written.
TEST(FormDesignerModel, RecordsOutliveTheirControls)
{
    DesignModel m = loaded("Type=Form;\r\n"
                           "Type=List, Name=COM;\r\n"
                           "Type=BitBtn, Name=BITBTN3 ,Hint=\"Печать\";\r\n"
                           "<OnClick>\r\n"
                           "x = 1\r\n"
                           "</OnClick>\r\n"
                           "Type=Gauge, Name=G1;");
    const size_t record = m.control("BITBTN3")->record;
    m.controls.clear();
    EXPECT_EQ(m.FindOrAddElement(QStringLiteral("bitbtn3")), record);
    EXPECT_EQ(m.records[record].Script, "x = 1\r\n");
    EXPECT_EQ(m.records[record].Hint, u("Печать"));

    const size_t added = m.FindOrAddElement(QStringLiteral("Panel1"));
    EXPECT_EQ(added, m.records.size() - 1);
    const TObjInfo &fresh = m.records[added];
    EXPECT_EQ(fresh.Name, "PANEL1");
    EXPECT_TRUE(fresh.AddItem && fresh.EditItem && fresh.DeleteItem);
    EXPECT_FALSE(fresh.ReadOnly || fresh.AsItems);
    EXPECT_EQ(fresh.Top, 0);

    const QStringList lines = savedLines(m);
    EXPECT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.last(), "Type=Gauge, Name=G1;");
}

} // namespace

namespace {

// A hostile or damaged description: places and sizes are held as the record window holds them,
// and panels nested past the limit are not shown but kept, whatever they hold, with one line
// saying so. Saving gives every line back.
TEST(FormDesignerLoad, HugeSizesAndDeepNestingAreHeld)
{
    const struct
    {
        const char *name;
        QString memo;
        QRect form; // left, top, width, height of the design form
        int formFont;
        QRect label; // of the label L1
        int labelFont;
    } cases[] = {
        {"huge",
         u("Type=Form, Height=100000, Width=100000, Size=100000;\r\n"
           "Type=List, Name=COM;\r\n"
           "Type=Label, Name=L1, Left=-100000, Top=100000, Width=100000, Height=-5, "
           "Size=99999;"),
         QRect(8, 8, lists::kLargestPlace, lists::kLargestPlace), lists::kLargestFontSize,
         QRect(-lists::kLargestPlace, lists::kLargestPlace, lists::kLargestPlace, 0),
         lists::kLargestFontSize},
        {"ordinary",
         u("Type=Form, Height=300, Width=500, Size=10;\r\n"
           "Type=List, Name=COM;\r\n"
           "Type=Label, Name=L1, Left=5, Top=6, Width=70, Height=13, Size=12;"),
         QRect(8, 8, 500, 300), 10, QRect(5, 6, 70, 13), 12},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DesignModel m;
        EXPECT_TRUE(m.build(c.memo).isEmpty());
        EXPECT_EQ(QRect(m.form.left, m.form.top, m.form.width, m.form.height), c.form);
        EXPECT_EQ(m.form.font.size, c.formFont);
        const DesignControl *l = m.control(QStringLiteral("L1"));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(QRect(l->left, l->top, l->width, l->height), c.label);
        EXPECT_EQ(l->font.size, c.labelFont);
    }

    // 20,000 panels each inside the one before, a label in the deepest.
    const int depth = 20000;
    QString memo = u("Type=Form;\r\nType=List, Name=COM;\r\n");
    for (int i = 1; i <= depth; ++i)
        memo += QStringLiteral("Type=Panel, Name=P%1, Parent=%2;\r\n")
                    .arg(i)
                    .arg(i == 1 ? QStringLiteral("COM") : QStringLiteral("P%1").arg(i - 1));
    memo += QStringLiteral("Type=Label, Name=DEEP, Parent=P%1;").arg(depth);
    DesignModel m;
    const QStringList problems = m.build(memo);
    EXPECT_EQ(problems, QStringList{QStringLiteral("В описании формы панель P%1 вложена глубже %2 "
                                                   "уровней: она и все, что в ней, не показаны и "
                                                   "сохранятся как были")
                                        .arg(lists::kDeepestNesting + 1)
                                        .arg(lists::kDeepestNesting)});
    EXPECT_EQ(m.controls.size(), size_t(lists::kDeepestNesting));
    EXPECT_EQ(m.control(QStringLiteral("DEEP")), nullptr);
    EXPECT_EQ(m.kept.size(), size_t(depth - lists::kDeepestNesting + 1));
    // Saved, every panel and the label come back, in their order, with their parents.
    DesignModel again;
    again.build(lists::WriteFormDescription(m));
    EXPECT_EQ(again.recordsRead, m.recordsRead);
    EXPECT_EQ(again.controls.size(), m.controls.size());
    EXPECT_EQ(again.kept, m.kept);
}

} // namespace
