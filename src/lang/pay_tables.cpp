// The table routines the payroll functions share.
#include "lang/pay_tables.h"

#include "lang/pay_run_state.h"

#include "common/dates.h"

#include <cmath>

namespace lang {

// A single state for the whole process, made on the first call.
PayRunState &payRunState()
{
    static PayRunState state;
    return state;
}

namespace pay {

// Callers get a reference and need no null check: without a data module an ERunError is thrown.
data::TDMform &dataModule()
{
    if (!data::DMform)
        throw ERunError(QStringLiteral("База данных не открыта"));
    return *data::DMform;
}

// Either returns an open table whose index has the wanted tag or throws, so callers can seek at
// once.
xbase::Table &openTable(data::TDMform &dm, data::TableObject &object, const QString &name,
                        const char *tag)
{
    data::OpenRequest request;
    request.folder = QStringLiteral("DBF\\");
    request.name = name;
    request.tag = QString::fromLatin1(tag);
    const data::OpenResult r = dm.OpenApDBF(object, request);
    if (!r.ok() || !object.isOpen())
        throw ERunError(r.message.isEmpty() ? QStringLiteral("Не нахожу файл ") + request.name
                                            : r.message);
    if (!r.tagFound)
        throw ERunError(
            QStringLiteral("В индексе таблицы %1 нет тега %2").arg(request.name, request.tag));
    return *object.get();
}

int fieldOf(const xbase::Table &t, const char *name)
{
    const int i = t.fieldIndex(name);
    if (i < 0)
        throw ERunError(QStringLiteral("В таблице %1 нет поля %2")
                            .arg(QString::fromStdString(t.path()), QString::fromLatin1(name)));
    return i;
}

// Pads with spaces on the left to the width of a key: 7 at width 3 becomes two spaces and 7. A
// longer number is not cut, so 1234 at width 3 stays 1234.
std::string strN(qint64 n, int width)
{
    return QString::number(n).rightJustified(width).toStdString();
}

// With no employee table open the key is that of number 0, five spaces and a 0, not an error.
std::string employeeKey(data::TDMform &dm)
{
    if (!dm.TableSR.isOpen())
        return strN(0, 6);
    const xbase::Table &sr = *dm.TableSR.get();
    return strN(qint64(std::llround(sr.number(fieldOf(sr, "TN")))), 6);
}

// Besides a field that holds false, the answer is false when the code has no row, or the field is
// absent or not logical.
bool vopProperty(data::TDMform &dm, int vop, const char *field)
{
    xbase::Table &t = openTable(dm, dm.TableVOP, "SPRVOP", "SVOP_1");
    xbase::SeekOptions exact;
    exact.soft = false;
    if (!t.seek(strN(vop, 3), exact))
        return false;
    const int i = t.fieldIndex(field);
    return i >= 0 && t.fields()[size_t(i)].type == 'L' && t.logical(i);
}

bool isAccrual(data::TDMform &dm, int vop)
{
    return vopProperty(dm, vop, "PVP");
}

void markCalculated(data::TDMform &dm, bool flag)
{
    if (!dm.TableSR.isOpen() || dm.TableSR->eof())
        return;
    xbase::Table &sr = *dm.TableSR.get();
    const int i = fieldOf(sr, "NO_RAS");
    // Outside Browse an edit is already under way, so just the field is set; posting or cancelling
    // stays with whoever began it.
    if (sr.state() != xbase::Table::State::Browse) {
        sr.setLogical(i, flag);
        return;
    }
    // An unchanged flag costs no write.
    if (sr.logical(i) == flag)
        return;
    sr.edit();
    try {
        sr.setLogical(i, flag);
        sr.post();
    } catch (...) {
        // A failed write must not leave the row in edit, so the change is dropped before the error
        // goes on.
        sr.cancel();
        throw;
    }
}

QString payMonth()
{
    return common::CurrentPayMonth();
}

} // namespace pay
} // namespace lang
