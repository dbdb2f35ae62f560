// Filling cells of an .xlsx (or .xlsm) workbook without a spreadsheet program: the report's
// sum sheet is a copy of a template whose cells the run sets.
//
// The workbook is read whole through the zip layer (which checks every entry's name) and kept
// in memory. Only the parts that must change are rewritten: the worksheets that received a value,
// the workbook part (the formulas are recalculated when the file is opened) and, when the
// template has a calculation chain, the chain's entry, its content type and its relationship,
// which are dropped. Every other entry is written back byte for byte. The new file is written
// beside the target, verified and renamed over it, so a failed write leaves the previous file.
//
// A template that is not a workbook or is damaged is refused as a whole at open() with the
// reason; a cell that cannot be set (a sheet beyond the workbook, a chart sheet, an address that
// does not read) is refused alone and the fill goes on.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class ZipReader;

// What a template may hold before it counts as damaged.
struct WorkbookLimits
{
    int maxEntries = 10000;
    qint64 maxEntrySize = 256LL * 1024 * 1024; // unpacked
    // All entries together, unpacked: each is read into memory whole before the workbook is.
    qint64 maxTotalSize = 512LL * 1024 * 1024;
    qint64 maxPackRatio = 1000;
    int maxXmlDepth = 256;
    qint64 maxRangeCells = 1000000; // one address may set this many cells
};

// One value for the workbook: the sheet by its number from 1 in the workbook's order (chart
// sheets counted), the place ("B5", "$B$5", a range "A1:C3" that sets every cell, or the name of
// a workbook-wide defined name, which brings its own sheet) and the value as text.
struct WorkbookCell
{
    int sheet = 0;
    QString address;
    QString value;
};

// Whether a value goes into its cell as a number, and the number as stored: the trimmed text,
// blanks between digits removed, must be a decimal number with '.' and an optional leading '-'
// of at most 15 significant digits (more would lose digits, as a bank account would). Dates,
// amounts in words, codes with letters stay text.
bool WorkbookNumber(const QString &value, QString *stored = nullptr);

class WorkbookFiller
{
public:
    explicit WorkbookFiller(const WorkbookLimits &limits = {});
    ~WorkbookFiller();
    WorkbookFiller(const WorkbookFiller &) = delete;
    WorkbookFiller &operator=(const WorkbookFiller &) = delete;

    // Reads the workbook: every entry, the workbook part, its sheets and their XML. False when it
    // is not a workbook or is damaged; damage() says why.
    bool open(const QString &path);
    bool openData(const QByteArray &bytes);
    const QString &damage() const { return damage_; }

    int sheetCount() const;

    // Sets the cell (or every cell of the range). An empty text when done; else why the record
    // was skipped, naming its sheet and address. An empty value clears the cell's value and
    // formula and keeps its style; a value over a formula drops the formula.
    QString setCell(const WorkbookCell &cell);

    // The entries of the filled workbook in the template's order, as save() writes them.
    struct Entry
    {
        QString name;
        QByteArray data;
    };
    std::vector<Entry> filledEntries();

    // Writes the filled workbook to `target` (an existing file is replaced only once the new one
    // is whole). An empty text on success, else why nothing was written.
    QString save(const QString &target);

private:
    struct Book;
    bool load(ZipReader &reader);
    bool fail(const QString &why);

    WorkbookLimits limits_;
    std::unique_ptr<Book> book_;
    QString damage_;
};

// The whole fill: open `source`, set the cells in order (a later record on the same cell wins),
// write `target` (which may be `source` itself). `progress` is called before each record.
struct WorkbookFillResult
{
    QString damage;         // the template is not a workbook or is damaged: nothing written
    QString writeError;     // the target could not be written: the previous file is untouched
    QStringList cellErrors; // records skipped, each with its reason
    bool ok() const { return damage.isEmpty() && writeError.isEmpty(); }
};
WorkbookFillResult FillWorkbook(const QString &source, const QString &target,
                                const std::vector<WorkbookCell> &cells,
                                const std::function<void(int index, int count)> &progress = {});

} // namespace platform
