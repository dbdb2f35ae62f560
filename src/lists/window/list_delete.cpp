#include "lists/window/list_delete.h"

#include "lists/model/list_model.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "common/text_routines.h"
#include "data/base_files/step_hook.h"
#include "data/lookups.h"
#include "data/numbering.h"
#include "data/order_services.h"
#include "data/record_services.h"
#include "data/table_fields.h"

#include <algorithm>
#include <vector>

namespace lists {

namespace {

using data::detail::fieldOf;
using data::detail::ScratchTable;

constexpr int kMainCalculationNp = 99999;

const QString kConfirmTail = QStringLiteral("будет удален. Подтвердите удаление !");
const QString kHistory = QStringLiteral("Нельзя удалять работника, если по нему есть история!!!");

DeleteRule refuse(const QString &text)
{
    return {DeleteRule::Kind::Refuse, text};
}
DeleteRule ask(const QString &text)
{
    return {DeleteRule::Kind::Ask, text};
}

// Rows of the cursor's tag within one key, -1 when the table cannot be read (told).
int countKey(data::TDMform &dm, const char *table, const char *tag, const QString &key)
{
    try {
        ScratchTable t(dm, table, tag);
        if (!t.isOpen())
            return -1;
        t->setScope(key.toStdString(), key.toStdString());
        return int(t->countRows());
    } catch (const std::exception &e) {
        dm.messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
        return -1;
    }
}

bool readSetupVopDel(data::TDMform &dm)
{
    try {
        ScratchTable t(dm, "ZSETUP", "");
        if (!t.isOpen())
            return false;
        t->goTop();
        const int f = t->fieldIndex("VOPDEL");
        return !t->eof() && f >= 0 && t->logical(f);
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

QString RowDelete::field(uint32_t recNo, const char *name) const
{
    return model_.recordText(recNo, QString::fromLatin1(name)).trimmed();
}

int RowDelete::StatementLineCount(uint32_t vedRecNo)
{
    const QString month = field(vedRecNo, "MES");
    const QString np = common::IntToSpaceStr(field(vedRecNo, "NP").toLongLong(), 5);
    if (month == common::CurrentPayMonth())
        return countKey(dm_, "ZARVX", "ZAR_5", np);
    return countKey(dm_, "ZARVED", "ved1", month + np);
}

int RowDelete::HasArchiveHistory(qint64 tn)
{
    try {
        ScratchTable t(dm_, "ARCHIV", "ARC_1");
        if (!t.isOpen())
            return -1;
        xbase::SeekOptions o;
        o.soft = false;
        o.exact = false; // the employee's key is the front of TN + month
        return t->seek(common::IntToSpaceStr(tn, 6).toStdString(), o) ? 1 : 0;
    } catch (const std::exception &e) {
        messenger_.ErrorBox(nullptr, QString::fromStdString(e.what()));
        return -1;
    }
}

int RowDelete::HasOtherHistory(qint64 tn)
{
    const QString key = common::IntToSpaceStr(tn, 6);
    const int orders = countKey(dm_, "KADRS", "KD2", key);
    if (orders != 0)
        return orders < 0 ? -1 : 1;
    try {
        ScratchTable t(dm_, "ZARVX", "ZAR_1");
        if (!t.isOpen())
            return -1;
        t->setScope(key.toStdString(), key.toStdString());
        const int np = fieldOf(*t, "NP");
        for (t->goTop(); !t->eof(); t->skip())
            if (qint64(t->number(np)) != kMainCalculationNp)
                return 1;
        return 0;
    } catch (const std::exception &e) {
        messenger_.ErrorBox(nullptr, QString::fromStdString(e.what()));
        return -1;
    }
}

DeleteRule RowDelete::groupRule(const CommandRow &row)
{
    const uint32_t recNo = uint32_t(row.recNo);
    const qint64 code = field(recNo, "COD").toLongLong();
    const int inside = data::CountFolder(dm_, row.listKind, code);
    if (inside != 0)
        return inside < 0
                   ? DeleteRule{}
                   : refuse(QStringLiteral("Нельзя удалять группу, в которой есть записи!!!"));
    const QString nameField = model_.source().nameField;
    const QString name = model_.recordText(recNo, nameField).trimmed();
    return ask(QStringLiteral("Группа \"%1\"\rбудет удалена. Подтвердите удаление !").arg(name));
}

DeleteRule RowDelete::employeeRule(uint32_t recNo)
{
    const qint64 tn = field(recNo, "TN").toLongLong();
    const int archive = HasArchiveHistory(tn);
    if (archive != 0)
        return archive < 0 ? DeleteRule{} : refuse(kHistory);
    // Orders and hand-entered pay rows of a deleted employee could no longer be opened,
    // corrected or paid out: he goes only without them.
    const int other = HasOtherHistory(tn);
    if (other != 0)
        return other < 0 ? DeleteRule{} : refuse(kHistory);
    const QString fio =
        field(recNo, "FAM") + ' ' + field(recNo, "IMIA") + ' ' + field(recNo, "OTCH");
    return ask(QStringLiteral("Табельный %1 %2\r").arg(field(recNo, "TN"), fio) + kConfirmTail);
}

DeleteRule RowDelete::payRowRule(uint32_t recNo)
{
    if (field(recNo, "NP").toLongLong() == kMainCalculationNp)
        return refuse(data::RetMsg(1));
    const QString name = data::NameVOP(dm_, field(recNo, "VOP").toInt(), true);
    return ask(QStringLiteral("Документ \"%1\" на сумму %2 руб. будет удален !!!\r"
                              "Подтвердите удаление документа !")
                   .arg(name, field(recNo, "SM")));
}

std::vector<uint32_t> RowDelete::linkedOrders(uint32_t recNo)
{
    std::vector<uint32_t> rows;
    if (field(recNo, "ID") != data::kCompanyOrderKind)
        return rows;
    const int year = common::TextToDate(field(recNo, "DATP")).year();
    try {
        data::ForEachLinkedOrder(dm_, field(recNo, "NUMP"), year,
                                 [&](const xbase::Table &t) { rows.push_back(t.recno()); });
    } catch (const std::exception &e) {
        messenger_.ErrorBox(nullptr, QString::fromStdString(e.what()));
    }
    return rows;
}

// A company-wide order, which names no employee, goes with the individual orders linked to it:
// the question says how many.
DeleteRule RowDelete::orderRule(uint32_t recNo)
{
    const QString order =
        QStringLiteral("Приказ \"%1\" Номер %2\r").arg(field(recNo, "ID"), field(recNo, "NUMP"));
    if (field(recNo, "ID") != data::kCompanyOrderKind)
        return ask(
            QStringLiteral("Табельный %1 %2\r").arg(field(recNo, "TN"), field(recNo, "FIO")) +
            order + kConfirmTail);
    const QString head = field(recNo, "FIO") + QLatin1Char('\r') + order;
    if (const size_t linked = linkedOrders(recNo).size(); linked > 0)
        return ask(head + QStringLiteral("и связанные с ним приказы по сотрудникам (%1)\r"
                                         "будут удалены. Подтвердите удаление !")
                              .arg(linked));
    return ask(head + kConfirmTail);
}

DeleteRule RowDelete::rule(const CommandRow &row)
{
    if (row.recNo <= 0)
        return {};
    const uint32_t recNo = uint32_t(row.recNo);
    const QString &kind = row.listKind;
    if (row.groupRow)
        return groupRule(row);
    if (kind == QLatin1String("VED")) {
        const int lines = StatementLineCount(recNo);
        if (lines != 0)
            return lines < 0
                       ? DeleteRule{}
                       : refuse(QStringLiteral("В ведомости записано %1документа!!!").arg(lines));
        return ask(QStringLiteral("Ведомость %1 от %2\rбудет удалена. Подтвердите удаление !")
                       .arg(field(recNo, "NAME"), field(recNo, "DATDOC")));
    }
    if (kind == QLatin1String("SR") || kind == QLatin1String("TAB"))
        return employeeRule(recNo);
    if (kind == QLatin1String("PSR"))
        return ask(QStringLiteral("\"%1 %2 %3\" будет удален из предарительного списка.\r\n"
                                  "Подтвердите удаление !")
                       .arg(field(recNo, "FAM"), field(recNo, "IMIA"), field(recNo, "OTCH")));
    if (kind == QLatin1String("KADRS"))
        return orderRule(recNo);
    if (IsJournalKind(kind))
        return ask(QStringLiteral("Табельный %1 %2\rДокумент ")
                       .arg(field(recNo, "TN"), field(recNo, "FIO")) +
                   kConfirmTail);
    if (kind == QLatin1String("VOP")) {
        if (!readSetupVopDel(dm_))
            return refuse(QStringLiteral("Нельзя удалять Вид оплаты!!!"));
        return ask(QStringLiteral("Вид оплаты %1 - %2\rДокумент ")
                       .arg(field(recNo, "VOP"), field(recNo, "NAMEO")) +
                   kConfirmTail);
    }
    if (kind == QLatin1String("ARC"))
        return {DeleteRule::Kind::Warn,
                QStringLiteral("Корректировка архива возможна только через функцию "
                               "\"Архив по работнику\"")};
    // A line of another month's statement is a pay row as the pay month's lines are.
    if (kind == QLatin1String("ZAR") || kind == QLatin1String("ZARVED"))
        return payRowRule(recNo);
    return {};
}

data::OpenRequest RowDelete::listTable() const
{
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = model_.source().table;
    return r;
}

// The employee's rich-text notes (INFO rows "SR " + his TN): an employee given his number later
// would show them as his own. A natural person of the same number keeps them, as he shows the
// employee's notes while he has none of his own.
std::vector<uint32_t> RowDelete::employeeNotes(xbase::Table &info, qint64 tn)
{
    std::vector<uint32_t> rows;
    if (countKey(dm_, "SPRFL", "SR_1", common::IntToSpaceStr(tn, 6)) != 0)
        return rows;
    const std::string key =
        data::InfoKey(QStringLiteral("SR"), QString::number(tn), 1).left(3 + 20).toStdString();
    info.setScope(key, key);
    for (info.goTop(); !info.eof(); info.skip())
        rows.push_back(info.recno());
    return rows;
}

// The employee goes with his main-calculation rows (the rule refused one with any other). Every
// record is locked before anything is deleted, so a record another workstation holds stops the
// delete whole; the rows a calculation makes again go first and the employee last, so even a
// failed write never leaves rows of an employee who is gone.
bool RowDelete::deleteEmployee(uint32_t recNo, qint64 tn)
{
    ScratchTable people(dm_, listTable());
    ScratchTable pay(dm_, "ZARVX", "ZAR_1");
    ScratchTable info(dm_, "INFO", "Inf1");
    if (!people.isOpen() || !pay.isOpen() || !info.isOpen())
        return false;
    const std::string key = common::IntToSpaceStr(tn, 6).toStdString();
    pay->setScope(key, key);
    std::vector<uint32_t> rows;
    for (pay->goTop(); !pay->eof(); pay->skip())
        rows.push_back(pay->recno());
    const std::vector<uint32_t> notes = employeeNotes(*info, tn);
    bool locked = people->lockRecord(recNo);
    for (size_t i = 0; locked && i < rows.size(); ++i)
        locked = pay->lockRecord(rows[i]);
    for (size_t i = 0; locked && i < notes.size(); ++i)
        locked = info->lockRecord(notes[i]);
    if (!locked) { // the cursors' close lets the locks taken so far go
        messenger_.ErrorBox(nullptr, QStringLiteral("Работник %1 не удален: его запись или записи "
                                                    "его расчета заняты другим пользователем.")
                                         .arg(tn));
        return false;
    }
    for (uint32_t row : rows) {
        pay->goTo(row);
        pay->remove();
    }
    for (uint32_t row : notes) {
        info->goTo(row);
        info->remove();
    }
    people->goTo(recNo);
    people->remove();
    return true;
}

// A pay row goes only after its employee (as the row has him under its lock) is marked for
// calculation: a crash in between costs one more calculation, never a tax that still counts the
// row. Marked again after, for a calculation another workstation ran meanwhile.
bool RowDelete::deletePayRow(xbase::Table &t)
{
    t.edit(); // held elsewhere, this throws: nothing is deleted
    const qint64 tn = qint64(t.number(fieldOf(t, "TN")));
    if (!data::MarkForRecalculation(dm_, {tn})) {
        t.cancel();
        return false;
    }
    data::PassStep(QStringLiteral("ListDelete: marked"));
    t.remove();
    t.post();
    data::PassStep(QStringLiteral("ListDelete: deleted"));
    markForCalculation(tn);
    return true;
}

bool RowDelete::markForCalculation(qint64 tn)
{
    if (tn <= 0)
        return true;
    if (data::FindSR(dm_, tn))
        return data::CheckPer(dm_, dm_.TableSR, false);
    // Not found, or the directory could not be read (told): only an employee who is not there
    // goes unmarked.
    return countKey(dm_, "SPRRAB", "SR_1", common::IntToSpaceStr(tn, 6)) == 0;
}

bool RowDelete::removeListRow(uint32_t recNo)
{
    ScratchTable t(dm_, listTable());
    if (!t.isOpen())
        return false;
    t->goTo(recNo);
    t->remove(); // a record another workstation holds throws here: nothing is deleted
    return true;
}

// A line of another month's statement: its employee is marked before the line goes, so no line
// leaves without the mark; a mark that cannot be written keeps the line.
bool RowDelete::deleteOtherMonthLine(uint32_t recNo)
{
    if (!markForCalculation(field(recNo, "TN").toLongLong()))
        return false;
    return removeListRow(recNo);
}

// The order, a company-wide one with its linked orders, and the staff units their saves booked
// given back in the same write.
bool RowDelete::deleteOrder(uint32_t recNo)
{
    std::vector<uint32_t> rows = linkedOrders(recNo);
    rows.insert(rows.begin(), recNo);
    return data::DeleteOrders(dm_, rows) > 0;
}

bool RowDelete::deleteRow(const CommandRow &row)
{
    const uint32_t recNo = uint32_t(row.recNo);
    const bool employee = !row.groupRow && (row.listKind == QLatin1String("SR") ||
                                            row.listKind == QLatin1String("TAB"));
    const bool payRow = !row.groupRow && row.listKind == QLatin1String("ZAR");
    try {
        if (employee)
            return deleteEmployee(recNo, field(recNo, "TN").toLongLong());
        if (row.listKind == QLatin1String("KADRS"))
            return deleteOrder(recNo);
        if (row.listKind == QLatin1String("ZARVED"))
            return deleteOtherMonthLine(recNo);
        if (!payRow)
            return removeListRow(recNo);
        ScratchTable t(dm_, listTable());
        if (!t.isOpen())
            return false;
        t->goTo(recNo);
        return deletePayRow(*t);
    } catch (const std::exception &e) {
        messenger_.ErrorBox(nullptr, QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

int RowDelete::PayRowsOfType(int vop)
{
    const int month = countKey(dm_, "ZARVX", "ZAR_4", common::IntToSpaceStr(vop, 3));
    if (month < 0)
        return -1;
    try {
        ScratchTable archive(dm_, "ZARARC", "");
        if (!archive.isOpen())
            return -1;
        archive->setFilter("VOP=" + std::to_string(vop));
        return month + int(archive->countRows());
    } catch (const std::exception &e) {
        messenger_.ErrorBox(nullptr, QString::fromStdString(e.what()));
        return -1;
    }
}

// A payment type that rows of the pay month or the archive use is asked for once more, with
// their count: those rows would lose its name and its sign. Other rows need no second question.
bool RowDelete::confirmTypeInUse(const CommandRow &row, QObject *at, int dx, int dy)
{
    if (row.listKind != QLatin1String("VOP") || row.groupRow)
        return true;
    const QString vop = field(uint32_t(row.recNo), "VOP");
    const int used = PayRowsOfType(vop.toInt());
    if (used <= 0)
        return used == 0; // uncounted: kept, the reason told
    return messenger_.ConfirmBox(
        at,
        QStringLiteral("Вид оплаты %1 есть в начислениях и удержаниях расчетного месяца и "
                       "архива.\rСтрок с ним: %2. Все равно удалить его?")
            .arg(vop)
            .arg(used),
        dx, dy);
}

bool RowDelete::run(const CommandRow &row, QObject *at, int dx, int dy)
{
    const DeleteRule r = rule(row);
    switch (r.kind) {
    case DeleteRule::Kind::Nothing:
        return false;
    case DeleteRule::Kind::Warn:
        messenger_.WarningBox(nullptr, r.text);
        return false;
    case DeleteRule::Kind::Refuse:
        messenger_.ErrorBox(at, r.text, dx, dy);
        return false;
    case DeleteRule::Kind::Ask:
        break;
    }
    if (!messenger_.ConfirmBox(at, r.text, dx, dy) || !confirmTypeInUse(row, at, dx, dy))
        return false;
    const int before = model_.currentRow();
    const bool deleted = deleteRow(row);
    model_.refresh();
    if (model_.RowCount() > 0)
        model_.setCurrentRow(std::clamp(before, 0, model_.RowCount() - 1));
    return deleted;
}

} // namespace lists
