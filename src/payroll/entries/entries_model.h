// The grid of one employee's pay rows: the columns of kind "ZAR" that STRUC marks for this
// window (SHOW_TITLE and SHOW_TN), the rows of the PayEntries logic read by record number on
// the window's own cursor, and the colour rules of kind "ZAR" painted as the lists paint them:
// each condition compiled once, evaluated once per row read, the last applying rule winning.
// No shared cursor moves while the grid paints: names come through cursors of the look-up's own.
// The employee archive's lists show their months and rows in the same model, with columns of
// their own and no colour rules.
#pragma once

#include "gui/color_rule_painter.h"

#include <QAbstractTableModel>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace data {
class TDMform;
class TableDisplayLookup;
struct UserInfo;
} // namespace data

namespace payroll {

class GridRows;

// One column of the grid.
struct EntryColumn
{
    enum class Display
    {
        Plain,        // the stored value
        VopName,      // NP: the name of the row's payment type
        Vop,          // the type with "+" before an accrual and "-" before a deduction
        Flag,         // a logical field: "X" when true
        KnownVopName, // the name of the row's payment type; empty when the directory lacks it
        Month,        // a month key "yyyymm" shown as "yyyy.mm"
        BookName,     // the name of the code in the SPRONE book `book`
    };
    QString field; // upper case
    QString title; // SHORT_MSG, else FIELD_MSG
    QString book;  // BookName: the book's code ("NC", "DOLJ" ...)
    Display display = Display::Plain;
    int titleSpi = 0;    // the width: 0 the grid's own
    bool pixels = false; // titleSpi in pixels, else in letters "X" of the grid's font
    bool readOnly = false;
    bool alignRight = false;
};

// The STRUC rows of kind "ZAR" with SHOW_TITLE and SHOW_TN, in field order (tag SRC_1). Read on
// a cursor of its own; empty when STRUC cannot be read (the message was shown).
std::vector<EntryColumn> ReadEntryColumns(data::TDMform &dm);

// The colour rules of kind "ZAR" for the operator, read strictly: a line whose numbers are
// missing or not numbers is left out and reported once, naming the line; the others apply.
// Empty without a row (the grid keeps its own font and colours).
std::vector<data::ColorRule> ReadEntryColorRules(data::TDMform &dm, const data::UserInfo &user);

class EntriesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The rows must outlive the model.
    EntriesModel(data::TDMform &dm, GridRows &entries, std::vector<EntryColumn> columns,
                 QObject *parent = nullptr);
    ~EntriesModel() override;

    // The colour rules (memo order, the base rule first), compiled against the rows' table.
    void setColorRules(const std::vector<data::ColorRule> &rules);
    const gui::ColorRulePainter &painter() const { return *painter_; }
    const std::vector<EntryColumn> &columns() const { return columns_; }

    // The logic's rows changed: read them again.
    void refresh();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Decoded
    {
        std::vector<QString> texts;
        gui::RuleMask rules;
    };
    const Decoded &decoded(int row) const;
    QString cellText(const EntryColumn &column) const;

    data::TDMform &dm_;
    GridRows &entries_;
    std::vector<EntryColumn> columns_;
    std::unique_ptr<data::TableDisplayLookup> lookup_;
    std::unique_ptr<gui::ColorRulePainter> painter_;
    mutable std::map<uint32_t, Decoded> cache_;
};

} // namespace payroll
