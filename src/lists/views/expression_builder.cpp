/*
 * Supplies the data and texts for composing a logical expression over a table's fields. A kind is
 * turned into a padded structure code, which selects the field rows of STRUC; a chosen field's
 * type then narrows the list of functions, and the finished expression is judged by its result
 * type. That verdict, with the chosen field and function, is rendered as HTML. The functions keep
 * no state between calls, and the STRUC cursor lives only while the fields are being read.
 */
#include "lists/views/expression_builder.h"

#include "common/codepage_text.h"
#include "common/field_types.h"
#include "common/text_routines.h"
#include "data/data_module.h"
#include "lang/function_table.h"
#include "xbase/table.h"

#include <algorithm>

namespace lists {
namespace {

// A column that STRUC lacks reads as empty text, and as 0 in numberOf, so the remaining properties
// of a field can still be listed.
QString textOf(const xbase::Table &t, const char *field)
{
    const int i = t.fieldIndex(field);
    return i < 0 ? QString() : QString::fromStdString(std::string(t.text(i))).trimmed();
}

int numberOf(const xbase::Table &t, const char *field)
{
    const int i = t.fieldIndex(field);
    return i < 0 ? 0 : int(t.number(i));
}

// The position in "NCDL" counted from 1: N is 1, C 2, D 3, L 4. An unknown letter gives -1 + 1 =
// 0, as does an empty or longer text, and BuilderFunctions takes 0 as no filter.
int categoryOf(const QString &fieldType)
{
    static const QString types = QStringLiteral("NCDL");
    return fieldType.size() == 1 ? int(types.indexOf(fieldType.at(0).toUpper())) + 1 : 0;
}

} // namespace

QString BuilderStructureCode(const QString &kind)
{
    QString code = kind;
    if (kind == QLatin1String("TAB"))
        code = QStringLiteral("SR");
    else if (kind == QLatin1String("ARC"))
        code = QStringLiteral("ZARARC");
    // Padded to ten characters because BuilderFields compares the code with FILE_COD untrimmed:
    // "TAB" becomes "SR" and eight blanks.
    return code.leftJustified(10, QLatin1Char(' '));
}

QString BuilderCaption(const QString &kind)
{
    static const std::pair<const char *, const char *> suffixes[] = {
        {"SR", "справочника \"Работники\""},
        {"VOP", "справочника \"Виды оплат\""},
        {"ZAR", "журнала \"Текущих начислений\""},
        {"ZARVED", "журнала \"Ведомость начислений\""},
        {"ARC", "журнала \"Архивных начислений\""},
        {"KADRS", "журнала \"Кадровые приказы\""},
        {"TAB", "\"Табеля\""},
    };
    QString caption = QStringLiteral("Конструктор выражений ");
    // The kind must match exactly, case included; for an unlisted kind the caption is just the
    // common beginning.
    for (const auto &[k, suffix] : suffixes)
        if (kind == QLatin1String(k))
            caption += QString::fromUtf8(suffix);
    return caption;
}

std::vector<BuilderField> BuilderFields(data::TDMform &dm, const QString &structureCode,
                                        FieldOrder order)
{
    std::vector<BuilderField> fields;
    data::TableObject struc(QStringLiteral("FormEvalStruc"));
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QStringLiteral("STRUC");
    // The tag decides the order of the result. Under either one the rows of a structure must stand
    // together, since the loop below stops at the first row of another code.
    r.tag = order == FieldOrder::ByNumber ? QStringLiteral("SRC_1") : QStringLiteral("SRC_2");
    r.readOnly = true;
    if (!dm.OpenApDBF(struc, r).ok())
        return fields;
    try {
        xbase::Table &s = *struc.get();
        xbase::SeekOptions soft;
        // When no row has the code, a soft seek stops at the next greater key instead of failing;
        // the FILE_COD comparison then ends the loop at once and the list is empty.
        soft.soft = true;
        const std::string key = structureCode.toStdString();
        for (s.seek(key, soft); !s.eof(); s.skip()) {
            if (QString::fromStdString(std::string(s.text(s.fieldIndex("FILE_COD")))) !=
                structureCode)
                break;
            const int lenPix = s.fieldIndex("LEN_PIX");
            // Filled by position, so the values must stay in the order of BuilderField's members.
            // Without a LEN_PIX column the last one is false.
            fields.push_back({textOf(s, "FIELD_NAME"), textOf(s, "FIELD_MSG"),
                              textOf(s, "FIELD_TYPE").toUpper(), numberOf(s, "FIELD_LEN"),
                              numberOf(s, "FIELD_DEC"), textOf(s, "SHORT_MSG"),
                              numberOf(s, "TITLE_LEN"), lenPix >= 0 && s.logical(lenPix)});
        }
    } catch (const std::exception &e) {
        dm.messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
        // Rows read before the failure are dropped, so the caller gets a whole list or an empty
        // one. The cursor is closed after the catch, on both paths.
        fields.clear();
    }
    dm.CloseTable(struc);
    return fields;
}

std::vector<BuilderFunction> BuilderFunctions(const QString &fieldType)
{
    const int category = categoryOf(fieldType);
    std::vector<BuilderFunction> out;
    for (const lang::TFunction &f : lang::StdFunctions()) {
        // Functions not marked for the builder are left out whatever the type. A field of type "D"
        // keeps only category 3; category 0 keeps them all.
        if (!f.builder || (category != 0 && f.category != category))
            continue;
        // Names are held in code page 1251 and need converting, while descriptions are read as
        // UTF-8.
        out.push_back({common::FromCp1251(QByteArrayView(f.name.data(), qsizetype(f.name.size()))),
                       f.category, QString::fromStdString(f.description)});
    }
    // Sorted by the converted names, comparing character codes, so upper case comes before lower
    // case within an alphabet.
    std::sort(out.begin(), out.end(),
              [](const BuilderFunction &a, const BuilderFunction &b) { return a.name < b.name; });
    return out;
}

// Only a logical result passes, since the expression serves as a condition; the other types each
// get their own message. Without a table there are no fields to resolve, so the answer is the
// general error.
ExpressionTest TestExpression(const xbase::Table *table, const QString &expression)
{
    const xbase::ExprType type =
        table ? table->typeOf(expression.toStdString()) : xbase::ExprType::Error;
    switch (type) {
    case xbase::ExprType::Logical:
        return {true, QStringLiteral("К счастью, ошибок не обнаружено!!!")};
    case xbase::ExprType::Char:
        return {false, QStringLiteral("Выражении имеет символьный тип, д.б. логический")};
    case xbase::ExprType::Numeric:
        return {false, QStringLiteral("Выражении имеет цифровой тип, д.б. логический")};
    case xbase::ExprType::Date:
        return {false, QStringLiteral("Выражении имеет тип дата, д.б. логический")};
    case xbase::ExprType::Error:
        break;
    }
    return {false, QStringLiteral("Ошибка в выражении")};
}

QString BuilderInfoHtml(const QString &testMessage, const BuilderField *field,
                        const BuilderFunction *function)
{
    // Names are escaped before they go between the tags, as are the other texts below, so a "<" in
    // them shows as a character and does not break the markup.
    const auto bold = [](const QString &text) {
        return QStringLiteral("<b><font color=\"blue\">") + text.toHtmlEscaped() +
               QStringLiteral("</font></b>");
    };
    QString html = QStringLiteral("<div style=\"margin-top:20px\">");
    if (!testMessage.isEmpty())
        html += QStringLiteral("<p><b><u><font size=\"5\" color=\"red\">") +
                testMessage.toHtmlEscaped() + QStringLiteral("</font></u></b></p><hr><br>");
    if (field) {
        // Decimals are appended only when there are some: length 12 with 2 decimals shows as
        // "12.2", with none as "12".
        QString length = QString::number(field->length);
        if (field->decimals > 0)
            length += QLatin1Char('.') + QString::number(field->decimals);
        html += QStringLiteral("<p>&nbsp;&nbsp;&nbsp;Реквизит ") + bold(field->name) +
                QStringLiteral(" тип ") + common::FieldTypeName(field->type).toHtmlEscaped() +
                QStringLiteral(" длина ") + length + QStringLiteral("</p>");
    }
    // The separator is written even when no field or function is given, so the layout stays the
    // same as the selection changes.
    html += QStringLiteral("<br><hr><br>");
    if (function)
        html += QStringLiteral("<p>&nbsp;&nbsp;&nbsp;Функция ") + bold(function->name) +
                QLatin1Char(' ') + function->description.toHtmlEscaped() + QStringLiteral("</p>");
    return html + QStringLiteral("</div>");
}

} // namespace lists
