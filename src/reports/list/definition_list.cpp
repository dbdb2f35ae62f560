#include "reports/list/definition_list.h"

#include "reports/definitions/definition_record.h"
#include "reports/definitions/report_kinds.h"
#include "reports/list/definition_editor_hook.h"

#include "common/messenger.h"
#include "common/paths.h"
#include "data/data_module.h"
#include "data/table_fields.h"
#include "xbase/error.h"
#include "xbase/expr.h"
#include "xbase/key_walk.h"
#include "xbase/table.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace reports {

using data::detail::fieldOf;
using data::detail::intOf;
using data::detail::logicalOf;
using data::detail::textOf;

namespace {

// The back row a group shows when MASSOT has none of the family.
ListRow ownBackRow(const QString &family)
{
    ListRow row;
    row.ID = family;
    row.ID_OT = KindCode(ReportKind::III);
    row.NAMEOT = QStringLiteral("..");
    return row;
}

QString withoutTrailingBlanks(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

ListRow readRow(const xbase::Table &t)
{
    ListRow row;
    row.recNo = int(t.recno());
    row.ID = textOf(t, "ID").trimmed();
    row.ID_OT = textOf(t, "ID_OT").trimmed();
    row.NAMEOT = withoutTrailingBlanks(textOf(t, "NAMEOT"));
    row.ID_SYSTEM = textOf(t, "ID_SYSTEM").trimmed();
    row.NPP = intOf(t, "NPP");
    row.NO_OT = intOf(t, "NO_OT");
    row.ID_GR = int(intOf(t, "ID_GR"));
    row.MAIN_MENU = logicalOf(t, "MAIN_MENU");
    return row;
}

// The record numbers of the rows of tag `tag` for which the condition holds, in key order.
std::vector<uint32_t> rowsWhere(xbase::Table &t, const char *tag, const QString &condition,
                                bool backward = false)
{
    const xbase::Expr expr = t.compile(condition.toStdString());
    xbase::KeyWalk walk;
    walk.tag = tag;
    walk.backward = backward;
    // Compared as the list's conditions are written: a text stops at the end of the literal.
    walk.keep = [&expr](const xbase::RecordSource &r) {
        return expr.evalBool(r, xbase::EvalOptions{});
    };
    return t.walkKeys(walk);
}

bool isPermissionError(const xbase::Error &e)
{
    return e.code == xbase::ErrorCode::AccessDenied || e.code == xbase::ErrorCode::ReadOnly ||
           e.sysErrno == EACCES || e.sysErrno == EPERM || e.sysErrno == EROFS;
}

// "отчет «Свод»", "алгоритм «Аванс»", "группу «Кадры»", "разделительную линию".
QString rowName(const ListRow &row, const ListKindWords &words)
{
    if (IsSeparatorRow(row))
        return QStringLiteral("разделительную линию");
    const QString what = IsGroupRow(row) ? QStringLiteral("группу") : words.word().toLower();
    return what + QStringLiteral(" «") + row.NAMEOT + QStringLiteral("»");
}

} // namespace

DefinitionList::DefinitionList(data::TDMform &dm, common::Messenger &messenger, const QString &kind)
    : dm_(dm), messenger_(messenger), words_(kind)
{
}

DefinitionList::~DefinitionList()
{
    if (table_.isOpen())
        dm_.CloseTable(table_);
}

bool DefinitionList::Load()
{
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QStringLiteral("MASSOT");
    r.tag = QStringLiteral("ot1");
    // A table this workstation may not write, or one marked read-only for everybody (which
    // the superuser could still write), is shown; writes to it are refused.
    const common::ResolvedPath path =
        common::ResolveStoredPath(dm_.GetCurrentFolder(), QStringLiteral("DBF/MASSOT.dbf"));
    if (path.ok) {
        const QFileInfo info(path.path);
        const auto anyWrite =
            QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        r.readOnly = info.exists() && (!info.isWritable() || !(info.permissions() & anyWrite));
    }
    if (!data::detail::openInOrder(dm_, table_, r))
        return false;
    group_ = 0;
    groupName_.clear();
    mainMenuOnly_ = false;
    readRows();
    setCurrent(0);
    return true;
}

QString DefinitionList::caption() const
{
    return group_ == 0 ? words_.caption() : words_.caption(groupName_);
}

QString DefinitionList::filter() const
{
    return ListFilter(words_.reports(), group_, mainMenuOnly_);
}

const ListRow *DefinitionList::currentRow() const
{
    return current_ >= 0 && current_ < int(rows_.size()) ? &rows_[size_t(current_)] : nullptr;
}

void DefinitionList::setCurrent(int index)
{
    current_ = rows_.empty() ? -1 : std::clamp(index, 0, int(rows_.size()) - 1);
}

bool DefinitionList::selectRecord(int recNo)
{
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].recNo == recNo) {
            current_ = int(i);
            return true;
        }
    return false;
}

ButtonStates DefinitionList::buttons() const
{
    return ButtonStatesFor(currentRow(), DefinitionEditorAvailable());
}

void DefinitionList::setMainMenuOnly(bool on)
{
    mainMenuOnly_ = on;
    Refresh();
}

void DefinitionList::readRows()
{
    rows_.clear();
    if (!table_.isOpen())
        return;
    try {
        xbase::Table &t = *table_.get();
        for (uint32_t recNo : rowsWhere(t, "ot1", filter())) {
            t.goTo(recNo);
            rows_.push_back(readRow(t));
        }
    } catch (const std::exception &e) {
        rows_.clear();
        error(QStringLiteral("Не удалось прочитать список ") + words_.pluralWord() +
              QStringLiteral(": ") + QString::fromStdString(e.what()));
    }
    if (group_ != 0 && std::none_of(rows_.begin(), rows_.end(), IsBackRow))
        rows_.insert(rows_.begin(), ownBackRow(words_.family()));
}

void DefinitionList::Refresh()
{
    const int index = current_;
    const int recNo = currentRow() ? currentRow()->recNo : -1;
    readRows();
    if (!selectRecord(recNo))
        setCurrent(index);
}

void DefinitionList::Activate()
{
    Refresh();
    if (rowOpened_ != 0)
        selectRecord(rowOpened_);
    rowOpened_ = 0;
}

CalloutPlace DefinitionList::place() const
{
    return place_ ? place_() : CalloutPlace{};
}

void DefinitionList::error(const QString &text) const
{
    const CalloutPlace p = place();
    messenger_.ErrorBox(p.control, text, p.dx, p.dy);
}

bool DefinitionList::confirm(const QString &text) const
{
    const CalloutPlace p = place();
    return messenger_.ConfirmBox(p.control, text, p.dx, p.dy);
}

void DefinitionList::failed(const QString &what, const std::exception &e) const
{
    const auto *x = dynamic_cast<const xbase::Error *>(&e);
    QString reason;
    if (x && x->code == xbase::ErrorCode::LockConflict)
        reason = QStringLiteral("таблица или запись занята другим пользователем, повторите позже");
    else if (x && isPermissionError(*x))
        reason = QStringLiteral("нет права записи в таблицу отчетов MASSOT");
    else
        reason = QString::fromStdString(e.what());
    error(what + QStringLiteral(": ") + reason + QStringLiteral(". Ничего не изменено."));
}

// ---- commands ----

DefinitionList::EnterOutcome DefinitionList::Enter()
{
    const ListRow *row = currentRow();
    if (!row)
        return EnterOutcome::Nothing;
    groupForNew_ = IsGroupRow(*row) ? row->NO_OT : 0;
    if (IsBackRow(*row)) {
        if (group_ == 0)
            return EnterOutcome::Nothing;
        group_ = 0;
        groupName_.clear();
        readRows();
        if (!selectRecord(rowBeforeGroup_))
            setCurrent(0);
        return EnterOutcome::LeftGroup;
    }
    if (IsGroupRow(*row)) {
        rowBeforeGroup_ = row->recNo;
        group_ = row->NO_OT;
        groupName_ = row->NAMEOT;
        readRows();
        setCurrent(0);
        return EnterOutcome::EnteredGroup;
    }
    return EnterOutcome::OpenRow;
}

DefinitionList::OpenOutcome DefinitionList::OpenCurrent()
{
    const ListRow *row = currentRow();
    if (!row || IsBackRow(*row))
        return OpenOutcome::Nothing;
    if (IsGroupRow(*row))
        return OpenOutcome::EditGroup;
    if (IsSeparatorRow(*row) || !DefinitionEditorAvailable())
        return OpenOutcome::Nothing;
    rowOpened_ = row->recNo;
    return OpenOutcome::Editor;
}

int DefinitionList::countRows(const QString &condition)
{
    return int(rowsWhere(*table_.get(), "ot1", condition).size());
}

bool DefinitionList::Delete()
{
    const ListRow *current = currentRow();
    if (!current || IsBackRow(*current) || !table_.isOpen())
        return false;
    const ListRow row = *current;
    int members = 0;
    if (IsGroupRow(row)) {
        try {
            members = countRows(MemberFilter(words_.reports(), row.NO_OT));
        } catch (const std::exception &e) {
            failed(QStringLiteral("Не удалось проверить группу «") + row.NAMEOT +
                       QStringLiteral("»"),
                   e);
            return false;
        }
    }
    ReportDefinition def;
    def.ID_OT = row.ID_OT;
    def.ID_SYSTEM = row.ID_SYSTEM;
    if (const QString refusal = DeletionRefusal(def, members > 0); !refusal.isEmpty()) {
        error(refusal);
        return false;
    }
    QString text;
    if (IsGroupRow(row))
        text = QStringLiteral("Группа ") + words_.pluralWord() + QStringLiteral(" \"") +
               row.NAMEOT + QStringLiteral("\" будет удалена!");
    else if (IsSeparatorRow(row))
        text = QStringLiteral("Разделительная линия будет удалена!");
    else
        text =
            words_.word() + QStringLiteral(" \"") + row.NAMEOT + QStringLiteral("\" будет удален!");
    if (!confirm(text + QStringLiteral("\nПодтвердите удаление !")))
        return false;
    try {
        xbase::Table &t = *table_.get();
        t.goTo(uint32_t(row.recNo));
        t.remove();
    } catch (const std::exception &e) {
        failed(QStringLiteral("Не удалось удалить ") + rowName(row, words_), e);
        return false;
    }
    Refresh();
    return true;
}

bool DefinitionList::move(int step)
{
    const int target = current_ + step;
    if (current_ < 0 || target < 0 || target >= int(rows_.size()))
        return false;
    const ListRow moved = rows_[size_t(current_)];
    const ListRow neighbour = rows_[size_t(target)];
    // The back row stays where it is, first in its group.
    if (IsBackRow(moved) || IsBackRow(neighbour) || !exchangeNpp(moved, neighbour))
        return false;
    Refresh();
    selectRecord(moved.recNo);
    return true;
}

bool DefinitionList::exchangeNpp(const ListRow &moved, const ListRow &neighbour)
{
    xbase::Table &t = *table_.get();
    const auto a = uint32_t(moved.recNo);
    const auto b = uint32_t(neighbour.recNo);
    bool lockedA = false;
    bool lockedB = false;
    try {
        lockedA = t.lockRecord(a);
        lockedB = lockedA && t.lockRecord(b);
    } catch (const std::exception &e) {
        if (lockedA)
            t.unlockRecord(a);
        failed(QStringLiteral("Не удалось переместить ") + rowName(moved, words_), e);
        return false;
    }
    if (!lockedB) {
        if (lockedA)
            t.unlockRecord(a);
        error(QStringLiteral("Запись занята другим пользователем"));
        return false;
    }
    const int npp = fieldOf(t, "NPP");
    auto setNpp = [&](uint32_t recNo, qint64 value) {
        t.goTo(recNo);
        t.edit();
        t.setNumber(npp, double(value));
        t.post();
    };
    bool done = false;
    try {
        // Both rows read under their locks: what another station posted before counts.
        t.goTo(a);
        const qint64 nppA = intOf(t, "NPP");
        t.goTo(b);
        const qint64 nppB = intOf(t, "NPP");
        setNpp(b, nppA);
        try {
            setNpp(a, nppB);
        } catch (...) {
            if (t.state() != xbase::Table::State::Browse)
                t.cancel();
            setNpp(b, nppB); // both or neither
            throw;
        }
        done = true;
    } catch (const std::exception &e) {
        if (t.state() != xbase::Table::State::Browse)
            t.cancel();
        failed(QStringLiteral("Не удалось переместить ") + rowName(moved, words_), e);
    }
    t.unlockRecord(a);
    t.unlockRecord(b);
    return done;
}

// ---- new rows ----

qint64 DefinitionList::nextNumber()
{
    xbase::Table &t = *table_.get();
    const std::vector<uint32_t> rows =
        rowsWhere(t, "ot2", QStringLiteral("ID=\"") + words_.family() + QLatin1Char('"'), true);
    if (rows.empty())
        return 1;
    t.goTo(rows.front());
    return intOf(t, "NO_OT") + 1;
}

qint64 DefinitionList::defaultNpp() const
{
    for (auto it = rows_.rbegin(); it != rows_.rend(); ++it)
        if (it->recNo != 0)
            return it->NPP + 1;
    return 0;
}

int DefinitionList::appendRow(int copyOf, const std::function<void(xbase::Table &)> &fill,
                              const QString &failure)
{
    if (!table_.isOpen())
        return 0;
    xbase::Table &t = *table_.get();
    int recNo = 0;
    qint64 number = 0;
    try {
        // The number and the row that carries it under one header lock: a station that
        // appends meanwhile waits, and takes the next number.
        t.withHeaderLock([&] {
            number = nextNumber();
            if (number > kLargestDefinitionNumber)
                return;
            xbase::RecordImage source;
            if (copyOf != 0) {
                t.goTo(uint32_t(copyOf));
                source = t.recordImage();
            }
            recNo = int(t.append());
            if (copyOf != 0)
                t.putRecordImage(source); // every memo as a block of the new row's own
            t.setNumber(fieldOf(t, "NO_OT"), double(number));
            fill(t);
            t.post();
        });
    } catch (const std::exception &e) {
        if (t.state() != xbase::Table::State::Browse)
            t.cancel();
        failed(failure, e);
        return 0;
    }
    if (number > kLargestDefinitionNumber) {
        error(failure + QStringLiteral(": номер %1 больше %2, свободных номеров нет.")
                            .arg(number)
                            .arg(kLargestDefinitionNumber));
        return 0;
    }
    Refresh();
    selectRecord(recNo);
    return recNo;
}

bool DefinitionList::Copy()
{
    const ListRow *current = currentRow();
    if (!current || !MayBeCopied(*current))
        return false;
    const ListRow row = *current;
    const QString what =
        row.ID == kFamilyReport ? QStringLiteral("отчета") : QStringLiteral("алгоритма");
    if (!confirm(QStringLiteral("Хотите сделать копию ") + what + QStringLiteral(" \"") +
                 row.NAMEOT + QStringLiteral("\" ?")))
        return false;
    // The copy gets no system identifier: two rows with one would leave the program to pick
    // whichever comes first, and neither could be deleted.
    const int recNo = appendRow(
        row.recNo, [](xbase::Table &t) { t.setText(fieldOf(t, "ID_SYSTEM"), {}); },
        QStringLiteral("Не удалось скопировать ") + rowName(row, words_));
    return recNo != 0;
}

int DefinitionList::AppendRow(const NewRowRequest &request)
{
    const QString family = words_.family();
    auto fill = [&](xbase::Table &t) {
        t.setText(fieldOf(t, "ID"), family.toStdString());
        t.setNumber(fieldOf(t, "NPP"), double(request.NPP));
        t.setNumber(fieldOf(t, "ID_GR"), double(request.group));
        t.setText(fieldOf(t, "ID_OT"), request.kind.toStdString());
        t.setText(fieldOf(t, "NAMEOT"), request.name.toStdString());
        t.setLogical(fieldOf(t, "MAIN_MENU"), true);
        t.setNumber(fieldOf(t, "BORDERW"), 1);
        if (request.copyOf != 0)
            t.setText(fieldOf(t, "ID_SYSTEM"), {});
        else
            t.setText(fieldOf(t, "REC"), DefaultColumnText(request.kind).toStdString());
    };
    return appendRow(request.copyOf, fill,
                     QStringLiteral("Не удалось добавить «") + request.name +
                         QStringLiteral("» в список ") + words_.pluralWord());
}

bool DefinitionList::WriteGroup(int recNo, qint64 npp, const QString &name, bool mainMenu)
{
    if (!table_.isOpen())
        return false;
    xbase::Table &t = *table_.get();
    try {
        t.goTo(uint32_t(recNo));
        t.edit();
        t.setNumber(fieldOf(t, "NPP"), double(npp));
        t.setText(fieldOf(t, "NAMEOT"), name.toStdString());
        t.setLogical(fieldOf(t, "MAIN_MENU"), mainMenu);
        t.post();
    } catch (const std::exception &e) {
        if (t.state() != xbase::Table::State::Browse)
            t.cancel();
        failed(QStringLiteral("Не удалось сохранить группу «") + name + QStringLiteral("»"), e);
        return false;
    }
    if (recNo == rowBeforeGroup_ && group_ != 0)
        groupName_ = name;
    Refresh();
    return true;
}

} // namespace reports
