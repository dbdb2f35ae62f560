#include "data/forms_store.h"

#include "data/data_module.h"
#include "data/stored_values.h"
#include "data/table_fields.h"
#include "data/user_info.h"

#include "common/numbers.h"
#include "common/paths.h"

#include <QFileInfo>

#include <cerrno>

namespace data {

using namespace detail;

namespace {

const char *memoField(FormsMemo memo)
{
    switch (memo) {
    case FormsMemo::List:
        return "LIST";
    case FormsMemo::Form:
        return "FORM";
    case FormsMemo::Colors:
        return "COLORS";
    case FormsMemo::Parms:
        return "PARMS";
    }
    return "LIST";
}

constexpr FormsMemo kCopiedMemos[] = {FormsMemo::List, FormsMemo::Form, FormsMemo::Colors,
                                      FormsMemo::Parms};

// FORMS on a cursor of the operation's own. A file this workstation may not write is opened
// read-only, so that it can still be read; a write to it then fails with a permission error.
OpenRequest formsRequest(const TDMform &dm)
{
    OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QStringLiteral("FORMS");
    const common::ResolvedPath path =
        common::ResolveStoredPath(dm.GetCurrentFolder(), QStringLiteral("DBF/FORMS.dbf"));
    r.readOnly = path.ok && !QFileInfo(path.path).isWritable();
    return r;
}

bool isPermissionError(const xbase::Error &e)
{
    return e.code == xbase::ErrorCode::AccessDenied || e.code == xbase::ErrorCode::ReadOnly ||
           e.sysErrno == EACCES || e.sysErrno == EPERM || e.sysErrno == EROFS;
}

QString writeFailure(const std::exception &e)
{
    const auto *engine = dynamic_cast<const xbase::Error *>(&e);
    return QStringLiteral("Не могу записать в FORMS!!!\n") +
           (engine && isPermissionError(*engine)
                ? QStringLiteral("Вероятно, у Вас нет права доступа на запись к этому файлу.")
                : errorText(e));
}

// Whether the current row is of exactly this kind and sub-kind.
bool isOfKind(const xbase::Table &t, const FormsKey &key)
{
    return trimmedTextOf(t, "ID") == key.kind.trimmed() &&
           trimmedTextOf(t, "ID1") == key.subKind.trimmed();
}

int operOf(const xbase::Table &t)
{
    return int(intOf(t, "OPER"));
}

// The record of exactly `key`, 0 when there is none.
uint32_t exactRow(xbase::Table &t, const FormsKey &key)
{
    for (t.goTop(); !t.eof(); t.skip())
        if (!t.isDeleted() && isOfKind(t, key) && operOf(t) == key.oper)
            return t.recno();
    return 0;
}

// The record of `key` with the operator's fallback: his row, the common one, another's.
uint32_t rowWithFallback(xbase::Table &t, const FormsKey &key)
{
    uint32_t common = 0, other = 0;
    for (t.goTop(); !t.eof(); t.skip()) {
        if (t.isDeleted() || !isOfKind(t, key))
            continue;
        const int oper = operOf(t);
        if (oper == key.oper)
            return t.recno();
        if (oper == 0 && common == 0)
            common = t.recno();
        else if (oper != 0 && other == 0)
            other = t.recno();
    }
    return common != 0 ? common : other;
}

FormsRow readRow(xbase::Table &t, uint32_t recNo)
{
    FormsRow row;
    if (recNo == 0)
        return row;
    t.goTo(recNo);
    row.recNo = recNo;
    row.oper = operOf(t);
    row.list = textOf(t, "LIST");
    row.form = textOf(t, "FORM");
    row.colors = textOf(t, "COLORS");
    row.parms = textOf(t, "PARMS");
    return row;
}

// A row's stored bytes, for a copy that keeps them exactly as they are.
struct StoredRow
{
    std::string id, id1;
    std::vector<std::pair<int, std::string>> memos;
};

StoredRow storedRow(xbase::Table &t, uint32_t recNo)
{
    t.goTo(recNo);
    StoredRow r{
        std::string(t.rawField(fieldOf(t, "ID"))), std::string(t.rawField(fieldOf(t, "ID1"))), {}};
    for (FormsMemo m : kCopiedMemos) {
        const int field = fieldOf(t, memoField(m));
        r.memos.emplace_back(field, t.memo(field));
    }
    return r;
}

// Sets a key field of a new row; a value cut to the field's width would never be found again,
// so it is refused. The table's code page has one byte per character.
void setKeyText(xbase::Table &t, const char *name, const QString &value)
{
    const int field = fieldOf(t, name);
    const int width = t.fields()[size_t(field)].length;
    if (value.size() > width)
        throw xbase::Error(xbase::ErrorCode::BadValue,
                           QStringLiteral("«%1» длиннее поля %2 (%3 знаков)")
                               .arg(value, QLatin1String(name))
                               .arg(width)
                               .toStdString(),
                           t.path());
    t.setText(field, value.toStdString());
}

void cancelEdit(xbase::Table &t)
{
    if (t.state() != xbase::Table::State::Browse)
        t.cancel();
}

} // namespace

const QString &FormsRow::memo(FormsMemo m) const
{
    switch (m) {
    case FormsMemo::List:
        return list;
    case FormsMemo::Form:
        return form;
    case FormsMemo::Colors:
        return colors;
    case FormsMemo::Parms:
        return parms;
    }
    return list;
}

FormsStore::FormsStore(TDMform &dm, const UserInfo &user) : dm_(dm), user_(user) {}

int FormsStore::RecordFormOperator(const UserInfo &user)
{
    switch (user.VUF) {
    case 1:
        return user.UserId;
    case 2:
        return detail::ClampToInt(common::TextToInt(user.IDFORMS));
    default:
        return 0;
    }
}

FormsRow FormsStore::find(const FormsKey &key)
{
    ScratchTable t(dm_, formsRequest(dm_));
    if (!t.isOpen())
        return {};
    try {
        return readRow(*t, rowWithFallback(*t, key));
    } catch (const std::exception &e) {
        reportError(dm_, e);
        return {};
    }
}

FormsRow FormsStore::operatorRow(const QString &kind, const QString &subKind)
{
    return find({kind, subKind, user_.UserId});
}

FormsRow FormsStore::recordForm(const QString &kind, const QString &subKind)
{
    return find({kind, subKind, RecordFormOperator(user_)});
}

FormsRow FormsStore::listLayout(const QString &kind, const QString &subKind)
{
    const FormsKey key{kind, subKind, user_.UserId};
    ScratchTable t(dm_, formsRequest(dm_));
    if (!t.isOpen())
        return {};
    FormsRow found;
    try {
        found = readRow(*t, rowWithFallback(*t, key));
    } catch (const std::exception &e) {
        reportError(dm_, e);
        return {};
    }
    if (!found.found() || found.oper == key.oper || key.oper == 0)
        return found;

    uint32_t own = 0;
    try {
        t->withHeaderLock([&] {
            // Another workstation of the operator may have made the copy meanwhile.
            own = exactRow(*t, key);
            if (own != 0)
                return;
            const StoredRow source = storedRow(*t, found.recNo);
            own = t->append();
            t->setRaw(fieldOf(*t, "ID"), source.id);
            t->setRaw(fieldOf(*t, "ID1"), source.id1);
            t->setNumber(fieldOf(*t, "OPER"), key.oper);
            for (const auto &[field, bytes] : source.memos)
                t->setMemoBytes(field, bytes);
            t->post();
        });
        return readRow(*t, own);
    } catch (const std::exception &e) {
        cancelEdit(*t);
        found.problem = writeFailure(e);
        dm_.messenger().ErrorBox(nullptr, found.problem);
        return found;
    }
}

FormsWrite FormsStore::writeMemo(const FormsKey &key, FormsMemo memo, const QString &text)
{
    return writeMemos(key, {{memo, text}});
}

FormsWrite FormsStore::writeMemos(const FormsKey &key,
                                  const std::vector<std::pair<FormsMemo, QString>> &memos)
{
    ScratchTable t(dm_, formsRequest(dm_));
    if (!t.isOpen())
        return {false, t.openResult().message};
    try {
        t->withHeaderLock([&] {
            std::vector<int> fields;
            for (const auto &m : memos)
                fields.push_back(fieldOf(*t, memoField(m.first)));
            if (const uint32_t recNo = exactRow(*t, key)) {
                t->goTo(recNo);
                t->edit();
            } else {
                t->append();
                setKeyText(*t, "ID", key.kind.trimmed());
                setKeyText(*t, "ID1", key.subKind.trimmed());
                t->setNumber(fieldOf(*t, "OPER"), key.oper);
            }
            for (size_t i = 0; i < memos.size(); ++i)
                t->setText(fields[i], memos[i].second.toStdString());
            t->post();
        });
    } catch (const std::exception &e) {
        cancelEdit(*t);
        const QString message = writeFailure(e);
        dm_.messenger().ErrorBox(nullptr, message);
        return {false, message};
    }
    return {true, {}};
}

} // namespace data
