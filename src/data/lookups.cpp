// Look-ups on the module's shared table objects, and the fixed titles.
#include "data/lookups.h"

#include "data/table_fields.h"

#include "common/dates.h"

namespace data {

using namespace detail;

namespace {

// Runs a look-up; an engine failure is shown to the user and gives the empty answer.
// A table that could not be opened, or not in its tag's order; the user has been told.
struct NotSearchable
{
};

// A look-up's answer, or `empty` after telling the user why there is none.
template <typename T, typename Fn> T guarded(TDMform &dm, T empty, Fn &&fn)
{
    try {
        return fn();
    } catch (const NotSearchable &) {
        return empty;
    } catch (const std::exception &e) {
        dm.messenger().ErrorBox(nullptr, errorText(e));
        return empty;
    }
}

// Puts a shared object on `key` under `tag`, opening the table when the object is closed. A
// table that cannot be searched so is no answer at all: "not found" would be a wrong one.
bool seekOn(TDMform &dm, TableObject &t, const char *table, const char *tag, const QString &key,
            const xbase::SeekOptions &o = {})
{
    if (!openBase(dm, t, table, tag))
        throw NotSearchable{};
    return seekKey(*t.get(), key, o);
}

bool seekVop(TDMform &dm, int vop)
{
    return seekOn(dm, dm.TableVOP, "SPRVOP", "SVOP_1", str(vop, 3));
}

bool seekEmployee(TDMform &dm, qint64 tn)
{
    dm.SoftSeek(false);
    return seekOn(dm, dm.TableSR, "SPRRAB", "SR_1", str(tn, 6));
}

// A numeric field of the current employee, 0 when SPRRAB is closed or on no row.
qint64 currentEmployeeField(TDMform &dm, const char *field)
{
    if (!dm.TableSR.isOpen() || dm.TableSR->eof())
        return 0;
    return intOf(*dm.TableSR.get(), field);
}

QString bookName(TDMform &dm, const char *book, qint64 code)
{
    const QString key = padR(QString::fromLatin1(book), 15) + str(code, 10);
    if (!seekOn(dm, dm.TableOne, "SPRONE", "ONE_1", key))
        return {};
    return trimmedTextOf(*dm.TableOne.get(), "NAME");
}

} // namespace

bool GetProp(TDMform &dm, int vop, const QString &field)
{
    return guarded(dm, false, [&] {
        if (!seekVop(dm, vop))
            return false;
        const xbase::Table &t = *dm.TableVOP.get();
        const int i = t.fieldIndex(field.trimmed().toStdString());
        return i >= 0 && t.fields()[size_t(i)].type == 'L' && t.logical(i);
    });
}

bool FindVop(TDMform &dm, int vop)
{
    return guarded(dm, false, [&] { return seekVop(dm, vop); });
}

QString NameVOP(TDMform &dm, int vop, bool flag)
{
    if (vop == 0)
        return {};
    return guarded(dm, QString(), [&] {
        dm.SoftSeek(false);
        if (seekVop(dm, vop))
            return trimmedTextOf(*dm.TableVOP.get(), "NAMEO");
        return flag ? QStringLiteral("ВОП=%1, нет в справочнике").arg(vop) : QString();
    });
}

QString pFio(TDMform &dm, int mode)
{
    return guarded(dm, QString(), [&] {
        if (!dm.TableSR.isOpen())
            return QString();
        const xbase::Table &t = *dm.TableSR.get();
        const QString fio = trimmedTextOf(t, "FAM") + QLatin1Char(' ') + trimmedTextOf(t, "IMIA") +
                            QLatin1Char(' ') + trimmedTextOf(t, "OTCH");
        return mode == 1 ? common::ProperCase(fio) : fio;
    });
}

QString NameFio(TDMform &dm, qint64 tn)
{
    return guarded(dm, QString(), [&] { return seekEmployee(dm, tn) ? pFio(dm, 1) : QString(); });
}

bool FindSR(TDMform &dm, qint64 tn)
{
    return guarded(dm, false, [&] { return seekEmployee(dm, tn); });
}

QString RetKey(TDMform &dm, int kind)
{
    return guarded(dm, QString(), [&] {
        QString key = str(currentEmployeeField(dm, "TN"), 6);
        if (kind == 1)
            key += common::CurrentPayMonth();
        else if (kind == 2 && dm.TableARC.isOpen())
            key += textOf(*dm.TableARC.get(), "MES");
        return key;
    });
}

QString NameDolj(TDMform &dm, qint64 code)
{
    return guarded(dm, QString(), [&] {
        return bookName(dm, "DOLJ", code == 0 ? currentEmployeeField(dm, "DOLJ") : code);
    });
}

QString NameNc(TDMform &dm, qint64 code)
{
    return guarded(dm, QString(), [&] {
        return bookName(dm, "NC", code == 0 ? currentEmployeeField(dm, "NC") : code);
    });
}

QString NameSPZ(TDMform &dm, const QString &code)
{
    // A blank cost code names nothing (a partial key of blanks would match the first row).
    if (code.trimmed().isEmpty())
        return {};
    return guarded(dm, QString(), [&] {
        const QString key = padR(QStringLiteral("ZT"), 15) + code;
        if (!seekOn(dm, dm.TableOne, "SPRONE", "ONE_2", key, seekExact(false)))
            return QString();
        return trimmedTextOf(*dm.TableOne.get(), "NAME");
    });
}

QString NameSprav(TDMform &dm, const QString &book, qint64 npp)
{
    if (!dm.TableOne.isOpen())
        return {};
    return guarded(dm, QString(), [&] {
        dm.SoftSeek(false);
        requireTag(dm, dm.TableOne, "ONE_1");
        // The row number in the form tag ONE_1 keeps it: ten characters.
        if (!seekKey(*dm.TableOne.get(), padR(book, 15) + str(npp, 10)))
            return QString();
        return trimmedTextOf(*dm.TableOne.get(), "NAME");
    });
}

void NameSpravC(TDMform &dm, const QString &book, const QString &code, QString &out)
{
    if (code.isEmpty() || !dm.TableOne.isOpen())
        return;
    out = guarded(dm, out, [&] {
        requireTag(dm, dm.TableOne, "ONE_2");
        if (!seekKey(*dm.TableOne.get(), padR(book, 15) + padR(code, 20)))
            return out;
        return trimmedTextOf(*dm.TableOne.get(), "NAME");
    });
}

int FindSprOne(TDMform &dm, const QString &book)
{
    return guarded(dm, 0, [&] {
        ScratchTable sys(dm, "SYSFILE", "");
        if (!sys.isOpen())
            return 0;
        // Compared in code rather than by a located xBase condition, so that a code with a
        // quote in it is just a code.
        for (sys->goTop(); !sys->eof(); sys->skip())
            if (trimmedTextOf(*sys, "IMREC") == book)
                return int(sys->recno());
        return 0;
    });
}

QString GetCaption(TDMform &dm, const QString &fileCode, const QString &field)
{
    return guarded(dm, QString(), [&] {
        // The field name is padded to FIELD_NAME's width (C(20)), so "TN" never finds "TN2".
        const QString key = padR(fileCode, 10) + padR(field, 20);
        if (!seekOn(dm, dm.TableSRC, "STRUC", "SRC_2", key, seekExact(false)))
            return QString();
        return trimmedTextOf(*dm.TableSRC.get(), "FIELD_MSG");
    });
}

QString InfoKey(const QString &kind, const QString &record, int element)
{
    const int stored = element == 0 || element == 999 ? 1 : element;
    return padR(kind, 3) + common::PadLeft(record, 20) + str(stored, 10);
}

std::optional<QByteArray> InfoBlob(TDMform &dm, const QString &key)
{
    return guarded(dm, std::optional<QByteArray>(), [&]() -> std::optional<QByteArray> {
        if (!seekOn(dm, dm.TableInfo, "INFO", "Inf1", key, seekExact(true)))
            return std::nullopt;
        const xbase::Table &t = *dm.TableInfo.get();
        const std::string bytes = t.memo(fieldOf(t, "INFO"));
        if (bytes.empty())
            return std::nullopt;
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    });
}

QString NameOrder(const QString &kind)
{
    static const std::pair<const char *, const char *> titles[] = {
        {"ПРИЕМ", "Приказ о приеме на работу"},
        {"УВОЛЬНЕНИЕ", "Приказ об увольнениии"},
        {"ОТПУСК", "Приказ на отпуск"},
        {"КОМАНДИРОВКА", "Приказ на командировку"},
        {"ПЕРЕВОД", "Приказ о кадровом перемещении"},
        {"ПО ПРЕДПРИЯТИЮ", "Приказ по предприятию"},
        {"ШТАТ", "Изменения в штатном расписании"},
    };
    for (const auto &[k, title] : titles)
        if (kind == QString::fromUtf8(k))
            return QString::fromUtf8(title);
    return {};
}

QString RetMsg(int kind)
{
    const QString rest = QStringLiteral("\rпосредством функции \"Основной расчет зарплаты\"!!!"
                                        "\rЭта сумма расчитывается автоматически.");
    if (kind == 1)
        return QStringLiteral("Нельзя удалять документ, расчитанный") + rest;
    if (kind == 2)
        return QStringLiteral("Нельзя корректировать документ, расчитанный") + rest;
    return {};
}

void GetName(TDMform &dm, const QString &kind, QString &out)
{
    static const std::pair<const char *, const char *> titles[] = {
        {"SR", "Список сотрудников"},
        {"PSR", "Список физических лиц"},
        {"VOP", "Виды оплат"},
        {"TAB", "Табельные данные"},
        {"ZAR", "Журнал начислений расчетного месяца"},
        {"ARC", "Журнал начислений за "},
        {"PRM", "Программные параметры"},
    };
    for (const auto &[k, title] : titles)
        if (kind == QLatin1String(k)) {
            out = QString::fromUtf8(title);
            return;
        }
    if (kind.startsWith(QLatin1String("JUR"))) {
        const QString name = guarded(dm, QString(), [&] {
            return dm.TableSys.isOpen() ? trimmedTextOf(*dm.TableSys.get(), "NAME") : QString();
        });
        out = QStringLiteral("Журнал \"") + name + QLatin1Char('"');
    } else if (kind == QLatin1String("KADRS")) {
        out = QStringLiteral("Кадровые приказы");
    } else if (kind == QLatin1String("VED")) {
        out = QStringLiteral("Ведомости по заработной плате");
    }
}

QString ChangeSubstr(const QString &fieldName, const QString &fieldBookMap)
{
    QString key, value;
    bool inValue = false;
    for (const QChar ch : fieldBookMap) {
        if (!inValue && ch == QLatin1Char(',')) {
            inValue = true;
        } else if (inValue && ch == QLatin1Char(';')) {
            if (key == fieldName)
                return value;
            key.clear();
            value.clear();
            inValue = false;
        } else {
            (inValue ? value : key) += ch;
        }
    }
    return fieldName;
}

} // namespace data
