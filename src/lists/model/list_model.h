// The rows and cells of a list window: one kind's table in the order of a tag, within a scope
// and a filter, with the columns of its stored layout, each cell shown by its column's display
// and coloured by the stored colour rules.
//
// The model reads its table on a cursor of its own, opened through the data module's opener,
// and never touches another: the rows are a vector of record numbers collected in one walk of
// the index (RowSet), and a cell is answered from a cache of decoded rows, each read by record
// number. Painting moves no shared cursor and changes no engine-wide switch.
//
// What the list window calls:
//  - open(request) once, and reopen() after the view-settings dialog saved a layout or rules;
//    then hasColumns() (false: "Не описаны поля для вывода списком"), openResult() (the tag
//    missing or the index unreadable: the rows are in record order), source() (table, tag,
//    scope, statement, name and code fields), columnWidth(), painter() for the grid's base
//    font and background;
//  - setOrder(tag), setScope(low, high), setPeriod(from, to), setFilter(condition) (with
//    NameFragmentCondition for the payment types' name filter), clearFilter(): each rebuilds
//    the rows and keeps the current record where it can;
//  - setCurrentRow(row) when the grid's current row moves; goToRecNo(recNo) for a row handed
//    back (ReturnRecNo, NextRecNo); seek(key, soft) for the find panel; findRecNo(tag, key)
//    for a record on another tag (a row's group path); currentRow() and currentRecNo() after
//    every rebuild, also announced by currentRowChanged();
//  - refresh() at every activation: nothing written anywhere since the last look (the table's
//    change stamp) only repaints from fresh reads, otherwise the rows are collected again;
//  - RowCount() and RowSum() for the status panel (totalsChanged() when they change);
//    setCurrentGroup(code) so the shown group's row gets its own icon;
//  - data() roles: Display, TextAlignment, Decoration (the leading column's icons),
//    Background, Foreground and Font of the cell as not highlighted, and the roles below.
#pragma once

#include "lists/model/cell_display.h"
#include "lists/model/list_source.h"
#include "lists/model/name_cache.h"
#include "lists/model/row_cache.h"
#include "lists/model/row_set.h"

#include "data/data_module.h"
#include "gui/color_rule_painter.h"
#include "gui/picker_caller.h"
#include "xbase/change_stamp.h"

#include <QAbstractTableModel>

#include <memory>

namespace data {
struct UserInfo;
}

namespace lists {

class ListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role
    {
        RecNoRole = Qt::UserRole + 1, // the row's record number
        IconRole,                     // the leading column's icon number, -1 for none
        GroupRowRole,                 // true on a group row
        // The look of the cell in the current (highlighted) row: the rules' styles on the
        // grid's font, and the selection colours.
        HighlightedFontRole,
        HighlightedForegroundRole,
        HighlightedBackgroundRole,
    };

    // Both must outlive the model.
    ListModel(data::TDMform &dm, const data::UserInfo &user, QObject *parent = nullptr);
    ~ListModel() override;

    // ---- opening ----
    // Opens the list of the request: its table, tag and scope, the layout's columns, the colour
    // rules and the rows, standing on the first row (on the last for the order lists; on the
    // payment type or, in flat view, the employee a key names). False when the kind has no
    // table here or the table cannot be opened (the message was shown); the model is empty.
    bool open(const ListRequest &request);
    // Reads the layout and the colour rules again and collects the rows; the order, scope and
    // filter stay.
    bool reopen();
    bool isOpen() const { return table_.isOpen(); }
    const ListSource &source() const { return source_; }
    const data::OpenResult &openResult() const { return openResult_; }
    bool hasColumns() const { return !columns_.plans.empty(); }
    const std::vector<ColumnPlan> &columnPlans() const { return columns_.plans; }
    // The layout's columns as read (the view settings start from them).
    const std::vector<data::ListColumn> &layout() const { return layout_; }
    int columnWidth(int column) const; // pixels; 0 leaves the grid's own
    // The field of grid column n (counted from 1) at n - 1, as the colour rules number them.
    const std::vector<QString> &ColumnFields() const { return columns_.columnFields; }
    const QString &SpravMap() const { return columns_.spravMap; }
    const gui::ColorRulePainter &painter() const { return *painter_; }

    // ---- order, scope and filter ----
    // The tag the rows follow; false (record order) when the index lacks it.
    bool setOrder(const QString &tag);
    QString order() const { return rows_ ? rows_->order() : QString(); }
    void setScope(std::optional<QString> low, std::optional<QString> high);
    // The key the rows are scoped to when both ends are one key (a group, a statement); empty
    // when the rows are not scoped so.
    QString scopeKey() const;
    // ARC and VED: the month period, also kept in source().
    void setPeriod(const QString &from, const QString &to);
    // Empty when the filter is set; else the engine's message (the rows stay as they were).
    QString setFilter(const QString &condition);
    void clearFilter();
    QString filterText() const { return rows_ ? rows_->filterText() : QString(); }

    // ---- rows ----
    int RowCount() const { return rows_ ? rows_->count() : 0; }
    double RowSum() const { return rows_ ? rows_->sumAmounts() : 0.0; }
    uint32_t recNoAt(int row) const { return rows_ ? rows_->recNoAt(row) : 0; }
    int rowOf(uint32_t recNo) const { return rows_ ? rows_->rowOf(recNo) : -1; }
    int currentRow() const { return rows_ ? rows_->currentRow() : -1; }
    uint32_t currentRecNo() const { return rows_ ? rows_->currentRecNo() : 0; }
    void setCurrentRow(int row);
    // The row of the record, made current; -1 (nothing changes) when it is not among the rows.
    int goToRecNo(uint32_t recNo);
    // Seeks the key on the list's order (within its scope and filter): the row of the record
    // with the key, else with soft the next one; -1 when none (the current row stays).
    int seek(const QString &key, bool soft);
    // The record whose key on `tag` begins with `key` (exact: is `key`), 0 when none; the rows
    // do not change.
    uint32_t findRecNo(const QString &tag, const QString &key, bool exact = false);
    void setCurrentGroup(int code);
    // The text of a field of the record as the engine gives it (characters as stored, numbers
    // trimmed, dates dd.mm.yyyy), empty when the table has no such field or the record cannot
    // be read. The model's own cursor moves, no other.
    QString recordText(uint32_t recNo, const QString &field) const;
    // Every field of the record with its type and text (the persons' picker fills its caller).
    std::vector<gui::PickedField> recordFields(uint32_t recNo) const;

    enum class Refreshed
    {
        Repainted, // nothing was written: the rows stay, their cells are read again
        Rebuilt,   // the rows were collected again
    };
    Refreshed refresh();

    // ---- the editable grid (the timesheet) ----
    // Cells of columns the layout does not make read-only become editable (not TN, not the
    // code column, not on group rows).
    void setEditable(bool on) { editable_ = on; }
    bool editable() const { return editable_; }

    // ---- QAbstractTableModel ----
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Writes the cell's field of its record at once (locking the record, as an edit does), and
    // in the same write marks an employee for calculation (NO_RAS false); false when the record
    // is locked elsewhere or the value is refused: the message, naming the employee, was shown
    // and the record is as it was.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void currentRowChanged(int row);
    void totalsChanged();

private:
    struct DecodedRow
    {
        bool readable = false; // false: the record could not be read; its cells are empty
        bool group = false;
        qint64 groupCode = 0;
        bool accrual = false;
        double amount = 0; // SM of a statement line
        std::vector<QString> texts;
        gui::RuleMask rules;
    };

    void close();
    bool loadLook();
    void collectRows();
    void rebuild();
    void forgetReads();
    void placeByKey(const QString &key);
    const DecodedRow &decoded(int row) const;
    DecodedRow decode(uint32_t recNo) const;
    int iconOf(const DecodedRow &row) const;
    void dropDeletedRows();
    void announceCurrent();
    QString refusal(uint32_t recNo, const QString &reason) const;

    data::TDMform &dm_;
    const data::UserInfo &user_;
    mutable data::TableObject table_{QStringLiteral("TableWork")};
    ListRequest request_;
    ListSource source_;
    data::OpenResult openResult_;
    std::unique_ptr<data::TableDisplayLookup> lookup_;
    std::unique_ptr<CachedDisplayLookup> names_;
    mutable EmployeeNames employees_;
    std::vector<data::ListColumn> layout_;
    ListColumns columns_;
    std::unique_ptr<gui::ColorRulePainter> painter_;
    std::unique_ptr<RowSet> rows_;
    xbase::ChangeStamp stamp_;
    int isFolderField_ = -1, codeField_ = -1, pvpField_ = -1, sumField_ = -1;
    int currentGroup_ = 0;
    bool editable_ = false;
    mutable RowCache<DecodedRow> cache_;
    mutable std::vector<std::pair<uint32_t, double>> deletedSeen_;
    mutable bool dropQueued_ = false;
};

} // namespace lists
