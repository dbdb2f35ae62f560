// Names and small services of the language: department, reference-book and payment-type names
// (ИМЯПОДР, ИМЯСПР, ИМЯВОП), splitting an address (SHORTHAND), values handed to the report
// being run (TITLEINFO, NAMEFILE, TEST, LASTREC), GUID, the fields of a work area's table
// (ISFIELD, LENFIELD, DECFIELD, TYPEFIELD) and asking for a file (DIALOGOPENFILE).
#include "lang/function_bodies.h"
#include "lang/payroll/hr_file_chooser.h"
#include "lang/payroll/hr_tables.h"
#include "lang/text_format.h"

#include "common/text_routines.h"
#include "data/lookups.h"

#include <cmath>

namespace lang {

namespace {

FileChooser *&chooserSlot()
{
    static FileChooser *chooser = nullptr;
    return chooser;
}

QString textArg(const CallContext &c, int i)
{
    return fromCp1251(c.arg(i).toText());
}

// ИМЯПОДР(code): the department's name; 0 means the current employee's department.
Value departmentNameBody(CallContext &c)
{
    data::TDMform &dm = hr::dataModule();
    hr::openDbf(dm, dm.TableOne, QStringLiteral("SPRONE"), "ONE_1");
    return Value::fromQString(data::NameNc(dm, qint64(std::llround(c.arg(0).toNumber()))));
}

// ИМЯСПР(book, code): a number is sought as the row number of the book, a text as its code.
Value bookNameBody(CallContext &c)
{
    if (c.argc < 2)
        return Value::text("");
    data::TDMform &dm = hr::dataModule();
    hr::openDbf(dm, dm.TableOne, QStringLiteral("SPRONE"), "ONE_1");
    const QString book = textArg(c, 0).trimmed();
    const Value &code = c.arg(1);
    if (code.isNumeric())
        return Value::fromQString(
            data::NameSprav(dm, book, qint64(std::llround(code.toNumber()))).trimmed());
    QString name;
    data::NameSpravC(dm, book, fromCp1251(code.toText()).trimmed(), name);
    return Value::fromQString(name.trimmed());
}

Value paymentTypeNameBody(CallContext &c)
{
    data::TDMform &dm = hr::dataModule();
    return Value::fromQString(data::NameVOP(dm, c.arg(0).toInteger(), true).trimmed());
}

// SHORTHAND(address [, x]): the house (after the last blank), or with a second argument the
// street (before it).
Value shorthandBody(CallContext &c)
{
    const QString address = textArg(c, 0).trimmed();
    const qsizetype blank = address.lastIndexOf(QLatin1Char(' '));
    if (c.argc >= 2)
        return Value::fromQString(blank < 0 ? address : address.left(blank).trimmed());
    return Value::fromQString(blank < 0 ? QString() : address.mid(blank + 1));
}

Value titleInfoBody(CallContext &c)
{
    hr::dataModule().ReportSubtitle = textArg(c, 0);
    return Value::text("");
}

Value nameFileBody(CallContext &c)
{
    hr::dataModule().OutputFileName = textArg(c, 0);
    return Value::logical(true);
}

Value testModeBody(CallContext &c)
{
    hr::dataModule().TestMode = c.argc >= 1 ? c.arg(0).toLogical() : true;
    return Value::logical(false);
}

Value guidBody(CallContext &)
{
    return Value::fromQString(common::NewGuid());
}

Value lastRecBody(CallContext &)
{
    return Value::integer(hr::dataModule().ListRecNo);
}

Value openFileDialogBody(CallContext &)
{
    FileChooser *chooser = chooserSlot();
    return Value::fromQString(chooser ? chooser->chooseDbfFile() : QString());
}

// The field of the work area's table (second argument, "SR" when omitted) whose name is exactly
// the first argument; nullptr when the table or field is missing.
const xbase::FieldInfo *fieldInfo(const CallContext &c)
{
    const QString area = c.argc >= 2 ? textArg(c, 1).trimmed() : QStringLiteral("SR");
    const data::TableObject *object = hr::dataModule().DefTable(area);
    if (!object || !object->isOpen())
        return nullptr;
    const std::string name = textArg(c, 0).trimmed().toStdString();
    for (const xbase::FieldInfo &f : (*object)->fields())
        if (f.name == name)
            return &f;
    return nullptr;
}

Value isFieldBody(CallContext &c)
{
    return Value::logical(fieldInfo(c) != nullptr);
}

Value fieldLengthBody(CallContext &c)
{
    const xbase::FieldInfo *f = fieldInfo(c);
    return Value::integer(f ? f->length : 0);
}

Value fieldDecimalsBody(CallContext &c)
{
    const xbase::FieldInfo *f = fieldInfo(c);
    return Value::integer(f ? f->decimals : 0);
}

Value fieldTypeBody(CallContext &c)
{
    const xbase::FieldInfo *f = fieldInfo(c);
    return Value::text(f ? std::string(1, f->type) : std::string());
}

} // namespace

void SetFileChooser(FileChooser *chooser)
{
    chooserSlot() = chooser;
}

FileChooser *CurrentFileChooser()
{
    return chooserSlot();
}

void registerNameFunctions(BodyTable &t)
{
    t.payroll("ИМЯПОДР", departmentNameBody);
    t.payroll("ИМЯСПР", bookNameBody);
    t.payroll("ИМЯВОП", paymentTypeNameBody);
    t.payroll("SHORTHAND", shorthandBody);
    t.payroll("TITLEINFO", titleInfoBody);
    t.payroll("NAMEFILE", nameFileBody);
    t.payroll("TEST", testModeBody);
    t.payroll("GUID", guidBody);
    t.payroll("LASTREC", lastRecBody);
    t.payroll("DIALOGOPENFILE", openFileDialogBody);
    t.payroll("ISFIELD", isFieldBody);
    t.payroll("LENFIELD", fieldLengthBody);
    t.payroll("DECFIELD", fieldDecimalsBody);
    t.payroll("TYPEFIELD", fieldTypeBody);
}

} // namespace lang
