// The form-description reader: element lines, script blocks, and the two variants of the
// record window and the form designer.
#include "lists/forms/form_description.h"

#include "common/key_value.h"

#include "../../common/qstring_printer.h"

#include <gtest/gtest.h>

namespace {

using lists::FormReader;
using lists::ReadElementLine;
using lists::ReadFormDescription;
using lists::TObjInfo;

TObjInfo window(const char *line)
{
    return ReadElementLine(QString::fromUtf8(line), FormReader::RecordWindow);
}

TObjInfo designer(const char *line)
{
    return ReadElementLine(QString::fromUtf8(line), FormReader::Designer);
}

TEST(FormDescriptionLine, ValuesAsTheCharacterRulesLeaveThem)
{
    const struct
    {
        const char *line;
        QString TObjInfo::*field;
        const char *expected;
    } cases[] = {
        // A caption without quotes keeps only Latin letters, digits, '_' and '-'.
        {"Type=Label, Caption=Фамилия;", &TObjInfo::Caption, ""},
        {"Type=Label, Caption=\"Фамилия\";", &TObjInfo::Caption, "Фамилия"},
        {"Type=Label, Caption=Итого 2-й раз;", &TObjInfo::Caption, "2-"},
        // A quoted font name keeps its blanks; unquoted the letters run together.
        {"Type=Label, Font=\"Times New Roman\";", &TObjInfo::Font, "Times New Roman"},
        {"Type=Label, Font=Times New Roman;", &TObjInfo::Font, "TimesNewRoman"},
        // Keys in small letters set the same field.
        {"type=maskedit, name=FAM, parent=COM;", &TObjInfo::Name, "FAM"},
        {"type=maskedit, name=FAM, parent=COM;", &TObjInfo::Type, "MASKEDIT"},
        // A quoted value keeps its commas and semicolons.
        {"Type=MaskEdit, Init=\"iif(NC=1, 'a', 'b');\";", &TObjInfo::Init, "iif(NC=1, 'a', 'b');"},
        // An escaped quote belongs to the value; a backslash before the closing quote stays.
        {"Type=Label, Caption=\"ООО \\\"Рога\\\" и копыта\";", &TObjInfo::Caption,
         "ООО \"Рога\" и копыта"},
        {"Type=Label, Caption=\"Дата\\\";", &TObjInfo::Caption, "Дата\\"},
        // The last pair without its ',' or ';' is lost; the pairs before stay.
        {"Type=Label, Name=L1, Caption=\"Сумма\"", &TObjInfo::Caption, ""},
        {"Type=Label, Name=L1, Caption=\"Сумма\"", &TObjInfo::Name, "L1"},
        // Digits never reach a key: "Name2" is NAME.
        {"Type=Label, Name=A, Name2=B;", &TObjInfo::Name, "B"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(window(c.line).*c.field, QString::fromUtf8(c.expected));
    }
}

TEST(FormDescriptionLine, NumbersAndFlags)
{
    const TObjInfo e = window("Type=Panel, Top=16, Left=-8, Height=abc, Width=4a0, Size=10, "
                              "Color=-16777201, ColorText=4278190088, Align=5, "
                              "ReadOnly=TRUE, Bold=1, Italic=yes, Underline=true;");
    EXPECT_EQ(e.Top, 16);
    EXPECT_EQ(e.Left, -8); // a negative number keeps its sign
    EXPECT_EQ(e.Height, 0);
    EXPECT_EQ(e.Width, 40); // TextToInt keeps the digits
    EXPECT_EQ(e.Size, 10);
    EXPECT_EQ(e.Color, -16777201);
    EXPECT_EQ(e.ColorText, -16777208); // written unsigned, the same system colour
    EXPECT_EQ(e.Align, 5);
    EXPECT_TRUE(e.ReadOnly);
    EXPECT_TRUE(e.Bold);
    EXPECT_FALSE(e.Italic);
    EXPECT_TRUE(e.Underline);
}

TEST(FormDescriptionLine, TheTwoVariants)
{
    const char *line = "Type=maskEdit, Name=fam, Parent=com, Hint=EditHint, Items=\"a,b\", "
                       "SizeItems=\"x\", Caption=\"Фамилия\", Level=3, Fixed=\"ab c\", ;";
    const TObjInfo w = window(line);
    EXPECT_EQ(w.Type, "MASKEDIT");
    EXPECT_EQ(w.Name, "fam");
    EXPECT_EQ(w.Parent, "com");
    EXPECT_EQ(w.Hint, "EditHint");
    EXPECT_EQ(w.Items, "a,b");
    EXPECT_FALSE(w.AddItem);
    EXPECT_TRUE(w.OtherPairs.empty());

    const TObjInfo d = designer(line);
    EXPECT_EQ(d.Type, "MASKEDIT");
    EXPECT_EQ(d.Name, "FAM");
    EXPECT_EQ(d.Parent, "COM");
    EXPECT_EQ(d.Hint, "");
    EXPECT_EQ(d.Items, "A,B");
    EXPECT_EQ(d.SizeItems, "X");
    EXPECT_EQ(d.Caption, "Фамилия"); // captions stay as read
    EXPECT_TRUE(d.AddItem && d.EditItem && d.DeleteItem);
    // Unknown pairs in order, the empty pair left out.
    const std::vector<std::pair<QString, QString>> other = {{"Level", "3"}, {"Fixed", "ab c"}};
    EXPECT_EQ(d.OtherPairs, other);
    EXPECT_FALSE(designer("Type=StringGrid, AddItem=false;").AddItem);
}

// The form's reader keeps only Latin letters outside quotes; GetKeyValue, which the other
// stored texts use, keeps Cyrillic ones too.
TEST(FormDescriptionLine, ItsAlphabetIsNotGetKeyValues)
{
    const QString line = QStringLiteral("Type=Label, Caption=Итог_1, Имя=Поле;");
    EXPECT_EQ(ReadElementLine(line, FormReader::RecordWindow).Caption, "_1");
    EXPECT_EQ(common::GetKeyValue(line, QStringLiteral("Caption")), "Итог_1");
    EXPECT_EQ(common::GetKeyValue(line, QStringLiteral("ИМЯ")), "Поле");
    EXPECT_TRUE(ReadElementLine(line, FormReader::Designer).OtherPairs.empty());
}

TEST(FormDescriptionText, ElementsAndScripts)
{
    const QString memo = QStringLiteral("\r\n  Type=Form, Height=300;\r\n"
                                        "Type=List, Name=COM;\r\n"
                                        "\r\n"
                                        "Type=BitBtn, Name=BitBtn3;\r\n"
                                        "<OnClick>\r\n"
                                        "  a = 1\r\n"
                                        "</OnClick>\r\n"
                                        "<onclick>\n"
                                        "b = 2\r"
                                        "</ONCLICK>\r\n"
                                        " <OnClick>\r\n"
                                        "Type=MaskEdit, Name=TN;\r\n  ");
    const lists::FormDescription w = ReadFormDescription(memo, FormReader::RecordWindow);
    ASSERT_EQ(w.elements.size(), 6u);
    EXPECT_EQ(w.elements[0].Type, "FORM");
    EXPECT_EQ(w.elements[0].Height, 300);
    // An empty line is an element without a type.
    EXPECT_EQ(w.elements[2].Type, "");
    // Two blocks on one element, markers in any case, CR LF, LF and CR line ends.
    EXPECT_EQ(w.elements[3].Script, "\r\n  a = 1\r\nb = 2");
    // A marker with a blank in front is an ordinary line.
    EXPECT_EQ(w.elements[4].Type, "");
    EXPECT_EQ(w.elements[5].Name, "TN");

    const lists::FormDescription d = ReadFormDescription(memo, FormReader::Designer);
    EXPECT_EQ(d.elements[3].Script, "  a = 1\r\nb = 2\r\n");
}

TEST(FormDescriptionText, AScriptBeforeTheFirstElement)
{
    const QString memo = QStringLiteral("<OnClick>\r\nx = 1\r\n</OnClick>\r\nType=Form;\r\n"
                                        "Type=BitBtn;\r\n<OnClick>\r\ny = 2\r\n");
    const lists::FormDescription w = ReadFormDescription(memo, FormReader::RecordWindow);
    ASSERT_EQ(w.elements.size(), 2u);
    EXPECT_EQ(w.elements[0].Script, "");
    EXPECT_EQ(w.leadingScript, "");
    // A block left open runs to the end of the text.
    EXPECT_EQ(w.elements[1].Script, "\r\ny = 2");

    const lists::FormDescription d = ReadFormDescription(memo, FormReader::Designer);
    EXPECT_EQ(d.leadingScript, "x = 1\r\n");
    EXPECT_EQ(d.elements[0].Script, "");
}

TEST(FormDescriptionText, AnEmptyMemoHasNoElements)
{
    EXPECT_TRUE(
        ReadFormDescription(QStringLiteral(" \r\n \t"), FormReader::RecordWindow).elements.empty());
}

} // namespace
