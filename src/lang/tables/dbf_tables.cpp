// Tables of algorithms: a program opens an existing DBF table under an alias of its own
// (OPENDBF), creates one from a field list (CREATEDBF), appends rows (APPENDDBF) and sets fields
// (REPLACEDBF). It reads them as ALIAS.FIELD through the work areas.
//
// Table j of the list is served by the module's work table j (TableW1 ... TableW5), never by an
// object the module or other functions use for their own walks. A bare file name means the
// base folder, for creating and opening alike.
#include "lang/function_bodies.h"
#include "lang/lang_error.h"
#include "lang/payroll/hr_tables.h"
#include "lang/stdlib/stdlib_system.h"
#include "lang/tables/base_field_values.h"
#include "lang/tables/dbf_field_list.h"
#include "lang/text_format.h"

#include <QDir>
#include <QFileInfo>

namespace lang {

namespace {

constexpr int kWorkTables = 5;

QString textArg(const CallContext &c, int i)
{
    return fromCp1251(c.arg(i).toText());
}

// The real path of a file name as a program writes it ('\' between folders).
QString tablePath(const data::TDMform &dm, const QString &name)
{
    QString path = name.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(path).isRelative())
        path = QDir(dm.GetCurrentFolder()).filePath(path);
    return QDir::cleanPath(path);
}

// Position (from 1) of the alias in the module's list, 0 when it is not there.
int aliasIndex(const data::TDMform &dm, const QString &alias)
{
    const QStringList &tables = dm.OpenedTables();
    for (int j = 0; j < int(tables.size()); ++j)
        if (tables[j].compare(alias, Qt::CaseInsensitive) == 0)
            return j + 1;
    return 0;
}

bool fileInList(const data::TDMform &dm, const QString &path)
{
    const QString wanted = QFileInfo(path).absoluteFilePath();
    for (int j = 1; j <= int(dm.OpenedTables().size()); ++j) {
        const data::TableObject *t = dm.RetTableW(j);
        if (t && !t->filePath().isEmpty() && QFileInfo(t->filePath()).absoluteFilePath() == wanted)
            return true;
    }
    return false;
}

// The work table the next entry of the list gets, closed; nullptr when all five are taken.
data::TableObject *nextWorkTable(data::TDMform &dm)
{
    const int j = int(dm.OpenedTables().size()) + 1;
    if (j > kWorkTables)
        return nullptr;
    data::TableObject *object = dm.RetTableW(j);
    if (object && object->isOpen())
        dm.CloseTable(*object);
    return object;
}

// Opens the table on the work table and registers the alias. A missing file ends the run.
void openAndRegister(data::TDMform &dm, data::TableObject &object, const QString &alias,
                     const QString &path, const QString &shownName, bool oem)
{
    data::OpenRequest request;
    request.name = path;
    request.oem = oem;
    const data::OpenResult r = dm.OpenApDBF(object, request);
    if (r.status == data::OpenStatus::Missing)
        throw ERunError(QStringLiteral("Не нахожу файл ") + shownName);
    if (!r.ok() || !object.isOpen())
        throw ERunError(r.message.isEmpty() ? QStringLiteral("Не могу открыть файл ") + shownName
                                            : r.message);
    if (dm.AddOpenedTable(alias) == 0) {
        dm.CloseTable(object);
        throw ERunError(QStringLiteral("Нельзя открыть таблицу ") + alias);
    }
}

// OPENDBF(alias, file [, code page]): the code page "DOS" (the default) reads texts in the DOS
// code page, anything else in the Windows one.
Value openTableBody(CallContext &c)
{
    if (c.argc < 2)
        return Value::logical(false);
    data::TDMform &dm = hr::dataModule();
    const QString alias = textArg(c, 0).trimmed().toUpper();
    const QString file = textArg(c, 1);
    const QString codePage = c.argc >= 3 ? textArg(c, 2) : QStringLiteral("DOS");
    if (alias.isEmpty() || aliasIndex(dm, alias))
        return Value::logical(false);
    data::TableObject *object = nextWorkTable(dm);
    if (!object)
        return Value::logical(false);
    openAndRegister(dm, *object, alias, tablePath(dm, file), file,
                    codePage == QLatin1String("DOS"));
    return Value::logical(true);
}

// CREATEDBF(alias, file, fields): false when the alias or file is in the list already, the
// field list is wrong or the table could not be created.
Value createTableBody(CallContext &c)
{
    if (c.argc < 3)
        return Value::logical(false);
    data::TDMform &dm = hr::dataModule();
    const QString alias = textArg(c, 0).trimmed().toUpper();
    const QString file = textArg(c, 1);
    QString path = tablePath(dm, file);
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".dbf");
    if (alias.isEmpty() || aliasIndex(dm, alias) || fileInList(dm, path))
        return Value::logical(false);
    std::vector<data::StrucDbf> fields;
    if (CompileStruc(fields, textArg(c, 2)) == 0)
        return Value::logical(false);
    data::TableObject *object = nextWorkTable(dm);
    if (!object || !dm.CreateDBF(path, *object, fields, true))
        return Value::logical(false);
    openAndRegister(dm, *object, alias, path, file, true);
    return Value::logical(true);
}

// The open table of the alias in the list, nullptr when there is none.
xbase::Table *listedTable(const CallContext &c)
{
    data::TDMform &dm = hr::dataModule();
    const int j = aliasIndex(dm, textArg(c, 0).trimmed());
    const data::TableObject *object = j ? dm.RetTableW(j) : nullptr;
    return object && object->isOpen() ? object->get() : nullptr;
}

Value appendRowBody(CallContext &c)
{
    xbase::Table *t = listedTable(c);
    if (!t)
        return Value::logical(false);
    t->append();
    t->post();
    return Value::logical(true);
}

// REPLACEDBF(alias, field, value): the value converted by the field; a field the table does not
// have ends the run.
Value replaceFieldBody(CallContext &c)
{
    xbase::Table *t = listedTable(c);
    if (!t)
        return Value::logical(false);
    const QString name = textArg(c, 1).trimmed();
    const int field = t->fieldIndex(name.toStdString());
    if (field < 0)
        throw ERunError(QStringLiteral("Поле '%1' не найдено").arg(name));
    if (t->eof())
        throw ERunError(QStringLiteral("Нет текущей записи в таблице ") + textArg(c, 0).trimmed());
    t->edit();
    try {
        WriteFieldValue(*t, field, c.arg(2));
        t->post();
    } catch (...) {
        t->cancel();
        throw;
    }
    return Value::logical(true);
}

// The payroll table's rows of the code-page conversions run the standard routines (the
// standard rows of the same names are found first by name anyway).
Value ansiToOemBody(CallContext &c)
{
    return Value::text(ansiToOem(c.arg(0).toText()));
}

Value oemToAnsiBody(CallContext &c)
{
    return Value::text(oemToAnsi(c.arg(0).toText()));
}

} // namespace

void registerTableFileFunctions(BodyTable &t)
{
    t.payroll("ANSITOOEM", ansiToOemBody);
    t.payroll("OEMTOANSI", oemToAnsiBody);
    t.payroll("OPENDBF", openTableBody);
    t.payroll("CREATEDBF", createTableBody);
    t.payroll("APPENDDBF", appendRowBody);
    t.payroll("REPLACEDBF", replaceFieldBody);
}

} // namespace lang
