#include "lists/objects/admin_catalogue.h"

#include "data/data_module.h"
#include "lists/objects/row_fields.h"
#include "xbase/key_walk.h"
#include "xbase/table.h"

namespace lists {

using namespace rowfields;

namespace {

data::OpenRequest dbf(const char *name, const char *tag = "")
{
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QString::fromLatin1(name);
    r.tag = QString::fromLatin1(tag);
    return r;
}

} // namespace

bool TabLists(AdminTab tab, const QString &type)
{
    switch (tab) {
    case AdminTab::Books:
        return type == QLatin1String("SPR");
    case AdminTab::Enumerations:
        return type == QLatin1String("ENU");
    case AdminTab::Journals:
        return type == QLatin1String("JUR") || type == QLatin1String("ARC");
    case AdminTab::HrOrders:
        return type == QLatin1String("KADRS");
    }
    return false;
}

std::optional<EditorArguments> ArgumentsFor(AdminTab tab, QChar mode, const CatalogueRow &row,
                                            int oper)
{
    if (row.recNo == 0)
        return std::nullopt;
    const bool creating = mode == QLatin1Char('n');
    if (creating && tab != AdminTab::Enumerations)
        return std::nullopt;
    EditorArguments a;
    a.mode = creating ? QLatin1Char('n') : QLatin1Char('k');
    a.oper = oper;
    switch (tab) {
    case AdminTab::Books:
        a.kind = row.imrec;
        break;
    case AdminTab::Enumerations:
    case AdminTab::Journals:
        a.kind = row.imrec;
        a.recNo = int(row.recNo);
        break;
    case AdminTab::HrOrders:
        a.kind = row.type;
        a.subKind = row.imrec;
        break;
    }
    return a;
}

int FormOperator(int formChoice, int chosenOperator)
{
    return formChoice == 1 ? chosenOperator : 0;
}

CatalogueRows::CatalogueRows(data::TDMform &dm, AdminTab tab, QObject *parent)
    : QAbstractTableModel(parent), dm_(dm), tab_(tab)
{
}

CatalogueRows::~CatalogueRows()
{
    if (table_.isOpen())
        dm_.CloseTable(table_);
}

bool CatalogueRows::open()
{
    // Opened with its tag, so that an index without it is rebuilt on the way.
    if (!dm_.OpenApDBF(table_, dbf("SYSFILE", "sys1")).ok())
        return false;
    reload();
    return true;
}

void CatalogueRows::sortByName()
{
    sorted_ = true;
    reload();
}

void CatalogueRows::reload()
{
    beginResetModel();
    rows_.clear();
    try {
        xbase::Table &t = *table_.get();
        std::vector<uint32_t> order;
        if (sorted_) {
            xbase::KeyWalk walk;
            walk.tag = "sys1";
            order = t.walkKeys(walk);
        } else {
            for (uint32_t r = 1; r <= t.recCount(); ++r)
                order.push_back(r);
        }
        for (uint32_t recNo : order) {
            t.goTo(recNo);
            if (t.isDeleted())
                continue;
            CatalogueRow row{recNo, textOf(t, "IMREC"), textOf(t, "TYPE"), textOf(t, "NAME")};
            if (TabLists(tab_, row.type))
                rows_.push_back(row);
        }
    } catch (const std::exception &e) {
        dm_.messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
    }
    endResetModel();
}

CatalogueRow CatalogueRows::row(int index) const
{
    return index >= 0 && index < count() ? rows_[size_t(index)] : CatalogueRow{};
}

int CatalogueRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int CatalogueRows::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant CatalogueRows::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return row(index.row()).name;
}

QVariant CatalogueRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section == 0)
        return QStringLiteral("Название");
    return {};
}

std::vector<std::pair<int, QString>> ReadOperators(data::TDMform &dm)
{
    std::vector<std::pair<int, QString>> users;
    data::TableObject table(QStringLiteral("Users"));
    data::OpenRequest r = dbf("USERS");
    r.readOnly = true;
    if (!dm.OpenApDBF(table, r).ok())
        return users;
    try {
        xbase::Table &t = *table.get();
        for (uint32_t recNo = 1; recNo <= t.recCount(); ++recNo) {
            t.goTo(recNo);
            if (!t.isDeleted())
                users.emplace_back(int(t.number(t.fieldIndex("ID"))), textOf(t, "NAME"));
        }
    } catch (const std::exception &e) {
        users.clear();
        dm.messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
    }
    dm.CloseTable(table);
    return users;
}

} // namespace lists
