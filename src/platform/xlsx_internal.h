// What the workbook filler's parts share: cell addresses as a spreadsheet writes them, the
// namespaces of the workbook's XML and the reading and writing of its parts.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <pugixml.hpp>

#include <vector>

namespace platform::xlsx {

constexpr int kMaxColumn = 16384; // XFD
constexpr int kMaxRow = 1048576;

struct CellRef
{
    int col = 0; // from 1
    int row = 0; // from 1
};

// "B5", "$B$5", "b5": column letters and a row number, each with an optional '$'.
bool ParseCellRef(QStringView text, CellRef &ref);
// A cell ("B5") or a range ("A1:C3", corners in any order) as its top-left and bottom-right.
bool ParseArea(QStringView text, CellRef &from, CellRef &to);
QString ColumnName(int col);
QString CellName(const CellRef &ref);

// One area of a defined name's formula: "Свод!$B$5", "'Лист 1'!$A$1:$C$3" (quotes doubled
// inside). False when it is not a sheet and an area.
struct SheetArea
{
    QString sheet;
    CellRef from, to;
};
bool ParseSheetAreas(QStringView formula, std::vector<SheetArea> &areas);

// ---- XML
// The namespaces the filler reads, each in its transitional and its strict form.
enum class Ns
{
    Main,          // the spreadsheet's own elements
    Relationships, // r:id of a sheet
    Package,       // the .rels parts
    ContentTypes   // [Content_Types].xml
};
// Whether the element's prefix (or the default namespace) names `ns` where it stands.
bool InNamespace(const pugi::xml_node &node, Ns ns);
// The prefix of a qualified name with its ':' ("x:row" -> "x:"), "" when none. Children are
// matched by their qualified name under their parent's prefix, as every writer of workbooks
// declares one prefix per namespace at the root.
std::string PrefixOf(const char *qualified);
// The attribute in namespace `ns` with this local name (r:id), or an empty one.
pugi::xml_attribute NamespacedAttribute(const pugi::xml_node &node, Ns ns, const char *local);

// Parses a part; an empty text when it reads, else why not (malformed, nested deeper than
// maxDepth).
QString ParsePart(const QByteArray &data, pugi::xml_document &doc, int maxDepth);
QByteArray WritePart(const pugi::xml_document &doc);

// A part's name from a relationship's target: relative to the folder of the source part, or
// from the package's root when it starts with '/'; "." and ".." resolved. Empty when it leaves
// the package.
QString ResolveTarget(const QString &sourcePart, const QString &target);
// The relationships part of a part: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
QString RelsPartOf(const QString &part);

} // namespace platform::xlsx
