#include "lists/model/list_source.h"

#include "data/data_module.h"

#include "common/dates.h"
#include "common/numbers.h"
#include "common/text_routines.h"

#include <algorithm>

namespace lists {

namespace {

// str(n, w) of xBase: the number right-aligned in w characters.
QString str(qint64 n, int width)
{
    return common::PadLeft(QString::number(n), width);
}

struct StatementRow
{
    QString month, name;
    int np = 0;
};

// VED read-only on a cursor of its own (on `tag` when given), so that no shared cursor moves.
data::OpenResult openStatements(data::TDMform &dm, data::TableObject &ved, const QString &tag = {})
{
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QStringLiteral("VED");
    r.tag = tag;
    r.readOnly = true;
    return dm.OpenApDBF(ved, r);
}

// The statement's VED row.
std::optional<StatementRow> readStatement(data::TDMform &dm, int recNo, QString &error)
{
    data::TableObject ved(QStringLiteral("TableDoc"));
    const data::OpenResult opened = openStatements(dm, ved);
    if (!opened.ok()) {
        error = opened.message;
        return std::nullopt;
    }
    std::optional<StatementRow> row;
    try {
        xbase::Table &t = *ved.get();
        t.goTo(uint32_t(recNo));
        if (recNo > 0 && !t.eof()) {
            const auto text = [&](const char *field) {
                const int i = t.fieldIndex(field);
                return i < 0 ? QString() : QString::fromStdString(t.text(i)).trimmed();
            };
            row = StatementRow{text("MES"), text("NAME"), int(common::TextToInt(text("NP")))};
        } else {
            error = QStringLiteral("Нет ведомости с номером записи %1").arg(recNo);
        }
    } catch (const std::exception &e) {
        error = QString::fromStdString(e.what());
    }
    dm.CloseTable(ved);
    return row;
}

// The month of the last statement in VED; empty when there is none or VED cannot be read.
QString lastStatementMonth(data::TDMform &dm)
{
    data::TableObject ved(QStringLiteral("TableDocLimit"));
    if (!openStatements(dm, ved, QStringLiteral("VED3")).ok())
        return {};
    QString month;
    try {
        xbase::Table &t = *ved.get();
        t.goBottom();
        const int mes = t.fieldIndex("MES");
        if (!t.eof() && mes >= 0)
            month = QString::fromStdString(t.text(mes)).trimmed();
    } catch (const std::exception &) {
        // no limit beyond the pay month then
    }
    dm.CloseTable(ved);
    return month;
}

} // namespace

QString PeriodLimit(data::TDMform &dm, const ListSource &source)
{
    if (source.listKind != QLatin1String("VED"))
        return {};
    return std::max(common::CurrentPayMonth(), lastStatementMonth(dm));
}

bool IsJournalKind(const QString &kind)
{
    if (!kind.startsWith(QLatin1String("JUR")) || kind.size() == 3)
        return false;
    for (int i = 3; i < kind.size(); ++i)
        if (!kind[i].isDigit())
            return false;
    return true;
}

std::optional<QString> ListSource::scopeLow() const
{
    if (period)
        return listFrom;
    if (!scopeKey.isEmpty())
        return scopeKey;
    return std::nullopt;
}

std::optional<QString> ListSource::scopeHigh() const
{
    if (period)
        return listTo;
    if (!scopeKey.isEmpty())
        return scopeKey;
    return std::nullopt;
}

ListSourceResult DescribeList(data::TDMform &dm, const ListRequest &request)
{
    ListSource s;
    s.openKind = s.listKind = request.kind;
    s.nameField =
        request.kind == QLatin1String("VOP") ? QStringLiteral("NAMEO") : QStringLiteral("FAM");
    s.codeField = QStringLiteral("COD");
    s.listFrom = s.listTo = common::CurrentPayMonth();
    const QString &kind = request.kind;

    if (kind == QLatin1String("SR") || kind == QLatin1String("TAB") ||
        kind == QLatin1String("PSR")) {
        s.table = kind == QLatin1String("PSR") ? QStringLiteral("SPRFL") : QStringLiteral("SPRRAB");
        s.grouped = s.codeColumn = true;
        if (request.groupView) {
            s.tag = QStringLiteral("SR_4");
            s.scopeKey = common::IntToSpaceStr(0, 10); // the root group
        } else {
            s.tag = QStringLiteral("SR_1");
        }
    } else if (kind == QLatin1String("VOP")) {
        s.table = QStringLiteral("SPRVOP");
        s.tag = QStringLiteral("SVOP_1");
        s.codeColumn = true;
    } else if (kind == QLatin1String("ZAR")) {
        s.table = QStringLiteral("ZARVX");
        s.tag = QStringLiteral("ZAR_1");
    } else if (kind == QLatin1String("ZARVED")) {
        QString error;
        const std::optional<StatementRow> st = readStatement(dm, request.statementRecNo, error);
        if (!st)
            return {std::nullopt, error};
        s.statement = true;
        s.statementName = st->name;
        s.statementMonth = st->month;
        s.statementNp = st->np;
        if (st->month == common::CurrentPayMonth()) {
            s.listKind = QStringLiteral("ZAR");
            s.table = QStringLiteral("ZARVX");
            s.tag = QStringLiteral("ZAR_5");
            s.scopeKey = str(st->np, 5);
        } else {
            s.table = QStringLiteral("ZARVED");
            s.tag = QStringLiteral("ved1");
            s.scopeKey = st->month + str(st->np, 5);
        }
    } else if (kind == QLatin1String("ARC")) {
        s.table = QStringLiteral("ZARARC");
        s.tag = QStringLiteral("NK_2");
        s.listFrom = s.listTo = common::AddMonthsToKey(common::CurrentPayMonth(), -1);
        s.period = true;
    } else if (kind == QLatin1String("VED")) {
        s.table = QStringLiteral("VED");
        s.tag = QStringLiteral("VED1");
        s.period = true;
    } else if (kind == QLatin1String("KADRS")) {
        s.table = QStringLiteral("KADRS");
        s.layoutSubKind = QStringLiteral("ВСЕ ПРИКАЗЫ");
        s.opensOnLastRow = true;
        if (!request.key.isEmpty()) {
            s.employeeKey = common::PadLeft(request.key.trimmed(), 6);
            s.tag = QStringLiteral("KD2");
            s.scopeKey = s.employeeKey;
        } else {
            s.tag = QStringLiteral("KD1");
        }
    } else if (IsJournalKind(kind)) {
        s.table = kind;
        s.tag = QStringLiteral("JUR1");
    } else {
        return {std::nullopt, QStringLiteral("Список вида \"%1\" не ведется").arg(kind)};
    }
    return {s, {}};
}

} // namespace lists
