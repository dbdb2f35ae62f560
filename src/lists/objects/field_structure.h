// The structure page's logic (no widgets): the field dictionary of one object kind, the STRUC
// rows whose FILE_COD is the kind, on a cursor of its own, in number order (SRC_1) or comment
// order (SRC_3); what the page's boxes show for the current row; and the writes of each box
// into the current row, each under the row's lock. A row another workstation holds, or a
// failed write, writes nothing and says which field it was; the box keeps its text.
//
// The kind is padded to FILE_COD's width in every key, so the rows of JUR1 never include those
// of JUR10; names are looked up padded to FIELD_NAME's width, so "TN" never finds "TN2".
#pragma once

#include "data/table_object.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

namespace common {
class Messenger;
}
namespace data {
class TDMform;
}
namespace xbase {
class Table;
}

namespace lists {

// One row of the dictionary.
struct FieldRow
{
    uint32_t recNo = 0;
    int number = 0;      // FIELD_NUMB
    QString name;        // FIELD_NAME, trimmed
    QString synonym;     // SHORT_MSG, trimmed
    QString comment;     // FIELD_MSG, trimmed
    QString type;        // FIELD_TYPE: "N", "C", "D", "L"
    int width = 0;       // FIELD_LEN
    int decimals = 0;    // FIELD_DEC
    bool locked = false; // FLAG_EDIT
    bool archiv = false; // ARCHIV
    bool clear = false;  // CLEAR
    // FIELD_OLD: the name the table's field had when the row was renamed, until the table is
    // restructured; restructuring takes the field's values from it.
    QString renamedFrom;
};

// What the page's boxes show for the current row, and which of them may be used.
struct FieldDisplay
{
    FieldRow row;
    bool reserved = false;          // a field the program reads by name
    bool lockEnabled = false;       // "Запрет редактирования" may be changed
    bool definitionEnabled = false; // name, synonym, type, width, "Править", "Удалить"
    bool widthEnabled = false;      // the width of any field but a memo
    bool decimalsEnabled = false;   // a numeric field's decimals
    bool clearEnabled = false;      // "Очищать при закрытии месяца"
};

// The items of the "Тип" box: the four types a field may be given and, last, "Мемо", which the
// box shows for a memo field only: no field becomes a memo here, and a memo keeps its type.
QStringList TypeBoxNames();
int TypeBoxIndex(const QString &letter);
QString TypeBoxLetter(int index);
inline constexpr int kMemoTypeIndex = 4;
// Why a memo field's type is not changed (here or by restructuring).
QString MemoTypeText(const QString &field);

// The width and decimals a type preset gives: numbers keep their decimals.
struct FieldSize
{
    int width = 0;
    int decimals = 0;
};
FieldSize TypePreset(const QString &type, int decimals);
// The width and decimals after either changed: a logical field is 1 wide, and the decimals
// leave room for the point and one digit (at least 0).
FieldSize CoupleSize(const QString &type, int width, int decimals);

inline constexpr int kKindWidth = 10; // FILE_COD, as the tags' keys carry it

class FieldStructure : public QAbstractTableModel
{
    Q_OBJECT
public:
    FieldStructure(data::TDMform &dm, const QString &kind, QObject *parent = nullptr);
    ~FieldStructure() override;

    const QString &kind() const { return kind_; }
    // The object's table, whose fields a new name must not take (may be none).
    void setObjectTable(const xbase::Table *table) { objectTable_ = table; }

    // Opens STRUC on the page's cursor with SRC_1 and reads the kind's rows; false after a
    // failure (the message was shown).
    bool open();
    // Reads the rows again and stays on the current record.
    void reload();
    // Switches between SRC_1 and SRC_3 and stays on the current record.
    void toggleSort();
    QString sortTag() const { return sortTag_; }

    int count() const { return int(rows_.size()); }
    FieldRow row(int index) const;
    int currentRow() const { return current_; }
    FieldRow current() const { return row(current_); }
    void setCurrentRow(int index);
    int rowOf(uint32_t recNo) const;

    // What the boxes show for the current row. A reserved field whose FLAG_EDIT is off gets it
    // stored, as the lock box shows it ticked.
    FieldDisplay display();

    // The writes of the boxes into the current row; false when refused or failed (the message
    // was shown at the control). A locked row refuses its definition without a message: its
    // boxes are disabled. A rename keeps the name the row had first (FIELD_OLD), so that the
    // table's field keeps its values under the new name; renamed back, the row forgets it.
    bool writeName(const QString &text, QObject *control);
    bool writeSynonym(const QString &text, QObject *control);
    bool writeComment(const QString &text, QObject *control);
    // The type goes with the width and decimals the boxes show (its preset). A memo field's
    // type is refused with MemoTypeText.
    bool writeType(const QString &letter, int width, int decimals, QObject *control);
    // Width and decimals together, as their coupling leaves them.
    bool writeSize(int width, int decimals, QObject *control);
    bool writeLock(bool locked, QObject *control);
    // Unticking also clears CLEAR.
    bool writeArchiv(bool archiv, QObject *control);
    bool writeClear(bool clear, QObject *control);

    // The first of NEW1 ... NEW100 that is neither a field of the object's table nor a name of
    // the kind's dictionary; empty when all are taken.
    QString freeNewName();
    // Appends "Новый" N(10) with the current row's number, so it is listed beside it, and makes
    // it current; its row, -1 after a failure (shown).
    int addField(QObject *control);
    // Asks " Хотите удалить поле <name> ?" and deletes the current row on "Да"; true when
    // deleted. A locked row is never deleted.
    bool deleteCurrent(QObject *control);

    // Whether the employee table has a field of that name and type (the archive's tick).
    bool employeeHasField(const QString &name, const QString &type);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    void currentRowChanged(int row);
    void countChanged(int count);

private:
    bool definitionOpen() const;
    // Edits the current row under its lock with `set`; false after a failure (shown unless
    // quiet; the row as it was).
    template <typename Set> bool write(QObject *control, Set set, bool quiet = false);
    FieldRow readRow(uint32_t recNo);
    bool isDictionaryName(const QString &name);

    data::TDMform &dm_;
    QString kind_;
    const xbase::Table *objectTable_ = nullptr;
    data::TableObject table_{QStringLiteral("TableWorkStruc")};
    data::TableObject employees_{QStringLiteral("TableEmployeesForArc")};
    QString sortTag_ = QStringLiteral("SRC_1");
    std::vector<FieldRow> rows_;
    int current_ = -1;
};

// Brings the archive's dictionary in line with the employee fields marked ARCHIV: the row MES
// C(6), and a row per marked field with its type, width and decimals. Nothing is added twice;
// rows whose employee field lost its mark stay. False after a failure (shown).
bool BringArchiveInLine(data::TDMform &dm);

} // namespace lists
