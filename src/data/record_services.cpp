// Recalculation marks, the calculation period, main-calculation rows, guarded writes, reports
// by system identifier, field-name checks, the parameters row of a month, folders, archive.
#include "data/record_services.h"

#include "data/lookups.h"
#include "data/table_fields.h"

#include "common/dates.h"
#include "common/field_types.h"
#include "xbase/key_walk.h"

#include <QDir>

namespace data {

using namespace detail;

namespace {

constexpr int kMainCalcNp = 99999;

// Re-reads the object's current row, so that it shows what a write through another cursor did.
void reread(TableObject &table)
{
    if (table.isOpen() && table->state() == xbase::Table::State::Browse && !table->eof())
        table->goTo(table->recno());
}

// Sets a field from a value by the field's type.
void setValue(xbase::Table &t, int field, const QVariant &value)
{
    switch (t.fields()[size_t(field)].type) {
    case 'N':
    case 'F':
        t.setNumber(field, value.toDouble());
        break;
    case 'L':
        t.setLogical(field, value.toBool());
        break;
    case 'D': {
        const QDate d = value.toDate();
        t.setDate(field, d.isValid() ? int32_t(d.toJulianDay()) : 0);
        break;
    }
    default:
        t.setText(field, value.toString().toStdString());
    }
}

// Deletes the current employee's NP 99999 rows for which `doomed` holds. The rows are walked on
// a cursor of their own: a filter or scope someone left on TableZar must not hide a row, or
// the next calculation would add its rows beside the old ones.
template <typename Pred> int deleteMainCalcRows(TDMform &dm, Pred doomed)
{
    if (!dm.TableSR.isOpen() || dm.TableSR->eof())
        return 0;
    const std::string key = RetKey(dm, 0).toStdString();
    ScratchTable zar(dm, "ZARVX", "ZAR_1");
    if (!zar.isOpen())
        return -1;
    int deleted = 0;
    try {
        zar->setScope(key, key);
        for (zar->goTop(); !zar->eof(); zar->skip())
            if (intOf(*zar, "NP") == kMainCalcNp && doomed(*zar)) {
                zar->remove();
                ++deleted;
            }
    } catch (const std::exception &e) {
        reportError(dm, e);
        return -1;
    }
    reread(dm.TableZar);
    return deleted;
}

} // namespace

bool CheckPer(TDMform &dm, TableObject &table, bool flag)
{
    if (!table.isOpen())
        return false;
    try {
        xbase::Table &t = *table.get();
        const bool ownEdit = t.state() == xbase::Table::State::Browse;
        t.edit();
        t.setLogical(fieldOf(t, "NO_RAS"), flag);
        if (ownEdit)
            t.post();
        return true;
    } catch (const std::exception &e) {
        return reportError(dm, e);
    }
}

bool CheckPerAll(TDMform &dm)
{
    ScratchTable sr(dm, "SPRRAB", "");
    if (!sr.isOpen())
        return false;
    int busy = 0;
    try {
        const int noRas = fieldOf(*sr, "NO_RAS");
        for (sr->goTop(); !sr->eof(); sr->skip()) {
            if (!sr->logical(noRas))
                continue;
            try {
                sr->edit();
                sr->setLogical(noRas, false);
                sr->post();
            } catch (const xbase::Error &e) {
                if (e.code != xbase::ErrorCode::LockConflict)
                    throw;
                ++busy; // another workstation edits this employee; the rest still get the mark
            }
        }
    } catch (const std::exception &e) {
        return reportError(dm, e);
    }
    reread(dm.TableSR);
    if (busy > 0) {
        dm.messenger().ErrorBox(
            nullptr, QStringLiteral("Не удалось отметить для перерасчета сотрудников: %1. Их "
                                    "записи заняты другим пользователем.")
                         .arg(busy));
        return false;
    }
    return true;
}

bool MarkForRecalculation(TDMform &dm, std::initializer_list<qint64> tns)
{
    ScratchTable sr(dm, "SPRRAB", "SR_1");
    if (!sr.isOpen())
        return false;
    try {
        const int noRas = fieldOf(*sr, "NO_RAS");
        for (const qint64 tn : tns) {
            if (tn <= 0)
                continue;
            xbase::KeyWalk walk;
            walk.tag = "SR_1";
            walk.low = walk.high = str(tn, 6).toStdString();
            // A number two live rows share: both are his, and both are calculated again.
            for (const uint32_t recNo : sr->walkKeys(walk)) {
                sr->goTo(recNo);
                sr->edit();
                sr->setLogical(noRas, false);
                sr->post();
            }
        }
    } catch (const std::exception &e) {
        // The engine cancelled the edit it could not post (the cursor is in Browse again).
        reportError(dm, e);
        reread(dm.TableSR);
        return false;
    }
    reread(dm.TableSR);
    return true;
}

void SetNowDate(TDMform &dm)
{
    const QString month = common::CurrentPayMonth();
    SetDate(dm, month, month);
}

void SetDate(TDMform &dm, const QString &from, const QString &to)
{
    dm.PeriodFrom = from;
    dm.PeriodTo = to;
    dm.PeriodFromDate = common::KeyToDate(from, QStringLiteral("min"));
    // Every employee's calculation starts on the pay month alone: one date for both ends.
    dm.PeriodToDate = to == from ? dm.PeriodFromDate : common::KeyToDate(to, QStringLiteral("min"));
}

bool YesNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

QString StampText(const QDateTime &stamp)
{
    return stamp.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

int DeletePriorRas(TDMform &dm)
{
    return deleteMainCalcRows(dm, [](const xbase::Table &) { return true; });
}

int DeleteRas(TDMform &dm, const QDateTime &stamp)
{
    const QString text = StampText(stamp);
    return deleteMainCalcRows(
        dm, [&](const xbase::Table &t) { return trimmedTextOf(t, "DATTIME") != text; });
}

bool ReplaceFi(TDMform &dm, TableObject &table, const QString &field, const QString &label,
               const QVariant &value)
{
    try {
        if (!table.isOpen())
            throw xbase::Error(xbase::ErrorCode::NotPositioned, "Таблица не открыта");
        xbase::Table &t = *table.get();
        const int i = t.fieldIndex(field.toStdString());
        if (i < 0)
            throw xbase::Error(xbase::ErrorCode::UnknownField,
                               "В таблице нет поля " + field.toStdString());
        t.edit();
        setValue(t, i, value);
        t.post();
        return true;
    } catch (const std::exception &) {
        if (table.isOpen() && table->state() != xbase::Table::State::Browse)
            table->cancel();
        dm.messenger().AttentionBox(nullptr,
                                    QStringLiteral("Не могу записать в ") + label +
                                        QStringLiteral("!!!\nВероятно, у Вас нет права доступа на "
                                                       "запись к этому файлу."));
        return false;
    }
}

int FindOt(TDMform &dm, const QString &id)
{
    if (!openBase(dm, dm.TableOt, "MASSOT", "Ot1"))
        return 0;
    const QString wanted = id.trimmed().toUpper();
    try {
        xbase::Table &t = *dm.TableOt.get();
        for (t.goTop(); !t.eof(); t.skip())
            if (trimmedTextOf(t, "ID_SYSTEM").toUpper() == wanted)
                return int(t.recno());
    } catch (const std::exception &e) {
        reportError(dm, e);
    }
    return 0;
}

int OkStruc(TDMform &dm, const QString &fileCode, const QString &name, int recno)
{
    if (!common::IsLatinName(name))
        return 1;
    if (!openBase(dm, dm.TableSRC, "STRUC", "SRC_2"))
        return 2; // the name could not be checked: better refused than a duplicate field
    try {
        xbase::Table &t = *dm.TableSRC.get();
        // The key carries the name padded to the width of FIELD_NAME, as the tag stores it.
        const int width = t.fields()[size_t(fieldOf(t, "FIELD_NAME"))].length;
        // The whole key, compared exactly: "FA" is not "FAM". The seek carries its own options,
        // so the engine-wide switches stay as the caller left them.
        if (!seekKey(t, padR(fileCode, 10) + padR(name.toUpper(), width), seekExact(true)))
            return 0;
        return recno != 0 && int(t.recno()) == recno ? 0 : 2;
    } catch (const std::exception &e) {
        reportError(dm, e);
        return 2; // the name could not be checked: better refused than a duplicate field
    }
}

bool CheckParm(TDMform &dm, const QString &month)
{
    if (!openBase(dm, dm.TableParm, "PARM", "Parm1"))
        return false;
    xbase::Table &t = *dm.TableParm.get();
    try {
        t.withHeaderLock([&] {
            // Sought again under the lock: another workstation may have added it meanwhile.
            if (seekKey(t, month, seekExact(false)))
                return;
            t.goBottom();
            const bool copyLatest = !t.eof();
            xbase::RecordImage latest;
            if (copyLatest)
                latest = t.recordImage();
            t.append();
            if (copyLatest) {
                latest.bytes[0] = ' ';
                t.putRecordImage(latest);
            }
            const QDate first = common::KeyToDate(month, QStringLiteral("min"));
            t.setDate(fieldOf(t, "DTTAR"), int32_t(first.toJulianDay()));
            t.post();
        });
    } catch (const std::exception &e) {
        if (t.state() != xbase::Table::State::Browse)
            t.cancel();
        return reportError(dm, e);
    }
    return true;
}

bool SetDateOt(TDMform &dm, const QString &month)
{
    const QString payMonth = common::CurrentPayMonth();
    if (!CheckParm(dm, payMonth))
        return false;
    try {
        xbase::Table &t = *dm.TableParm.get();
        if (!seekKey(t, month, seekExact(false)))
            seekKey(t, payMonth, seekExact(false));
        return true;
    } catch (const std::exception &e) {
        return reportError(dm, e);
    }
}

bool SetCurrentFolder(TDMform &dm)
{
    return QDir::setCurrent(dm.GetCurrentFolder());
}

QString GetFullPath()
{
    return QDir::currentPath() + QLatin1Char('/');
}

QString GetFullPathPgm(const TDMform &dm)
{
    QString folder = dm.ProgramFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

qint64 kPeopleDate(TDMform &dm, qint64 tn, const QDate &date)
{
    try {
        if (openBase(dm, dm.TableARC, "ARCHIV", "ARC_1")) {
            xbase::Table &arc = *dm.TableARC.get();
            const QString key = str(tn, 6) + common::DateToKey(true, date);
            if (seekKey(arc, key, seekExact(false)) && arc.fieldIndex("KOL") >= 0)
                return intOf(arc, "KOL");
        }
        if (dm.TableSR.isOpen() && dm.TableSR->fieldIndex("KOL") >= 0)
            return intOf(*dm.TableSR.get(), "KOL");
    } catch (const std::exception &e) {
        reportError(dm, e);
    }
    return 0;
}

} // namespace data
