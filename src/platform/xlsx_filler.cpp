// The workbook filler: the package read whole, the workbook's sheets found through their
// relationships, cells set in the worksheets' XML, the changed parts written back.
#include "platform/xlsx_filler.h"
#include "platform/xlsx_internal.h"
#include "platform/zip_archive.h"

#include <QHash>
#include <QSet>

#include <map>
#include <set>
#include <unordered_map>

namespace platform {

using namespace xlsx;

namespace {

constexpr int kMaxCellText = 32767; // what a cell of a spreadsheet holds

// Compares only the last segment of a relationship type, since its URI begins differently in the
// transitional and the strict form of the format. The slash keeps a longer word that merely ends
// alike from matching.
bool endsWithType(const char *type, const char *suffix)
{
    const QByteArray t(type);
    return t.endsWith(QByteArray("/") + suffix);
}

bool isTrue(const char *value)
{
    return std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0;
}

// A value as a cell's text: line breaks as the spreadsheet keeps them, no characters XML cannot
// carry, the spreadsheet's own escape "_xHHHH_" escaped, at most what a cell holds.
std::string cellText(const QString &value)
{
    QString t = value;
    // Pairs go first, else a CR LF would become two line breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            continue;
        if (c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            continue;
        // A full surrogate pair is copied in one step; a half without its partner falls to the
        // test below and is dropped.
        if (c.isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) {
            out += c;
            out += t[++i];
            continue;
        }
        if (c.isSurrogate())
            continue;
        // Text that looks like an escape would be decoded on reading, so its first underscore is
        // escaped: "_x0041_" is written as "_x005F_x0041_" and shows as typed.
        if (c == QLatin1Char('_') && i + 6 < t.size() && t[i + 1] == QLatin1Char('x') &&
            t[i + 6] == QLatin1Char('_')) {
            bool hex = true;
            for (int k = 2; k < 6; ++k)
                hex = hex && QStringLiteral("0123456789abcdefABCDEF").contains(t[i + k]);
            if (hex)
                out += QStringLiteral("_x005F");
        }
        out += c;
    }
    // The limit counts UTF-16 units; when the cut would fall inside a surrogate pair it moves one
    // unit back.
    if (out.size() > kMaxCellText)
        out.truncate(out[kMaxCellText - 1].isHighSurrogate() ? kMaxCellText - 1 : kMaxCellText);
    return out.toStdString();
}

// One sheet of the workbook as its <sheet> element and relationship say.
struct SheetInfo
{
    QString name;
    QString part;        // the worksheet's part, for a worksheet
    QString notWritable; // why values cannot go there, empty for a worksheet that can take them
};

// A run of columns, min to max inclusive, with the style the sheet gives them. The style points
// into the worksheet's document and lives as long as that does.
struct ColumnStyle
{
    int min, max;
    const char *style;
};

// A worksheet's XML with the positions of its rows and cells, built when it first takes a value.
struct Worksheet
{
    pugi::xml_document doc;
    std::string p; // the prefix of the spreadsheet elements
    pugi::xml_node sheetData;
    bool indexed = false;
    // Decides whether the part is written anew or its original bytes are passed on.
    bool modified = false;
    // Row number to element, in the same order as in the document; findRow relies on that to place
    // new rows.
    std::map<int, pugi::xml_node> rows;
    // Keyed by the row's internal pointer, then by column. A row is entered here even when it has
    // no cells, which marks it as collected.
    std::unordered_map<pugi::xml_node_struct *, std::map<int, pugi::xml_node>> cells;
    std::vector<ColumnStyle> columnStyles;
    std::set<std::string> brokenShared; // shared formulas whose first cell was overwritten

    // The prefix carries its colon: "x:" gives "x:row", and an empty one plain "row".
    std::string q(const char *local) const { return p + local; }
    pugi::xml_node child(const pugi::xml_node &n, const char *local) const
    {
        return n.child(q(local).c_str());
    }
};

// Inserts an element called `name` into `parent` before the first child element whose local
// name is not among `before` (the elements the schema puts ahead of it), keeping the order.
pugi::xml_node insertInOrder(pugi::xml_node parent, const std::string &prefix, const char *name,
                             std::initializer_list<const char *> before)
{
    // Ends as the last child whose name is listed. The new element goes right behind it, or to the
    // front when no listed one is present.
    pugi::xml_node after;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        bool ahead = false;
        for (const char *b : before)
            ahead = ahead || prefix + b == c.name();
        if (ahead)
            after = c;
    }
    const std::string qualified = prefix + name;
    return after ? parent.insert_child_after(qualified.c_str(), after)
                 : parent.prepend_child(qualified.c_str());
}

} // namespace

// The opened workbook: the raw bytes of the package's entries beside the parsed documents of the
// parts that may change. load fills the entries, readWorkbook the rest, setArea edits the
// worksheets and finish prepares the documents for writing. The raw bytes are not edited, so an
// entry without changes goes out as it came in.
struct WorkbookFiller::Book
{
    explicit Book(const WorkbookLimits &l) : limits(l) {}
    const WorkbookLimits limits;
    std::vector<Entry> entries;
    QHash<QString, int> index; // case-folded name -> entry
    QString workbookPart;
    pugi::xml_document workbook;
    std::string wp; // the workbook's prefix
    QString workbookRelsPart;
    pugi::xml_document workbookRels;
    bool hasWorkbookRels = false;
    // In the workbook's order, sheets that take no values included, so that sheet number n is
    // element n - 1.
    std::vector<SheetInfo> sheets;
    std::map<QString, std::unique_ptr<Worksheet>> worksheets; // by part
    QString calcChainPart;
    QString contentTypesPart;
    pugi::xml_document contentTypes;
    QHash<QString, QString> definedNames; // case-folded name -> formula, workbook-wide only

    int find(const QString &name) const { return index.value(name.toCaseFolded(), -1); }
    // Takes the sheet's number from 1, which the caller must have checked; null for a sheet that
    // takes no values.
    Worksheet *worksheet(int sheet)
    {
        const auto it = worksheets.find(sheets[size_t(sheet - 1)].part);
        return it == worksheets.end() ? nullptr : it->second.get();
    }

    QString readRoot(QString &officeDocument);
    QString readWorkbook();
    QString calcChainOf(const QString &part) const;
    QString readSheet(SheetInfo &info, const pugi::xml_node &sheet);
    QString setArea(int sheet, CellRef from, CellRef to, const QString &value);
    void finish();
    void dropOverride(const QString &partName);
};

namespace {

// Relationships of a .rels part: (Id, Type, Target) of every internal one.
struct Relationship
{
    pugi::xml_node node;
    const char *id, *type, *target;
};

// The texts and nodes returned point into rels, which must outlive the list. External targets are
// left out because they name no part of the package; a root in another namespace gives an empty
// list.
std::vector<Relationship> relationships(const pugi::xml_document &rels)
{
    std::vector<Relationship> out;
    const pugi::xml_node root = rels.document_element();
    if (!InNamespace(root, Ns::Package))
        return out;
    const std::string name = PrefixOf(root.name()) + "Relationship";
    for (pugi::xml_node r : root.children(name.c_str())) {
        if (std::strcmp(r.attribute("TargetMode").value(), "External") == 0)
            continue;
        out.push_back({r, r.attribute("Id").value(), r.attribute("Type").value(),
                       r.attribute("Target").value()});
    }
    return out;
}

// Collects the cells of one row by column. Of two cells with the same column the first is kept, as
// emplace does not replace.
void indexRow(Worksheet &ws, pugi::xml_node row)
{
    auto &cells = ws.cells[row.internal_object()];
    const std::string cName = ws.q("c");
    int previous = 0;
    for (pugi::xml_node c : row.children(cName.c_str())) {
        CellRef ref;
        pugi::xml_attribute r = c.attribute("r");
        if (!r || !ParseCellRef(QString::fromUtf8(r.value()), ref)) {
            // A cell without its address follows the one before it; it gets its address, so
            // cells put in before it cannot move it.
            ref.col = previous + 1;
            // The row already has its number, from indexSheet or findRow. In row 3 a cell without
            // an address becomes D3 after C3, or A3 when it is the first.
            ref.row = row.attribute("r").as_int();
            if (!r)
                r = c.append_attribute("r");
            r.set_value(CellName(ref).toUtf8().constData());
        }
        previous = ref.col;
        cells.emplace(ref.col, c);
    }
}

// Prepares a sheet for lookups: finds or creates sheetData, gathers the column styles and numbers
// the rows. This may change the document but does not mark it modified; writeCell does that once
// it reaches a cell.
void indexSheet(Worksheet &ws)
{
    ws.indexed = true;
    const pugi::xml_node root = ws.doc.document_element();
    ws.sheetData = ws.child(root, "sheetData");
    if (!ws.sheetData)
        ws.sheetData =
            insertInOrder(root, ws.p, "sheetData",
                          {"sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols"});
    // The names outlive the loops: pugixml's ranges keep a pointer to them.
    const std::string colsName = ws.q("cols"), colName = ws.q("col"), rowName = ws.q("row");
    for (pugi::xml_node cols : root.children(colsName.c_str()))
        for (pugi::xml_node col : cols.children(colName.c_str()))
            if (pugi::xml_attribute style = col.attribute("style"))
                ws.columnStyles.push_back(
                    {col.attribute("min").as_int(), col.attribute("max").as_int(), style.value()});
    int previous = 0;
    for (pugi::xml_node row : ws.sheetData.children(rowName.c_str())) {
        pugi::xml_attribute r = row.attribute("r");
        int number = r ? r.as_int() : 0;
        // A row without a usable number follows the one before it: after row 1 an unnumbered row
        // becomes 2. With the number written out, rows put in later cannot move it.
        if (number < 1 || number > kMaxRow || number <= previous) {
            number = std::min(previous + 1, kMaxRow);
            if (!r)
                r = row.append_attribute("r");
            r.set_value(number);
        }
        previous = number;
        ws.rows.emplace(number, row);
    }
}

// Gives the row's element. lower_bound finds the first row at or past the number, so a new row
// goes before it: with rows 2 and 5, row 4 is inserted before 5. Without create a missing row
// gives a null node and the sheet stays unchanged.
pugi::xml_node findRow(Worksheet &ws, int number, bool create)
{
    const auto it = ws.rows.lower_bound(number);
    if (it != ws.rows.end() && it->first == number)
        return it->second;
    if (!create)
        return {};
    const std::string name = ws.q("row");
    pugi::xml_node row = it == ws.rows.end()
                             ? ws.sheetData.append_child(name.c_str())
                             : ws.sheetData.insert_child_before(name.c_str(), it->second);
    row.append_attribute("r").set_value(number);
    ws.rows.emplace(number, row);
    return row;
}

// A new cell takes the look the spreadsheet showed in its place: the row's style when the row is
// marked as formatted, else that of the first column run holding col, else null for no style.
const char *newCellStyle(const Worksheet &ws, const pugi::xml_node &row, int col)
{
    if (isTrue(row.attribute("customFormat").value()) && row.attribute("s"))
        return row.attribute("s").value();
    for (const ColumnStyle &c : ws.columnStyles)
        if (col >= c.min && col <= c.max)
            return c.style;
    return nullptr;
}

// Works on a row as findRow does on the sheet, and collects the row's cells on first use. The row
// must be a real node, since its internal pointer is the key.
pugi::xml_node findCell(Worksheet &ws, pugi::xml_node row, const CellRef &ref, bool create)
{
    auto found = ws.cells.find(row.internal_object());
    if (found == ws.cells.end()) {
        indexRow(ws, row);
        found = ws.cells.find(row.internal_object());
    }
    auto &cells = found->second;
    const auto it = cells.lower_bound(ref.col);
    if (it != cells.end() && it->first == ref.col)
        return it->second;
    if (!create)
        return {};
    const std::string name = ws.q("c");
    pugi::xml_node c = it == cells.end() ? row.append_child(name.c_str())
                                         : row.insert_child_before(name.c_str(), it->second);
    c.append_attribute("r").set_value(CellName(ref).toUtf8().constData());
    if (const char *style = newCellStyle(ws, row, ref.col))
        c.append_attribute("s").set_value(style);
    // The map is kept in step with the document, else a second write to this cell would add it
    // again.
    cells.emplace(ref.col, c);
    return c;
}

// The cell's value and formula go; its style stays.
void clearCell(Worksheet &ws, pugi::xml_node c)
{
    const std::string f = ws.q("f"), v = ws.q("v"), is = ws.q("is");
    // The following node is fetched before the current one may be removed, as a removed node leads
    // nowhere.
    for (pugi::xml_node n = c.first_child(); n;) {
        const pugi::xml_node next = n.next_sibling();
        if (n.type() == pugi::node_element && (f == n.name() || v == n.name() || is == n.name())) {
            // The cell that holds the text of a shared formula is the one with ref; the others
            // name only its si. Losing it leaves them without a formula, so the number is noted
            // for dropBrokenShared.
            if (f == n.name() && std::strcmp(n.attribute("t").value(), "shared") == 0 &&
                n.attribute("ref"))
                ws.brokenShared.insert(n.attribute("si").value());
            c.remove_child(n);
        } else if (n.type() != pugi::node_element) {
            c.remove_child(n);
        }
        n = next;
    }
    // The type belongs to the removed value, and the metadata indexes cm and vm go with it.
    for (const char *a : {"t", "cm", "vm"})
        c.remove_attribute(a);
}

// Sets one cell: finds or creates the row and the cell, clears the old content, adds the new. An
// empty value only clears, so it creates neither row nor cell, and a cell that is not there counts
// as done.
void writeCell(Worksheet &ws, const CellRef &ref, const QString &value)
{
    const bool clearing = value.isEmpty();
    const pugi::xml_node row = findRow(ws, ref.row, !clearing);
    if (!row)
        return;
    pugi::xml_node c = findCell(ws, row, ref, !clearing);
    if (!c)
        return;
    ws.modified = true;
    clearCell(ws, c);
    if (clearing)
        return;
    // The schema puts extLst last in a cell, so new children go in front of it.
    const pugi::xml_node extLst = ws.child(c, "extLst");
    const auto add = [&](const char *local) {
        const std::string name = ws.q(local);
        return extLst ? c.insert_child_before(name.c_str(), extLst) : c.append_child(name.c_str());
    };
    QString number;
    // A cell without a type attribute holds a number, and clearCell has already removed the type:
    // "1 234.50" is stored as 1234.50.
    if (WorkbookNumber(value, &number)) {
        add("v").append_child(pugi::node_pcdata).set_value(number.toUtf8().constData());
        return;
    }
    // The text is put in the cell itself, so the workbook's table of shared strings need not be
    // read or changed.
    c.append_attribute("t").set_value("inlineStr");
    const std::string text = cellText(value);
    pugi::xml_node t = add("is").append_child(ws.q("t").c_str());
    // Without this mark a reader may strip the blanks at the ends.
    if (!text.empty() && (std::isspace(uchar(text.front())) || std::isspace(uchar(text.back())) ||
                          text.find('\n') != std::string::npos))
        t.append_attribute("xml:space").set_value("preserve");
    t.append_child(pugi::node_pcdata).set_value(text.c_str());
}

// Cells that shared the formula of an overwritten first cell keep their values, not the formula
// they can no longer find.
void dropBrokenShared(Worksheet &ws)
{
    if (ws.brokenShared.empty())
        return;
    const std::string f = ws.q("f"), cName = ws.q("c");
    for (auto &[number, row] : ws.rows)
        for (pugi::xml_node c : row.children(cName.c_str()))
            if (pugi::xml_node formula = c.child(f.c_str()))
                if (std::strcmp(formula.attribute("t").value(), "shared") == 0 &&
                    ws.brokenShared.count(formula.attribute("si").value()))
                    c.remove_child(formula);
}

// A formula's stored result was worked out from the template's values. Readers that keep stored
// results on opening (not every reader honours the recalculation flag) would show it beside the
// filled cells; without it they must calculate the formula.
void dropStoredResults(Worksheet &ws)
{
    const std::string f = ws.q("f"), v = ws.q("v"), cName = ws.q("c"), rowName = ws.q("row");
    // Goes through the document and not the row index, since sheets that received no value were
    // not indexed but may hold formulas that depend on filled cells.
    const pugi::xml_node data = ws.doc.document_element().child(ws.q("sheetData").c_str());
    for (pugi::xml_node row : data.children(rowName.c_str()))
        for (pugi::xml_node c : row.children(cName.c_str()))
            if (c.child(f.c_str()))
                if (pugi::xml_node value = c.child(v.c_str())) {
                    c.remove_child(value);
                    c.remove_attribute("t"); // the type of the stored result
                    // A sheet that received no value is thereby written anew if it held a stored
                    // result.
                    ws.modified = true;
                }
}

} // namespace

// Finds the workbook's path through the package's root relationships. A missing relationships
// part, or no fitting entry in it, is no error: the usual path is tried. The answer is empty
// unless the part is there and cannot be parsed.
QString WorkbookFiller::Book::readRoot(QString &officeDocument)
{
    const int rels = find(QStringLiteral("_rels/.rels"));
    if (rels >= 0) {
        pugi::xml_document doc;
        const QString why = ParsePart(entries[size_t(rels)].data, doc, limits.maxXmlDepth);
        if (!why.isEmpty())
            return QStringLiteral("_rels/.rels: ") + why;
        for (const Relationship &r : relationships(doc))
            if (endsWithType(r.type, "officeDocument")) {
                officeDocument = ResolveTarget(QString(), QString::fromUtf8(r.target));
                break;
            }
    }
    if (officeDocument.isEmpty())
        officeDocument = QStringLiteral("xl/workbook.xml");
    return {};
}

// Ties a sheet to its worksheet part and parses it. A sheet that merely cannot take values gets
// notWritable and an empty answer, so the workbook still opens; a worksheet that cannot be parsed
// or has a wrong root gives a text that stops the opening. workbookPart and workbookRels must have
// been read before.
QString WorkbookFiller::Book::readSheet(SheetInfo &info, const pugi::xml_node &sheet)
{
    const pugi::xml_attribute id = NamespacedAttribute(sheet, Ns::Relationships, "id");
    const Relationship *rel = nullptr;
    const std::vector<Relationship> rels = relationships(workbookRels);
    for (const Relationship &r : rels)
        if (id && std::strcmp(r.id, id.value()) == 0)
            rel = &r; // ids are unique: checked when the relationships were read
    if (!rel) {
        info.notWritable = QStringLiteral("лист не найден в книге");
        return {};
    }
    if (!endsWithType(rel->type, "worksheet")) {
        info.notWritable = endsWithType(rel->type, "chartsheet")
                               ? QStringLiteral("лист с диаграммой, в него значения не пишутся")
                               : QStringLiteral("это не рабочий лист, в него значения не пишутся");
        return {};
    }
    info.part = ResolveTarget(workbookPart, QString::fromUtf8(rel->target));
    const int e = info.part.isEmpty() ? -1 : find(info.part);
    if (e < 0) {
        info.notWritable = QStringLiteral("лист не найден в книге");
        return {};
    }
    // The entry's own spelling replaces the relationship's, since filledEntries looks worksheets
    // up by the exact entry name.
    info.part = entries[size_t(e)].name;
    // The part was parsed for an earlier sheet and both share it.
    if (worksheets.count(info.part))
        return {};
    auto ws = std::make_unique<Worksheet>();
    const QString why = ParsePart(entries[size_t(e)].data, ws->doc, limits.maxXmlDepth);
    if (!why.isEmpty())
        return info.part + QStringLiteral(": ") + why;
    const pugi::xml_node root = ws->doc.document_element();
    if (!InNamespace(root, Ns::Main) ||
        std::strcmp(PrefixOf(root.name()).append("worksheet").c_str(), root.name()) != 0)
        return info.part + QStringLiteral(": это не рабочий лист");
    ws->p = PrefixOf(root.name());
    worksheets.emplace(info.part, std::move(ws));
    return {};
}

// The part a calcChain relationship names, when it is a calculation chain: a chain is dropped
// with its entry, which must never take a sheet along.
QString WorkbookFiller::Book::calcChainOf(const QString &part) const
{
    const int e = part.isEmpty() ? -1 : find(part);
    if (e < 0)
        return {};
    pugi::xml_document doc;
    // A chain that cannot be parsed does not stop the opening; it is not treated as one, and its
    // entry stays.
    if (!ParsePart(entries[size_t(e)].data, doc, limits.maxXmlDepth).isEmpty())
        return {};
    const pugi::xml_node root = doc.document_element();
    if (!InNamespace(root, Ns::Main) || PrefixOf(root.name()) + "calcChain" != root.name())
        return {};
    return entries[size_t(e)].name;
}

// Reads the package from the outside in: root relationships, workbook, content types, workbook
// relationships, then sheets and names. The sheets come after the relationships because readSheet
// looks their parts up there. Answers the first reason for refusal, or an empty text.
QString WorkbookFiller::Book::readWorkbook()
{
    QString part;
    if (QString why = readRoot(part); !why.isEmpty())
        return why;
    const int e = find(part);
    if (e < 0)
        return QStringLiteral("нет книги (%1)").arg(part);
    workbookPart = entries[size_t(e)].name;
    if (QString why = ParsePart(entries[size_t(e)].data, workbook, limits.maxXmlDepth);
        !why.isEmpty())
        return workbookPart + QStringLiteral(": ") + why;
    const pugi::xml_node root = workbook.document_element();
    wp = PrefixOf(root.name());
    if (!InNamespace(root, Ns::Main) || wp + "workbook" != root.name())
        return QStringLiteral("%1 не книга").arg(workbookPart);

    const int types = find(QStringLiteral("[Content_Types].xml"));
    if (types >= 0) {
        contentTypesPart = entries[size_t(types)].name;
        if (QString why = ParsePart(entries[size_t(types)].data, contentTypes, limits.maxXmlDepth);
            !why.isEmpty())
            return contentTypesPart + QStringLiteral(": ") + why;
    }
    const int rels = find(RelsPartOf(workbookPart));
    if (rels >= 0) {
        workbookRelsPart = entries[size_t(rels)].name;
        if (QString why = ParsePart(entries[size_t(rels)].data, workbookRels, limits.maxXmlDepth);
            !why.isEmpty())
            return workbookRelsPart + QStringLiteral(": ") + why;
        hasWorkbookRels = true;
        QSet<QByteArray> ids;
        for (const Relationship &r : relationships(workbookRels)) {
            // One id, one relationship: else which part a sheet is would depend on the reader.
            if (ids.contains(r.id))
                return workbookRelsPart +
                       QStringLiteral(": два отношения с Id %1").arg(QString::fromUtf8(r.id));
            ids.insert(r.id);
            if (endsWithType(r.type, "calcChain"))
                calcChainPart =
                    calcChainOf(ResolveTarget(workbookPart, QString::fromUtf8(r.target)));
        }
    }
    const std::string sheetsName = wp + "sheets", sheetName = wp + "sheet";
    for (pugi::xml_node sheet : root.child(sheetsName.c_str()).children(sheetName.c_str())) {
        SheetInfo info;
        info.name = QString::fromUtf8(sheet.attribute("name").value());
        if (QString why = readSheet(info, sheet); !why.isEmpty())
            return why;
        // Added whether writable or not, to keep the numbering of the sheets.
        sheets.push_back(info);
    }
    // Names with a localSheetId hold for one sheet only and are passed over; of equal names the
    // last is kept.
    const std::string namesName = wp + "definedNames", nameName = wp + "definedName";
    for (pugi::xml_node n : root.child(namesName.c_str()).children(nameName.c_str()))
        if (!n.attribute("localSheetId"))
            definedNames.insert(QString::fromUtf8(n.attribute("name").value()).toCaseFolded(),
                                QString::fromUtf8(n.child_value()));
    return {};
}

// Writes the same value to every cell between the two corners, both included. The first must be
// the upper left one, as ParseArea delivers it. The checks come first, so a refused area changes
// nothing.
QString WorkbookFiller::Book::setArea(int sheet, CellRef from, CellRef to, const QString &value)
{
    if (sheet < 1 || sheet > int(sheets.size()))
        return QStringLiteral("в книге нет листа %1 (листов: %2)").arg(sheet).arg(sheets.size());
    const SheetInfo &info = sheets[size_t(sheet - 1)];
    if (!info.notWritable.isEmpty())
        return QStringLiteral("лист %1 \"%2\": %3").arg(sheet).arg(info.name, info.notWritable);
    // The count is made in 64 bits, as a full sheet of 16384 by 1048576 cells does not fit in 32.
    // A1:C4 counts 3 * 4 = 12.
    if (qint64(to.col - from.col + 1) * (to.row - from.row + 1) > limits.maxRangeCells)
        return QStringLiteral("диапазон больше %1 ячеек").arg(limits.maxRangeCells);
    // Not null here: readSheet leaves notWritable empty only for a sheet whose part is in
    // worksheets.
    Worksheet *ws = worksheet(sheet);
    if (!ws->indexed)
        indexSheet(*ws);
    for (int row = from.row; row <= to.row; ++row)
        for (int col = from.col; col <= to.col; ++col)
            writeCell(*ws, {col, row}, value);
    return {};
}

// Before the parts are written: the formulas recalculated when the file opens (their stored
// results dropped), the calculation chain (which would name cells whose formulas went) dropped with
// its content type and relationship.
void WorkbookFiller::Book::finish()
{
    pugi::xml_node root = workbook.document_element();
    pugi::xml_node calcPr = root.child((wp + "calcPr").c_str());
    if (!calcPr)
        calcPr = insertInOrder(root, wp, "calcPr",
                               {"fileVersion", "fileSharing", "workbookPr", "workbookProtection",
                                "bookViews", "sheets", "functionGroups", "externalReferences",
                                "definedNames"});
    pugi::xml_attribute full = calcPr.attribute("fullCalcOnLoad");
    if (!full)
        full = calcPr.append_attribute("fullCalcOnLoad");
    full.set_value("1");
    for (auto &[part, ws] : worksheets) {
        // The order matters. A cell that loses a broken shared formula must keep its value; the
        // second call drops values only beside a formula, so it has to find that formula already
        // gone.
        dropBrokenShared(*ws);
        dropStoredResults(*ws);
    }
}

// Removes the content type of one part. The name starts with a slash, as the names in the content
// types do: "/xl/calcChain.xml".
void WorkbookFiller::Book::dropOverride(const QString &partName)
{
    const pugi::xml_node root = contentTypes.document_element();
    if (!InNamespace(root, Ns::ContentTypes))
        return;
    const std::string name = PrefixOf(root.name()) + "Override";
    for (pugi::xml_node o = root.child(name.c_str()); o;) {
        const pugi::xml_node next = o.next_sibling(name.c_str());
        if (partName.compare(QString::fromUtf8(o.attribute("PartName").value()),
                             Qt::CaseInsensitive) == 0)
            pugi::xml_node(root).remove_child(o);
        o = next;
    }
}

WorkbookFiller::WorkbookFiller(const WorkbookLimits &limits) : limits_(limits) {}
WorkbookFiller::~WorkbookFiller() = default;

// Ends a failed opening: the half-read book goes, the reason stays in damage_, and the false lets
// callers return the call itself. setCell and save then answer that no book is open.
bool WorkbookFiller::fail(const QString &why)
{
    book_.reset();
    damage_ = why;
    return false;
}

bool WorkbookFiller::open(const QString &path)
{
    ZipReader reader;
    if (!reader.open(path))
        return fail(reader.error());
    return load(reader);
}

bool WorkbookFiller::openData(const QByteArray &bytes)
{
    ZipReader reader;
    if (!reader.openData(bytes))
        return fail(reader.error());
    return load(reader);
}

// Every entry read into memory, within the limits of a template; then the workbook.
bool WorkbookFiller::load(ZipReader &reader)
{
    damage_.clear();
    book_ = std::make_unique<Book>(limits_);
    const std::vector<ZipEntryInfo> &list = reader.entries();
    // All limits are checked against the sizes in the listing before the loop below reads the
    // first entry.
    if (list.size() > size_t(limits_.maxEntries))
        return fail(QStringLiteral("в архиве больше %1 файлов").arg(limits_.maxEntries));
    qint64 total = 0;
    for (const ZipEntryInfo &e : list) {
        if (e.size > limits_.maxEntrySize)
            return fail(QStringLiteral("файл %1 слишком велик (%2 байт при допустимых %3)")
                            .arg(e.name)
                            .arg(e.size)
                            .arg(limits_.maxEntrySize));
        // A packed size of 0 counts as 1, so an empty entry passes, while one that claims content
        // from nothing is held to the ratio itself.
        if (e.size > limits_.maxPackRatio * std::max<qint64>(e.compressedSize, 1))
            return fail(QStringLiteral("файл %1 сжат более чем в %2 раз")
                            .arg(e.name)
                            .arg(limits_.maxPackRatio));
        total += std::max<qint64>(e.size, 0); // each at most maxEntrySize: no overflow
        if (total > limits_.maxTotalSize)
            return fail(
                QStringLiteral("файлы шаблона вместе больше %1 байт").arg(limits_.maxTotalSize));
    }
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].isFolder())
            continue; // a folder carries nothing; the parts name their folders
        Entry entry{list[i].name, {}};
        if (!reader.read(int(i), entry.data))
            return fail(reader.error());
        // Lookups ignore case, so two names differing only in case would leave it open which part
        // is meant.
        const QString key = entry.name.toCaseFolded();
        if (book_->index.contains(key))
            return fail(QStringLiteral("два файла с именем %1").arg(entry.name));
        // The position in entries, not i: skipped folders make the two differ.
        book_->index.insert(key, int(book_->entries.size()));
        book_->entries.push_back(std::move(entry));
    }
    if (const QString why = book_->readWorkbook(); !why.isEmpty())
        return fail(why);
    return true;
}

int WorkbookFiller::sheetCount() const
{
    return book_ ? int(book_->sheets.size()) : 0;
}

// Sets one cell, a range, or all areas of a defined name, and answers with an empty text or a
// reason that begins with sheet and address. The address is tried as cells first, so a name that
// reads like a cell address is not looked up. For a defined name the sheets come from its formula,
// and cell.sheet serves only for the message.
QString WorkbookFiller::setCell(const WorkbookCell &cell)
{
    const QString where = QStringLiteral("Лист %1, ячейка %2: ").arg(cell.sheet).arg(cell.address);
    if (!book_)
        return where + QStringLiteral("книга не открыта");
    CellRef from, to;
    if (ParseArea(cell.address, from, to)) {
        const QString why = book_->setArea(cell.sheet, from, to, cell.value);
        return why.isEmpty() ? why : where + why;
    }
    const auto name = book_->definedNames.constFind(cell.address.trimmed().toCaseFolded());
    std::vector<SheetArea> areas;
    if (name == book_->definedNames.constEnd())
        return where + QStringLiteral("не могу прочитать адрес");
    if (!ParseSheetAreas(*name, areas))
        return where + QStringLiteral("имя не указывает на ячейки листа");
    // Areas are written one by one; when one is refused, those before it keep the new value.
    for (const SheetArea &a : areas) {
        int sheet = 0;
        for (size_t i = 0; i < book_->sheets.size() && !sheet; ++i)
            if (book_->sheets[i].name.compare(a.sheet, Qt::CaseInsensitive) == 0)
                sheet = int(i) + 1;
        if (!sheet)
            return where + QStringLiteral("в книге нет листа \"%1\"").arg(a.sheet);
        if (const QString why = book_->setArea(sheet, a.from, a.to, cell.value); !why.isEmpty())
            return where + why;
    }
    return {};
}

// Builds the package to write: the chain left out, the workbook and the changed parts serialised
// from their documents, the rest copied as read. The book keeps its entries, so more cells can be
// set afterwards and the call repeated.
std::vector<WorkbookFiller::Entry> WorkbookFiller::filledEntries()
{
    std::vector<Entry> out;
    if (!book_)
        return out;
    Book &b = *book_;
    // Must come before the loop, since it may mark further worksheets as modified.
    b.finish();
    QString contentTypes;
    for (const Entry &e : b.entries) {
        if (!b.calcChainPart.isEmpty() && e.name.compare(b.calcChainPart, Qt::CaseInsensitive) == 0)
            continue;
        Entry copy = e;
        if (e.name == b.workbookPart) {
            copy.data = WritePart(b.workbook);
        } else if (e.name == b.workbookRelsPart && !b.calcChainPart.isEmpty()) {
            // The list is complete before the first removal, so removing elements does not disturb
            // the loop.
            for (const Relationship &r : relationships(b.workbookRels))
                if (endsWithType(r.type, "calcChain"))
                    pugi::xml_node(r.node).parent().remove_child(r.node);
            copy.data = WritePart(b.workbookRels);
        } else if (e.name == b.contentTypesPart && !b.calcChainPart.isEmpty()) {
            b.dropOverride(QLatin1Char('/') + b.calcChainPart);
            copy.data = WritePart(b.contentTypes);
        } else if (const auto ws = b.worksheets.find(e.name);
                   ws != b.worksheets.end() && ws->second->modified) {
            copy.data = WritePart(ws->second->doc);
        }
        out.push_back(std::move(copy));
    }
    return out;
}

QString WorkbookFiller::save(const QString &target)
{
    if (!book_)
        return QStringLiteral("Книга не открыта");
    std::vector<ZipMemoryEntry> entries;
    // The entries keep the order they had in the source archive.
    for (Entry &e : filledEntries())
        entries.push_back({e.name, std::move(e.data)});
    ZipWriteOptions options;
    options.replaceExisting = true;
    return WriteZipFromMemory(target, entries, options);
}

// The whole job in one call. A source that cannot be opened ends it with damage set and nothing
// written. A refused cell does not: its reason is collected, the remaining cells are still set and
// the file is still saved.
WorkbookFillResult FillWorkbook(const QString &source, const QString &target,
                                const std::vector<WorkbookCell> &cells,
                                const std::function<void(int index, int count)> &progress)
{
    WorkbookFillResult result;
    WorkbookFiller filler;
    if (!filler.open(source)) {
        result.damage = filler.damage();
        return result;
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        // Called before the cell is set, with an index from 0, so the last call has count - 1.
        if (progress)
            progress(int(i), int(cells.size()));
        if (const QString why = filler.setCell(cells[i]); !why.isEmpty())
            result.cellErrors << why;
    }
    result.writeError = filler.save(target);
    return result;
}

} // namespace platform
