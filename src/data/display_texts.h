// The texts list cells show in place of stored values: "+25" for an accrual, the name of a
// reference-book code, "X" for a true flag, the month of a year-and-month key.
//
// Every handler is a function of the value and a DisplayLookup. A list model calls them while
// it paints, so they must never move a cursor other code stands on, change an engine-wide
// switch or open a window. TableDisplayLookup answers from cursors of its own for that reason.
#pragma once

#include <QDate>
#include <QString>

#include <memory>
#include <optional>

namespace data {

class TDMform;
class TableObject;

struct VopEntry
{
    QString name;         // NAMEO, trimmed
    bool accrual = false; // PVP: true for an accrual, false for a deduction
};

// Where the handlers find names. A missing row is std::nullopt.
class DisplayLookup
{
public:
    virtual ~DisplayLookup() = default;
    virtual std::optional<VopEntry> vop(int code) const = 0;
    // NAME of the SPRONE row of a book by numeric code (NPP) or by text code (CODC).
    virtual std::optional<QString> bookName(const QString &book, qint64 code) const = 0;
    virtual std::optional<QString> bookNameByCode(const QString &book,
                                                  const QString &code) const = 0;
    // Whether the reference books can be read at all (SPRONE open).
    virtual bool hasBooks() const = 0;
};

// The look-up over the base's SPRVOP and SPRONE through two private cursors, opened when it is
// made (a missing table is reported then, never while painting). Failures while painting give
// "not found".
class TableDisplayLookup : public DisplayLookup
{
public:
    explicit TableDisplayLookup(TDMform &dm);
    ~TableDisplayLookup() override;
    TableDisplayLookup(const TableDisplayLookup &) = delete;
    TableDisplayLookup &operator=(const TableDisplayLookup &) = delete;

    std::optional<VopEntry> vop(int code) const override;
    std::optional<QString> bookName(const QString &book, qint64 code) const override;
    std::optional<QString> bookNameByCode(const QString &book, const QString &code) const override;
    bool hasBooks() const override;

private:
    std::optional<QString> nameAt(const char *tag, const QString &key) const;

    TDMform &dm_;
    std::unique_ptr<TableObject> vop_;
    std::unique_ptr<TableObject> one_;
};

// KADRS.ID: the printed title of the order kind (NameOrder).
QString TableGetKadrs(const QString &kind);
// PARM.DTTAR: "yyyy <Month>" (date style 8); empty for no date.
QString TableGetDate(const QDate &date);
// MES of archive and statement lists (yyyymm): "yyyy <Month>" of the month; empty for an empty
// text.
QString TableGetMesText(const QString &month);
// A month key "yyyymm" as "yyyy.mm"; empty stays empty.
QString TableGetDateStr(const QString &month);
// A logical field: "X" for true.
QString TableGetText(bool value);
// An integer flag: "X" for 1.
QString GetText(qint64 value);
// A payment type: "+25" for an accrual, "-301" for a deduction, the bare number for type 0 or
// a type missing from SPRVOP; empty for a blank field (nullopt).
QString TableGetVop(std::optional<qint64> vop, const DisplayLookup &lookup);
// NAMEO of the payment type written in `vopText`; empty when the text is empty or the type is
// missing.
QString GetVopText(const QString &vopText, const DisplayLookup &lookup);
// NAME of the code in the book named like the field; empty for code 0 / an empty code or a
// missing row.
QString TableGetSprav(const QString &fieldName, qint64 code, const DisplayLookup &lookup);
QString TableGetSpravC(const QString &fieldName, const QString &code, const DisplayLookup &lookup);
// The same with the book that `fieldBookMap` pairs with the field (ChangeSubstr); empty when
// the books cannot be read.
QString TableGetSpravM(const QString &fieldName, qint64 code, const QString &fieldBookMap,
                       const DisplayLookup &lookup);
QString TableGetSpravM(const QString &fieldName, const QString &code, const QString &fieldBookMap,
                       const DisplayLookup &lookup);

} // namespace data
