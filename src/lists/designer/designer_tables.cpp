/*
 * Copies the rows of two tables into plain vectors, so that callers hold no cursor; a table that
 * cannot be opened gives an empty vector, just as one without rows does.
 */
#include "lists/designer/designer_tables.h"

#include "common/messenger.h"
#include "data/data_module.h"
#include "lists/objects/row_fields.h"
#include "xbase/key_walk.h"
#include "xbase/table.h"

namespace lists {

using namespace rowfields;

std::vector<FieldRow> ReadDictionary(data::TDMform &dm, const QString &kind)
{
    std::vector<FieldRow> rows;
    FieldStructure dictionary(dm, kind);
    if (!dictionary.open())
        return rows;
    for (int i = 0; i < dictionary.count(); ++i)
        rows.push_back(dictionary.row(i));
    return rows;
}

std::vector<CatalogueRow> ReadCatalogue(data::TDMform &dm)
{
    std::vector<CatalogueRow> rows;
    data::TableObject table(QStringLiteral("TableWorkSpr"));
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QStringLiteral("SYSFILE");
    r.tag = QStringLiteral("SYS1");
    if (!dm.OpenApDBF(table, r).ok())
        return rows;
    try {
        xbase::Table &t = *table.get();
        xbase::KeyWalk walk;
        walk.tag = "sys1";
        // The walk follows the index, which sets the order of the result. Deleted records can
        // still have keys there, hence the test after goTo().
        for (uint32_t recNo : t.walkKeys(walk)) {
            t.goTo(recNo);
            if (!t.isDeleted())
                rows.push_back({recNo, textOf(t, "IMREC"), textOf(t, "TYPE"), textOf(t, "NAME")});
        }
    } catch (const std::exception &e) {
        dm.messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
    }
    // Reached after a read error too, because the catch above ends the exception.
    dm.CloseTable(table);
    return rows;
}

} // namespace lists
