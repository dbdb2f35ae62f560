// The formula reference without its window: what the two pages list and what choosing an item
// puts into a code editor.
//
// Page "Реквизиты": the fields of the configurable tables by group: the employees ("SR"), the
// payment types ("SVP"), the organisation's parameters ("PRM", named PARM in programs) and one
// group per journal of SYSFILE (TYPE "JUR", in the table's order). A group's fields are its rows
// of the field dictionary STRUC, by field number (tag SRC_1) or by name (SRC_2), each shown as
// the name a program reads it by («SR.Oklad»), its type, length and caption.
//
// Page "Функции": eight categories: the standard functions of categories 1 to 5, the condition
// and loop statements, and every payroll function, each list sorted as text.
#pragma once

#include <QString>

#include <vector>

namespace data {
class TDMform;
}

namespace reports {

struct FieldGroup
{
    QString code;    // "SR", "SVP", "PRM", "JUR" + number
    QString caption; // "Справочник работников" ...
    QString fileCod; // FILE_COD of its STRUC rows
    QString prefix;  // the table's name in programs: "SR", "VOP", "PARM", "JUR1" ...
};

struct FieldItem
{
    QString name;    // prefix + "." + the field name in proper case: "SR.Oklad"
    QString type;    // the first four letters of the type's name: "Числ"
    QString length;  // "10.2"
    QString caption; // FIELD_MSG
};

struct FunctionCategory
{
    int code = 0; // 1..5, 101, 102, 103
    QString caption;
};

struct FunctionItem
{
    QString name;        // "ABS", "DO CASE...CASE...ENDCASE", "СУММАНАЧ"
    QString description; // up to 100 characters
};

// The groups of the fields page: the three fixed ones, then the journals of SYSFILE. A SYSFILE
// that cannot be read gives the fixed groups only, after a message.
std::vector<FieldGroup> FieldGroups(data::TDMform &dm);

// The fields of a group in field-number order, or by name with `byName`. Empty after a message
// when STRUC cannot be read.
std::vector<FieldItem> GroupFields(data::TDMform &dm, const FieldGroup &group, bool byName);

const std::vector<FunctionCategory> &FunctionCategories();
// The entries of a category, sorted as text.
std::vector<FunctionItem> CategoryFunctions(int code);

// What choosing an item inserts: a field's name as shown; a function's name followed by "()"
// (a statement such as "IF...ELSE...ENDIF" as it is shown).
QString FieldInsertion(const FieldItem &item);
QString FunctionInsertion(const FunctionItem &item);

// The help topics of the two pages.
inline constexpr const char *kFieldsHelpTopic = "zarhelpfields.htm";
inline constexpr const char *kFunctionsHelpTopic = "zarhelpfunctions.htm";

} // namespace reports
