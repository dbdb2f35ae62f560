// The rich-text areas of a record window, without widgets: where each area's text is kept in
// table INFO, reading it when the record is loaded and writing it after the record is posted.
//
// An INFO row is keyed ID (3) + NUMBER (20) + the area's number (10, where 0 and 999 count as
// 1; data::InfoKey). Each kind of record keys its rows by the record itself, so that no two
// records share a text:
//   SR     "SR "  TN                     (the rows the one-employee documents read)
//   VOP    "VOP"  VOP
//   PSR    "PSR"  TN
//   ARC    "ARC"  str(TN,6) + MES
//   KADRS  "KDR"  the record number
//   JUR<n> "JUR"  str(n,4) + the record number in 16
// A natural person, an archived month, an order or a journal row whose own row is missing
// shows the employee's "SR " row of its TN, as texts were kept before; a save writes its own
// row and leaves the employee's as it is. The record numbers of orders and journals stay valid
// because restructuring keeps them. The organisation parameters have no TN: their areas show
// nothing, cannot be edited and store nothing.
//
// Loading: a missing row or an empty memo gives an empty area; a memo that is no readable
// document shows "Текст не читается", read-only, and is never overwritten by a save. Storing
// runs for every area after every post, keyed on the row that was saved (a new employee's
// area is found under the TN he was saved with, wherever the TN element stands): the row is
// appended when missing (under INFO's header lock, so two workstations add one), and its memo
// written under the row's lock. INFO is read and written on a cursor of its own.
#pragma once

#include "lists/record/record_form.h"

#include "data/table_object.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace data {
class TDMform;
}
namespace richtext {
class Document;
}

namespace lists {

// Where an area's text is kept: its own key, and the employee's key read while its own row is
// missing (empty when the own key is the employee's or the kind has no old one).
struct AreaKey
{
    QString key;
    QString oldKey;
};

// Whether records of the kind keep texts: the table has the fields their keys are made of.
bool KindKeysTexts(const QString &kind, const xbase::Table &table);
// The key of area `number` of the row of `table` (standing on record `recNo`) of a kind;
// none for a kind whose rows have no key (PRM, a table without TN).
std::optional<AreaKey> RichAreaKey(const QString &kind, const xbase::Table &table, uint32_t recNo,
                                   int number);

// The text an area shows once the record is loaded.
struct AreaText
{
    enum class State
    {
        Empty,      // a new record, no row, or an empty memo
        Text,       // the document read from the row
        Unreadable, // the memo is no document: "Текст не читается", read-only
        NoKey,      // the kind keeps no texts: empty, read-only
    };
    State state = State::Empty;
    std::unique_ptr<richtext::Document> document; // with Text
};

class RichAreas
{
public:
    RichAreas(data::TDMform &dm, RecordForm &form);
    ~RichAreas();
    RichAreas(const RichAreas &) = delete;
    RichAreas &operator=(const RichAreas &) = delete;

    // The elements that are rich-text areas, in description order.
    const std::vector<int> &elements() const { return elements_; }

    // The texts of the record the form has loaded (its arguments), one per area, in the order
    // of elements(). A record that is not edited (new, copy) has empty areas.
    std::vector<AreaText> load();

    // Stores each area's document (`document(element)` gives its .rvf bytes; none: the area is
    // left out) under the key of row `recNo`. Areas loaded unreadable and kinds without a key
    // store nothing. Throws
    // std::runtime_error naming the area when a row cannot be written; the areas before it are
    // stored.
    void store(int recNo, const std::function<std::optional<QByteArray>(int element)> &document);

    // The name the user knows an area by: the caption of its page, else its element's name.
    QString areaName(int element) const;

    static QString unreadableText();

private:
    bool openInfo();
    std::optional<AreaKey> keyOf(uint32_t recNo, int element) const;
    // The memo of the row with the key; none when the row is missing.
    std::optional<std::string> memoOf(const QString &key);
    void storeOne(const QString &key, int number, const QByteArray &bytes);

    data::TDMform &dm_;
    RecordForm &form_;
    std::vector<int> elements_;
    std::vector<QString> unreadable_; // keys of rows that were loaded unreadable
    data::TableObject info_{QStringLiteral("TableInfoWork")};
};

} // namespace lists
