// The tables a report's program makes and finds (lang::ReportTables), on two documents of a
// report workspace: created tables stand one after another in the table document; found tables
// stand in the work document, where the template is filled.
//
// A table id stays valid while its table is in its document. Clearing or loading the document
// anew takes the table away (Qt deletes it with its document's content), and the id then acts
// as a bad table number: nothing is done. Each table keeps its selected rows, which
// INSERTROWSBELOW inserts under: a found table has the label's cell selected, inserted rows
// become the selection.
#pragma once

#include "lang/payroll/report_tables.h"

#include <QPointer>
#include <QTextTable>

#include <memory>
#include <unordered_map>

namespace richtext {
class Document;
class Table;
} // namespace richtext

namespace reports {

class ScriptTables : public lang::ReportTables
{
public:
    ScriptTables(richtext::Document &tableDocument, richtext::Document &workDocument);

    lang::ReportTableId createTable(int rows, int columns, int borderWidth) override;
    std::optional<Found> findTable(const QString &label) override;
    bool isValid(lang::ReportTableId table) const override;
    int rowCount(lang::ReportTableId table) const override;
    int columnCount(lang::ReportTableId table) const override;
    void setBorderWidth(lang::ReportTableId table, int width) override;
    void setColumnWidth(lang::ReportTableId table, int column, int width) override;
    bool insertRows(lang::ReportTableId table, int position, int count) override;
    void insertRowsBelowSelection(lang::ReportTableId table, int count) override;
    bool addCellText(lang::ReportTableId table, int row, int column,
                     const lang::ReportCellText &text) override;
    bool setCellAlign(lang::ReportTableId table, int row, int column, int paraStyle) override;
    bool setCellVAlign(lang::ReportTableId table, int row, int column, int align) override;
    bool setCellFill(lang::ReportTableId table, int row, int column, quint32 color) override;
    void setBorderColor(lang::ReportTableId table, quint32 color) override;
    bool canMerge(lang::ReportTableId table, int top, int left, int columnSpan,
                  int rowSpan) const override;
    void merge(lang::ReportTableId table, int top, int left, int columnSpan, int rowSpan) override;

    // The table alone in a document of its document's styles, to be put into another one;
    // nullptr when the id is not valid.
    std::unique_ptr<richtext::Document> copyOf(lang::ReportTableId table) const;
    // Forgets the tables that are gone.
    void dropStale();

private:
    struct Record
    {
        richtext::Document *doc = nullptr;
        QPointer<QTextTable> table;
        int selectedTop = -1; // rows; -1 when nothing is selected
        int selectedBottom = -1;
    };
    const Record *record(lang::ReportTableId id) const;
    Record *record(lang::ReportTableId id);
    // A handle on the valid table of the id (throws std::logic_error for another: the language
    // checks validity first).
    richtext::Table handle(lang::ReportTableId id) const;
    // The cell exists; false for a row or column outside the table.
    bool inside(lang::ReportTableId id, int row, int column) const;
    lang::ReportTableId add(Record record);

    richtext::Document &tableDoc_;
    richtext::Document &workDoc_;
    std::unordered_map<lang::ReportTableId, Record> records_;
};

} // namespace reports
