// The administration window's logic (no widgets): the objects of the catalogue SYSFILE by tab,
// each tab on a cursor of its own, the arguments the object editor is opened with, and the
// operators whose record-window form may be edited instead of the common one.
#pragma once

#include "data/table_object.h"

#include <QAbstractTableModel>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace data {
class TDMform;
}

namespace lists {

enum class AdminTab
{
    Books,        // "Справочники": TYPE SPR
    Enumerations, // "Перечисления": TYPE ENU
    Journals,     // "Журналы": TYPE JUR or ARC
    HrOrders,     // "Кадровые": TYPE KADRS
};

// Whether a catalogue row of that TYPE (trimmed) is listed on the tab.
bool TabLists(AdminTab tab, const QString &type);

// One catalogue row as the tab shows it.
struct CatalogueRow
{
    uint32_t recNo = 0;
    QString imrec; // IMREC, trimmed
    QString type;  // TYPE, trimmed
    QString name;  // NAME, trimmed
};

// What the object editor is opened with.
struct EditorArguments
{
    QChar mode = QLatin1Char('k');
    QString kind;
    int oper = 0;
    QString subKind;
    int recNo = 0;
};

// The arguments for the row of the tab in mode 'k' or 'n'; none where the tab offers no new
// object (only enumerations are created here).
std::optional<EditorArguments> ArgumentsFor(AdminTab tab, QChar mode, const CatalogueRow &row,
                                            int oper);

// The operator whose form the designer edits: 0 for "Основная форма для всех операторов"
// (index 0), else the chosen operator, 0 while none is chosen.
int FormOperator(int formChoice, int chosenOperator);

// The rows of one tab: the catalogue read on a cursor of its own, in record order or, after
// sortByName, by the tag sys1. One column "Название".
class CatalogueRows : public QAbstractTableModel
{
    Q_OBJECT
public:
    CatalogueRows(data::TDMform &dm, AdminTab tab, QObject *parent = nullptr);
    ~CatalogueRows() override;

    AdminTab tab() const { return tab_; }
    // Opens SYSFILE shared and reads the tab's rows; false when it cannot (the message was
    // shown).
    bool open();
    void sortByName();
    bool sortedByName() const { return sorted_; }
    int count() const { return int(rows_.size()); }
    // The row, or an empty one outside the rows.
    CatalogueRow row(int index) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void reload();

    data::TDMform &dm_;
    AdminTab tab_;
    data::TableObject table_{QStringLiteral("TableSysAdmin")};
    bool sorted_ = false;
    std::vector<CatalogueRow> rows_;
};

// The operators of USERS (ID and NAME, trimmed) in record order, read shared and read-only;
// empty after a failure (the message was shown).
std::vector<std::pair<int, QString>> ReadOperators(data::TDMform &dm);

} // namespace lists
