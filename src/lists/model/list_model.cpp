#include "lists/model/list_model.h"

#include "lists/model/employee_refusal.h"

#include "lists/model/list_icons.h"

#include "data/color_rules.h"
#include "data/forms_store.h"
#include "data/list_layout.h"
#include "data/user_info.h"

#include "common/numbers.h"
#include "common/text_routines.h"
#include "xbase/table.h"

#include <QBrush>

namespace lists {

namespace {

// Rows kept decoded: a few screens of a list scrolled back and forth.
constexpr size_t kCachedRows = 4096;

int numericField(const xbase::Table &t, const char *name, int width = 0)
{
    const int i = t.fieldIndex(name);
    if (i < 0)
        return -1;
    const xbase::FieldInfo &f = t.fields()[size_t(i)];
    if (f.type != 'N' || (width > 0 && f.length != width))
        return -1;
    return i;
}

} // namespace

ListModel::ListModel(data::TDMform &dm, const data::UserInfo &user, QObject *parent)
    : QAbstractTableModel(parent), dm_(dm), user_(user), employees_(dm), cache_(kCachedRows)
{
    painter_ = std::make_unique<gui::ColorRulePainter>();
}

ListModel::~ListModel()
{
    close();
}

void ListModel::close()
{
    forgetReads();
    rows_.reset();
    names_.reset();
    lookup_.reset();
    columns_ = {};
    painter_ = std::make_unique<gui::ColorRulePainter>();
    dm_.CloseTable(table_);
    openResult_ = {};
    isFolderField_ = codeField_ = pvpField_ = sumField_ = -1;
    currentGroup_ = 0;
}

bool ListModel::open(const ListRequest &request)
{
    beginResetModel();
    close();
    request_ = request;
    ListSourceResult described = DescribeList(dm_, request);
    if (!described.source) {
        dm_.messenger().ErrorBox(nullptr, described.error);
        endResetModel();
        return false;
    }
    source_ = *described.source;

    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = source_.table;
    r.tag = source_.tag;
    openResult_ = dm_.OpenApDBF(table_, r);
    if (!openResult_.ok()) { // the opener has said why
        endResetModel();
        return false;
    }
    xbase::Table &t = *table_.get();
    isFolderField_ = numericField(t, "IS_FOLDER", 1);
    codeField_ = numericField(t, source_.codeField.toLatin1().constData());
    pvpField_ = source_.listKind == QLatin1String("VOP") ? t.fieldIndex("PVP") : -1;
    sumField_ = source_.statement ? t.fieldIndex("SM") : -1;
    lookup_ = std::make_unique<data::TableDisplayLookup>(dm_);
    names_ = std::make_unique<CachedDisplayLookup>(*lookup_);

    rows_ = std::make_unique<RowSet>(t);
    const bool ordered = openResult_.tagFound && t.hasIndex() && !source_.tag.isEmpty();
    rows_->setOrder(ordered ? source_.tag : QString());
    rows_->setScope(source_.scopeLow(), source_.scopeHigh());
    if (source_.statement)
        rows_->setSumField(QStringLiteral("SM"));
    // The model's cursor stays in record order: a record read by number needs no key.
    t.setOrder({});

    loadLook();
    collectRows();
    if (source_.opensOnLastRow)
        rows_->setCurrentRow(rows_->count() - 1);
    else if (!request.key.trimmed().isEmpty())
        placeByKey(request.key.trimmed());
    endResetModel();
    announceCurrent();
    emit totalsChanged();
    return true;
}

bool ListModel::reopen()
{
    if (!isOpen())
        return false;
    beginResetModel();
    forgetReads();
    loadLook();
    collectRows();
    endResetModel();
    announceCurrent();
    emit totalsChanged();
    return true;
}

// The layout's columns and the colour rules of the list, read from FORMS for the operator (his
// own copy of the layout is made on the way). Both stand in the one row the operator's look
// comes from, so FORMS is read once.
bool ListModel::loadLook()
{
    const xbase::Table &t = *table_.get();
    data::FormsStore store(dm_, user_);
    const QString &kind = source_.listKind;
    const QString &subKind = source_.layoutSubKind;
    const data::FormsRow layoutRow = store.listLayout(kind, subKind);
    layout_ =
        data::ReadListLayout(layoutRow.list, t.fields(), kind, data::ListLayoutKey(kind, subKind));
    columns_ = BuildColumns(layout_, t, kind, source_.codeColumn, source_.codeField);
    dm_.FieldBookMap = columns_.spravMap;

    const data::ColorRulesRead rules =
        data::ReadColorRules(layoutRow.colors, data::ColorRulesReader::List);
    painter_ = std::make_unique<gui::ColorRulePainter>(
        rules.rules, t, columns_.columnFields, source_.grouped ? source_.codeField : QString());

    for (const ColumnPlan &c : columns_.plans)
        if (c.display == CellDisplay::EmployeeName)
            employees_.open();
    return hasColumns();
}

// Collects the rows again; the change stamp is taken first, so a write during the walk shows at
// the next look.
void ListModel::collectRows()
{
    try {
        stamp_ = table_->changeStamp();
        rows_->rebuild();
    } catch (const std::exception &e) {
        stamp_ = {};
        dm_.messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
    }
}

void ListModel::rebuild()
{
    if (!isOpen())
        return;
    beginResetModel();
    forgetReads();
    collectRows();
    endResetModel();
    announceCurrent();
    emit totalsChanged();
}

void ListModel::forgetReads()
{
    cache_.clear();
    deletedSeen_.clear();
    if (names_)
        names_->clear();
    employees_.clear();
}

// The row a key names when the list opens: the payment type, or the employee in flat view (in
// group view the window walks the groups to him).
void ListModel::placeByKey(const QString &key)
{
    uint32_t recNo = 0;
    const qint64 number = common::TextToInt(key);
    if (source_.listKind == QLatin1String("VOP"))
        recNo =
            findRecNo(QStringLiteral("SVOP_1"), common::PadLeft(QString::number(number), 3), true);
    else if (source_.grouped && rows_->order() == QLatin1String("SR_1"))
        recNo =
            findRecNo(QStringLiteral("SR_1"), common::PadLeft(QString::number(number), 6), true);
    if (recNo != 0)
        rows_->setCurrentRecNo(recNo);
}

void ListModel::announceCurrent()
{
    emit currentRowChanged(currentRow());
}

// ---- order, scope, filter ----

bool ListModel::setOrder(const QString &tag)
{
    if (!isOpen())
        return false;
    const bool known = table_->hasIndex() && !tag.isEmpty() && [&] {
        for (const std::string &n : table_->tagNames())
            if (QString::fromStdString(n).compare(tag, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }();
    rows_->setOrder(known ? tag : QString());
    rebuild();
    return known;
}

void ListModel::setScope(std::optional<QString> low, std::optional<QString> high)
{
    if (!isOpen())
        return;
    rows_->setScope(std::move(low), std::move(high));
    rebuild();
}

QString ListModel::scopeKey() const
{
    if (!rows_ || !rows_->scopeLow() || rows_->scopeLow() != rows_->scopeHigh())
        return {};
    return *rows_->scopeLow();
}

void ListModel::setPeriod(const QString &from, const QString &to)
{
    source_.listFrom = from;
    source_.listTo = to;
    setScope(from, to);
}

QString ListModel::setFilter(const QString &condition)
{
    if (!isOpen())
        return {};
    const QString error = rows_->setFilter(condition);
    if (error.isEmpty())
        rebuild();
    return error;
}

void ListModel::clearFilter()
{
    setFilter(QString());
}

// ---- rows ----

void ListModel::setCurrentRow(int row)
{
    if (rows_)
        rows_->setCurrentRow(row);
}

int ListModel::goToRecNo(uint32_t recNo)
{
    const int row = rows_ ? rows_->setCurrentRecNo(recNo) : -1;
    if (row >= 0)
        announceCurrent();
    return row;
}

int ListModel::seek(const QString &key, bool soft)
{
    if (!isOpen() || rows_->order().isEmpty())
        return -1;
    xbase::Table &t = *table_.get();
    int row = -1;
    try {
        t.setOrder(rows_->order().toStdString());
        t.setScope(
            rows_->scopeLow() ? std::optional(rows_->scopeLow()->toStdString()) : std::nullopt,
            rows_->scopeHigh() ? std::optional(rows_->scopeHigh()->toStdString()) : std::nullopt);
        xbase::SeekOptions o;
        o.soft = soft;
        o.exact = false;
        o.showDeleted = false;
        // The rows are in key order: the first row at or after the record found.
        if (t.seek(key.toStdString(), o) || (soft && !t.eof())) {
            while (!t.eof() && !rows_->contains(t.recno()))
                t.skip();
            if (!t.eof())
                row = rows_->rowOf(t.recno());
        }
    } catch (const std::exception &e) {
        dm_.messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
    }
    try {
        t.clearScope();
        t.setOrder({});
    } catch (const std::exception &) {
    }
    if (row >= 0) {
        rows_->setCurrentRow(row);
        announceCurrent();
    }
    return row;
}

uint32_t ListModel::findRecNo(const QString &tag, const QString &key, bool exact)
{
    if (!isOpen())
        return 0;
    xbase::Table &t = *table_.get();
    uint32_t recNo = 0;
    try {
        if (t.setOrder(tag.toStdString())) {
            xbase::SeekOptions o;
            o.soft = false;
            o.exact = exact;
            o.showDeleted = false;
            if (t.seek(key.toStdString(), o))
                recNo = t.recno();
        }
        t.setOrder({});
    } catch (const std::exception &) {
        recNo = 0;
    }
    return recNo;
}

void ListModel::setCurrentGroup(int code)
{
    currentGroup_ = code;
    if (rowCount() > 0 && source_.codeColumn)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole, IconRole});
}

QString ListModel::recordText(uint32_t recNo, const QString &field) const
{
    if (!isOpen() || recNo == 0)
        return {};
    try {
        xbase::Table &t = *table_.get();
        const int i = t.fieldIndex(field.toStdString());
        if (i < 0)
            return {};
        t.goTo(recNo);
        return t.eof() ? QString() : QString::fromStdString(t.text(i));
    } catch (const std::exception &) {
        return {};
    }
}

std::vector<gui::PickedField> ListModel::recordFields(uint32_t recNo) const
{
    std::vector<gui::PickedField> out;
    if (!isOpen() || recNo == 0)
        return out;
    try {
        xbase::Table &t = *table_.get();
        t.goTo(recNo);
        if (t.eof())
            return out;
        const std::vector<xbase::FieldInfo> &fields = t.fields();
        for (size_t i = 0; i < fields.size(); ++i)
            out.push_back({QString::fromStdString(fields[i].name), QLatin1Char(fields[i].type),
                           QString::fromStdString(t.text(int(i)))});
    } catch (const std::exception &) {
        out.clear();
    }
    return out;
}

ListModel::Refreshed ListModel::refresh()
{
    if (!isOpen())
        return Refreshed::Repainted;
    if (source_.listKind != QLatin1String("ARC")) {
        // What the statement-line window leaves is not added: the sum and the count are taken
        // again from the table whenever anything was written.
        dm_.LineSumDelta = 0;
        dm_.LineCountDelta = 0;
    }
    xbase::ChangeStamp now;
    try {
        now = table_->changeStamp();
    } catch (const std::exception &) {
        rebuild();
        return Refreshed::Rebuilt;
    }
    if (!xbase::unchangedSince(stamp_, now)) {
        rebuild();
        return Refreshed::Rebuilt;
    }
    forgetReads();
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    return Refreshed::Repainted;
}

// ---- cells ----

int ListModel::columnWidth(int column) const
{
    return column >= 0 && size_t(column) < columns_.plans.size()
               ? columns_.plans[size_t(column)].width
               : 0;
}

ListModel::DecodedRow ListModel::decode(uint32_t recNo) const
{
    DecodedRow d;
    d.texts.resize(columns_.plans.size());
    try {
        xbase::Table &t = *table_.get();
        t.goTo(recNo);
        if (t.eof())
            return d;
        if (t.isDeleted()) { // deleted since the rows were collected: it leaves the list
            deletedSeen_.emplace_back(recNo, sumField_ >= 0 ? t.number(sumField_) : 0.0);
            if (!dropQueued_) {
                dropQueued_ = true;
                QMetaObject::invokeMethod(const_cast<ListModel *>(this),
                                          &ListModel::dropDeletedRows, Qt::QueuedConnection);
            }
            return d;
        }
        d.group = isFolderField_ >= 0 && t.number(isFolderField_) == 1;
        d.groupCode = codeField_ >= 0 ? qint64(t.number(codeField_)) : 0;
        d.accrual = pvpField_ >= 0 && t.logical(pvpField_);
        d.amount = sumField_ >= 0 ? t.number(sumField_) : 0.0;
        const CellContext context{*names_, employees_, columns_.spravMap};
        for (size_t c = 0; c < columns_.plans.size(); ++c) {
            try {
                d.texts[c] = CellText(columns_.plans[c], t, context, d.group, source_.nameField);
            } catch (const std::exception &) {
                // a damaged memo or value shows an empty cell
            }
        }
        d.rules = painter_->evaluate(t);
        d.readable = true;
    } catch (const std::exception &) {
        // a record that cannot be read shows empty cells; painting goes on
        d = DecodedRow{};
        d.texts.resize(columns_.plans.size());
    }
    return d;
}

const ListModel::DecodedRow &ListModel::decoded(int row) const
{
    const uint32_t recNo = rows_->recNoAt(row);
    if (DecodedRow *kept = cache_.find(recNo))
        return *kept;
    return cache_.insert(recNo, decode(recNo));
}

int ListModel::iconOf(const DecodedRow &row) const
{
    if (!row.readable)
        return -1;
    if (source_.listKind == QLatin1String("VOP"))
        return row.accrual ? kAccrualIcon : kDeductionIcon;
    if (source_.grouped && row.group)
        return row.groupCode == currentGroup_ ? kOpenGroupIcon : kGroupIcon;
    return -1;
}

void ListModel::dropDeletedRows()
{
    dropQueued_ = false;
    const auto seen = std::exchange(deletedSeen_, {});
    const int before = currentRow();
    for (const auto &[recNo, amount] : seen) {
        const int row = rows_ ? rows_->rowOf(recNo) : -1;
        if (row < 0)
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        rows_->drop(recNo, amount);
        endRemoveRows();
    }
    if (seen.empty())
        return;
    emit totalsChanged();
    if (currentRow() != before)
        announceCurrent();
}

int ListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : RowCount();
}

int ListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.plans.size());
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= RowCount() || index.column() >= columnCount())
        return {};
    const ColumnPlan &column = columns_.plans[size_t(index.column())];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(column.alignment);
    if (role == RecNoRole)
        return rows_->recNoAt(index.row());
    const DecodedRow &row = decoded(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.texts[size_t(index.column())];
    case Qt::EditRole:
        return recordText(rows_->recNoAt(index.row()), column.field).trimmed();
    case Qt::DecorationRole:
        return column.display == CellDisplay::Code ? QVariant(ListIcon(iconOf(row))) : QVariant();
    case IconRole:
        return column.display == CellDisplay::Code ? iconOf(row) : -1;
    case GroupRowRole:
        return row.group;
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole:
        return painter_->cellRole(row.rules, column.field, role);
    case HighlightedFontRole:
        return painter_->cellLook(row.rules, column.field, true).font;
    case HighlightedForegroundRole:
        return QBrush(painter_->cellLook(row.rules, column.field, true).foreground);
    case HighlightedBackgroundRole:
        return QBrush(painter_->cellLook(row.rules, column.field, true).background);
    default:
        return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return columns_.plans[size_t(section)].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags ListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags plain = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!editable_ || index.column() >= columnCount() ||
        columns_.plans[size_t(index.column())].readOnly || decoded(index.row()).group)
        return plain;
    return plain | Qt::ItemIsEditable;
}

bool ListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const ColumnPlan &column = columns_.plans[size_t(index.column())];
    const uint32_t recNo = rows_->recNoAt(index.row());
    xbase::Table &t = *table_.get();
    const int noRas = t.fieldIndex("NO_RAS");
    try {
        t.goTo(recNo);
        t.edit(); // locks the record and reads it again
        t.setText(column.fieldIndex, value.toString().trimmed().toStdString());
        // Changed timesheet data is calculated again only for an employee so marked: the mark
        // goes with the value, in the same write.
        if (noRas >= 0)
            t.setLogical(noRas, false);
        t.post();
    } catch (const std::exception &e) {
        try {
            if (t.state() != xbase::Table::State::Browse)
                t.cancel();
        } catch (const std::exception &) {
        }
        dm_.messenger().ErrorBox(nullptr, refusal(recNo, QString::fromStdString(e.what())));
        return false;
    }
    cache_.clear();
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount() - 1));
    return true;
}

// A refused cell of an employee's row names the employee.
QString ListModel::refusal(uint32_t recNo, const QString &reason) const
{
    if (table_.get()->fieldIndex("TN") < 0)
        return reason;
    const auto text = [&](const char *f) { return recordText(recNo, QLatin1String(f)).trimmed(); };
    return EmployeeRefusal(
        text("TN"), text("FAM") + QLatin1Char(' ') + text("IMIA") + QLatin1Char(' ') + text("OTCH"),
        reason);
}

} // namespace lists
