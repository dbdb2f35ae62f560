#include "payroll/entries/entries_model.h"

#include "data/data_module.h"
#include "data/display_texts.h"
#include "data/forms_store.h"
#include "payroll/closing/closing_tables.h"
#include "payroll/entries/grid_rows.h"

#include <QBrush>
#include <QFont>

namespace payroll {

namespace {

bool flag(const xbase::Table &t, const char *name)
{
    const int i = t.fieldIndex(name);
    return i >= 0 && t.logical(i);
}

QString text(const xbase::Table &t, const char *name)
{
    const int i = t.fieldIndex(name);
    return i < 0 ? QString() : QString::fromStdString(t.text(i)).trimmed();
}

EntryColumn columnOf(const xbase::Table &s)
{
    EntryColumn c;
    c.field = text(s, "FIELD_NAME").toUpper();
    c.title = text(s, "SHORT_MSG");
    if (c.title.isEmpty())
        c.title = text(s, "FIELD_MSG");
    const int spi = s.fieldIndex("TITLE_SPI");
    c.titleSpi = spi < 0 ? 0 : std::max(0, int(s.number(spi)));
    c.pixels = flag(s, "LEN_PIX");
    if (c.field == QLatin1String("NP")) {
        c.display = EntryColumn::Display::VopName;
        // The column shows the row's payment type, not the statement its NP numbers.
        c.title = QStringLiteral("Наименование вида оплаты");
    } else if (c.field == QLatin1String("VOP"))
        c.display = EntryColumn::Display::Vop;
    else if (text(s, "FIELD_TYPE").toUpper() == QLatin1String("L"))
        c.display = EntryColumn::Display::Flag;
    c.alignRight = c.display == EntryColumn::Display::Vop ||
                   text(s, "FIELD_TYPE").toUpper() == QLatin1String("N");
    c.readOnly = c.field == QLatin1String("TN") || c.field == QLatin1String("FIO");
    return c;
}

} // namespace

std::vector<EntryColumn> ReadEntryColumns(data::TDMform &dm)
{
    std::vector<EntryColumn> columns;
    try {
        OwnCursor struc(dm, QStringLiteral("FormZarVxStruc"));
        xbase::Table &s = struc.open(QStringLiteral("STRUC"), QStringLiteral("SRC_1"));
        xbase::SeekOptions soft;
        soft.soft = true;
        for (s.seek("ZAR", soft); !s.eof() && text(s, "FILE_COD") == QLatin1String("ZAR"); s.skip())
            if (flag(s, "SHOW_TITLE") && flag(s, "SHOW_TN"))
                columns.push_back(columnOf(s));
    } catch (const std::exception &e) {
        dm.messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
        columns.clear();
    }
    return columns;
}

std::vector<data::ColorRule> ReadEntryColorRules(data::TDMform &dm, const data::UserInfo &user)
{
    data::FormsStore store(dm, user);
    const data::ColorRulesRead read = data::ReadColorRules(
        store.operatorRow(QStringLiteral("ZAR")).colors, data::ColorRulesReader::Strict);
    if (!read.ok())
        dm.messenger().ErrorBox(nullptr, read.error);
    return read.rules;
}

EntriesModel::EntriesModel(data::TDMform &dm, GridRows &entries, std::vector<EntryColumn> columns,
                           QObject *parent)
    : QAbstractTableModel(parent), dm_(dm), entries_(entries), columns_(std::move(columns)),
      lookup_(std::make_unique<data::TableDisplayLookup>(dm)),
      painter_(std::make_unique<gui::ColorRulePainter>())
{
}

EntriesModel::~EntriesModel() = default;

void EntriesModel::setColorRules(const std::vector<data::ColorRule> &rules)
{
    std::vector<QString> fields;
    for (const EntryColumn &c : columns_)
        fields.push_back(c.field);
    beginResetModel();
    if (entries_.table())
        painter_ =
            std::make_unique<gui::ColorRulePainter>(rules, *entries_.table(), fields, QString());
    cache_.clear();
    endResetModel();
}

void EntriesModel::refresh()
{
    beginResetModel();
    cache_.clear();
    endResetModel();
}

int EntriesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : entries_.rowCount();
}

int EntriesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QString EntriesModel::cellText(const EntryColumn &column) const
{
    const xbase::Table &t = *entries_.table();
    const int i = t.fieldIndex(column.field.toStdString());
    if (i < 0)
        return {};
    switch (column.display) {
    case EntryColumn::Display::VopName: {
        const int vop = int(t.number(t.fieldIndex("VOP")));
        if (vop == 0)
            return {};
        if (const std::optional<data::VopEntry> v = lookup_->vop(vop))
            return v->name;
        return QStringLiteral("ВОП=%1, нет в справочнике").arg(vop);
    }
    case EntryColumn::Display::KnownVopName: {
        const int vop = int(t.number(t.fieldIndex("VOP")));
        const std::optional<data::VopEntry> v = vop == 0 ? std::nullopt : lookup_->vop(vop);
        return v ? v->name : QString();
    }
    case EntryColumn::Display::Month:
        return data::TableGetDateStr(QString::fromStdString(t.text(i)));
    case EntryColumn::Display::BookName: {
        const std::optional<QString> name =
            t.fields()[size_t(i)].type == 'C'
                ? lookup_->bookNameByCode(column.book, QString::fromStdString(t.text(i)).trimmed())
                : lookup_->bookName(column.book, qint64(t.number(i)));
        return name.value_or(QString());
    }
    case EntryColumn::Display::Vop:
        return t.isEmpty(i) ? QString() : data::TableGetVop(qint64(t.number(i)), *lookup_);
    case EntryColumn::Display::Flag:
        return data::TableGetText(t.logical(i));
    case EntryColumn::Display::Plain:
        if (t.fields()[size_t(i)].type == 'D' && t.date(i) == 0)
            return {};
        // A row without days or hours (a tax, a deduction) shows none rather than 0 and 0.00.
        if ((column.field == QLatin1String("DEN") || column.field == QLatin1String("CHAS")) &&
            t.number(i) == 0)
            return {};
        return QString::fromStdString(t.text(i)).trimmed();
    }
    return {};
}

const EntriesModel::Decoded &EntriesModel::decoded(int row) const
{
    const uint32_t recNo = entries_.recNoAt(row);
    const auto found = cache_.find(recNo);
    if (found != cache_.end())
        return found->second;
    Decoded d;
    d.texts.resize(columns_.size());
    try {
        xbase::Table &t = *entries_.table();
        t.goTo(recNo);
        if (!t.eof()) {
            for (size_t c = 0; c < columns_.size(); ++c)
                d.texts[c] = cellText(columns_[c]);
            d.rules = painter_->evaluate(t);
        }
    } catch (const std::exception &) {
        // a record that cannot be read shows empty cells
    }
    return cache_[recNo] = std::move(d);
}

QVariant EntriesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount() ||
        !entries_.table())
        return {};
    const EntryColumn &column = columns_[size_t(index.column())];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(
            Qt::Alignment((column.alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    const Decoded &row = decoded(index.row());
    if (role == Qt::DisplayRole)
        return row.texts[size_t(index.column())];
    return painter_->cellRole(row.rules, column.field, role);
}

QVariant EntriesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return columns_[size_t(section)].title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

} // namespace payroll
