// Stored edit masks as Qt input masks, and what a Qt edit then accepts.
#include "lists/record/edit_mask.h"

#include "common/field_types.h"

#include "../../common/qstring_printer.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

TEST(EditMask, Conversions)
{
    const struct
    {
        const char *stored;
        bool ok;
        const char *qt;
        bool saveLiterals;
    } cases[] = {
        {"99.99.9999;1; ", true, "00.00.0000; ", true},
        {"!9999.99;1; ", true, "0000.00; ", true}, // '!' has no Qt counterpart: dropped
        {"cccccc;0; ", true, "xxxxxx; ", false},
        {">LL-0000;0;_", true, ">AA-9999;_", false},
        {"<>Aa#;1;*", true, "!Nn#;*", true},
        {"<l>L", true, "<a>A;_", true},
        {"Cc", true, "Xx;_", true},
        {"00/00 00:00", true, "99.99 99:99;_", true},
        {"000_000", true, "999 999;_", true},
        // Literals Qt would read as mask characters are escaped; '\' takes the next as is.
        {"N-0;0", true, "\\N-9;_", false},
        {"\\9\\L-0", true, "\\9L-9;_", true},
        {"X[0]{}", true, "\\X\\[9\\]\\{\\};_", true},
        {"\\;0", true, "\\;9;_", true},
        {"Т-0", true, "Т-9;_", true}, // a Cyrillic literal
        // Nothing to type into, a lone '\' at the end, no mask at all: not expressed.
        {"xyz-d", false, "", true},
        {"00\\", false, "", true},
        {"", false, "", true},
        {";0;_", false, "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        const lists::QtEditMask m = lists::ConvertEditMask(QString::fromUtf8(c.stored));
        EXPECT_EQ(m.ok, c.ok);
        EXPECT_EQ(m.inputMask, QString::fromUtf8(c.qt));
        EXPECT_EQ(m.saveLiterals, c.saveLiterals);
    }
}

// The masks the field dictionary proposes convert, and a Qt edit takes what they allow.
TEST(EditMask, FieldMasksWorkInAnEdit)
{
    const struct
    {
        QString stored;
        const char *typed;
        const char *shown;
    } cases[] = {
        {common::FieldEditMask("D", 8, 0, {}), "25011992", "25.01.1992"},
        {common::FieldEditMask("C", 4, 0, "c"), "ab1", "ab1"},
        {QStringLiteral(">LL-0000;0;_"), "ru1234", "RU-1234"},
        {QStringLiteral("000-000-000 00;1;_"), "12345678901", "123-456-789 01"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        const lists::QtEditMask m = lists::ConvertEditMask(c.stored);
        ASSERT_TRUE(m.ok);
        QLineEdit edit;
        edit.setInputMask(m.inputMask);
        edit.insert(QString::fromUtf8(c.typed));
        EXPECT_EQ(edit.text().trimmed(), QString::fromUtf8(c.shown));
    }
}

} // namespace
