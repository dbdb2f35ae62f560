/*
 * Supplies the lists of the formula reference and the text that a chosen item inserts. Field
 * groups come from a fixed list plus the journals in SYSFILE, and a group's fields are then read
 * from STRUC through its fileCod and named with its prefix. Functions come from the language's own
 * tables, with the statements written out here, and are picked by the category codes that
 * FunctionCategories gives out. Nothing is kept between calls except the constant category list,
 * so each call for fields reads the tables again. Reading errors are reported through the data
 * module and not passed on to the caller.
 */
#include "reports/reference/formula_reference.h"

#include "common/field_types.h"
#include "common/messenger.h"
#include "common/text_routines.h"
#include "data/table_fields.h"
#include "lang/function_table.h"
#include "lang/text_format.h"
#include "xbase/key_walk.h"

#include <algorithm>

namespace reports {

namespace {

using data::detail::intOf;
using data::detail::trimmedTextOf;

constexpr int kFileCodWidth = 10; // FILE_COD in the keys of SRC_1 and SRC_2
constexpr int kDescriptionLength = 100;

} // namespace

std::vector<FieldGroup> FieldGroups(data::TDMform &dm)
{
    // The payment types' dictionary rows and their table in programs are "VOP" in this system's
    // bases; the group keeps its code "SVP".
    std::vector<FieldGroup> groups = {
        {QStringLiteral("SR"), QStringLiteral("Справочник работников"), QStringLiteral("SR"),
         QStringLiteral("SR")},
        {QStringLiteral("SVP"), QStringLiteral("Справочник видов оплат"), QStringLiteral("VOP"),
         QStringLiteral("VOP")},
        {QStringLiteral("PRM"), QStringLiteral("Общие параметры"), QStringLiteral("PRM"),
         QStringLiteral("PARM")},
    };
    data::detail::ScratchTable sys(dm, "SYSFILE", "");
    // The fixed groups do not depend on SYSFILE, so they are returned even when it does not open.
    if (!sys.isOpen())
        return groups;
    try {
        xbase::KeyWalk walk; // record order
        for (uint32_t recNo : sys->walkKeys(walk)) {
            sys->goTo(recNo);
            // The type is compared in upper case, so "jur" counts as a journal too.
            if (trimmedTextOf(*sys, "TYPE").toUpper() != QLatin1String("JUR"))
                continue;
            // One string serves as code, fileCod and prefix: a journal with NUM 3 becomes "JUR3"
            // in each of them.
            const QString code = QStringLiteral("JUR") + QString::number(intOf(*sys, "NUM"));
            groups.push_back({code, trimmedTextOf(*sys, "NAME"), code, code});
        }
    } catch (const std::exception &e) {
        // Journals added before the error stay in the list.
        data::detail::reportError(dm, e);
    }
    return groups;
}

std::vector<FieldItem> GroupFields(data::TDMform &dm, const FieldGroup &group, bool byName)
{
    std::vector<FieldItem> fields;
    // The same tag opens the table and drives the walk; it alone sets the order of the fields,
    // which are not sorted afterwards.
    const char *tag = byName ? "SRC_2" : "SRC_1";
    data::detail::ScratchTable struc(dm, "STRUC", tag);
    if (!struc.isOpen())
        return fields;
    try {
        xbase::KeyWalk walk;
        walk.tag = tag;
        // The code is padded to the full width of FILE_COD in the key, and equal low and high
        // bounds keep the walk within that one code. Without the padding "JUR1" could also take in
        // the rows of "JUR10".
        const std::string key = common::PadRight(group.fileCod, kFileCodWidth).toStdString();
        walk.low = key;
        walk.high = key;
        for (uint32_t recNo : struc->walkKeys(walk)) {
            struc->goTo(recNo);
            FieldItem f;
            // The prefix, not the group's code, goes before the dot: a field of group "SVP" is
            // shown as "VOP." and its name.
            f.name = group.prefix + QLatin1Char('.') +
                     common::ProperCase(trimmedTextOf(*struc, "FIELD_NAME"));
            f.type = common::FieldTypeName(trimmedTextOf(*struc, "FIELD_TYPE").toUpper()).left(4);
            // FIELD_LEN 10 and FIELD_DEC 2 give "10.2"; a field without decimals still shows ".0".
            f.length = QString::number(intOf(*struc, "FIELD_LEN")) + QLatin1Char('.') +
                       QString::number(intOf(*struc, "FIELD_DEC"));
            f.caption = trimmedTextOf(*struc, "FIELD_MSG");
            fields.push_back(f);
        }
    } catch (const std::exception &e) {
        // Unlike the groups, a half-read list of fields is dropped, so the caller gets either the
        // complete list or an empty one.
        fields.clear();
        data::detail::reportError(dm, e);
    }
    return fields;
}

const std::vector<FunctionCategory> &FunctionCategories()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A code added here also needs its branch in CategoryFunctions, otherwise its list is
    // empty.
    static const std::vector<FunctionCategory> categories = {
        {1, QStringLiteral("Арифметические функции")},
        {2, QStringLiteral("Операции над строками")},
        {3, QStringLiteral("Операции над датой и временем")},
        {4, QStringLiteral("Системные функции")},
        {5, QStringLiteral("Побитовые операции")},
        {101, QStringLiteral("Операции условия")},
        {102, QStringLiteral("Операции цикла")},
        {103, QStringLiteral("Бухгалтерские функции")},
    };
    return categories;
}

std::vector<FunctionItem> CategoryFunctions(int code)
{
    std::vector<FunctionItem> items;
    // The description is cut after it becomes a QString, so the limit counts characters and not
    // the bytes of their encoding.
    auto addRow = [&items](const lang::TFunction &f) {
        items.push_back({lang::fromCp1251(f.name),
                         QString::fromStdString(f.description).left(kDescriptionLength)});
    };
    if (code >= 1 && code <= 5) {
        for (const lang::TFunction &f : lang::StdFunctions())
            if (f.category == code)
                addRow(f);
    } else if (code == 101) {
        items = {{QStringLiteral("DO CASE...CASE...ENDCASE"), QStringLiteral("Оператор выбора")},
                 {QStringLiteral("IF...ELSE...ENDIF"), QStringLiteral("Условный оператор")},
                 {QStringLiteral("IIF"), QStringLiteral("Строчный оператор условия")}};
    } else if (code == 102) {
        items = {{QStringLiteral("FOR...ENDFOR"), QStringLiteral("Цикл со счетчиком")},
                 {QStringLiteral("DO WHILE...ENDDO"), QStringLiteral("Цикл с условием")}};
    } else if (code == 103) {
        // The function's own category is not looked at here: each user function goes into the
        // list.
        for (const lang::TFunction &f : lang::UserFunctions())
            addRow(f);
    }
    // Sorted as text by name, then by description (LOG before LOG10), letters without case.
    std::stable_sort(items.begin(), items.end(), [](const FunctionItem &a, const FunctionItem &b) {
        // Names that differ only in case count as equal and are then ordered by description. Rows
        // equal in both keep the order in which they were added, because the sort is stable.
        const int byName = QString::compare(a.name, b.name, Qt::CaseInsensitive);
        if (byName != 0)
            return byName < 0;
        return QString::compare(a.description, b.description, Qt::CaseInsensitive) < 0;
    });
    return items;
}

QString FieldInsertion(const FieldItem &item)
{
    return item.name;
}

// The three dots tell a statement from a function, not the category: "IIF" is listed among the
// conditions but has no dots, so it becomes "IIF()".
QString FunctionInsertion(const FunctionItem &item)
{
    // A statement is written out by the user; a function gets its parentheses.
    if (item.name.contains(QLatin1String("...")))
        return item.name;
    return item.name + QStringLiteral("()");
}

} // namespace reports
