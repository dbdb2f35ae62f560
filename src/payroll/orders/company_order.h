// A company-wide HR order ("Приказ по предприятию"): a KADRS row of kind "ПО ПРЕДПРИЯТИЮ" that
// groups the year's individual orders of one kind carrying its number. Each linked order holds
// the company order's number (number text and letter, "7-К") in its PARENT.
//
// The number alone links, as stored orders and the language's order functions read PARENT; the
// year is the company order's date's: linking walks that year's orders only, the list shows the
// linked orders dated in that year, and two company-wide orders of one number in one year are
// refused. Links and unlinks are written at once; the order itself only on save().
//
// KADRS is read and written on cursors of this object's own. Engine failures (a row locked by
// another workstation, a read-only file) are shown through the data module's messenger and stop
// the operation; what was written before stays.
#pragma once

#include "data/data_module.h"
#include "data/order_services.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <vector>

class QObject;

namespace gui {
class Services;
}

namespace payroll {

inline const QString kCompanyOrderId = data::kCompanyOrderKind;

// One row of the list of linked orders.
struct LinkedOrder
{
    uint32_t recNo = 0;
    QString number; // NUMP, trimmed
    QDate date;
    QString kind;     // ID, trimmed
    QString employee; // FIO, trimmed
};

class CompanyOrder
{
public:
    explicit CompanyOrder(data::TDMform &dm);
    ~CompanyOrder();
    CompanyOrder(const CompanyOrder &) = delete;
    CompanyOrder &operator=(const CompanyOrder &) = delete;

    // Mode 'n' a new order dated `today` of kind 0 with the next "-К" number of its year; mode
    // 'k' the KADRS row recNo. False when the row cannot be read (the message was shown).
    bool open(QChar mode, uint32_t recNo, const QDate &today = QDate::currentDate());
    QChar mode() const { return mode_; }
    uint32_t recNo() const { return recNo_; }
    // "Приказ по предприятию", in mode 'k' followed by the stored description.
    QString caption() const { return caption_; }

    // ---- the boxes ----
    const QString &number() const { return number_; }
    const QString &letter() const { return letter_; }
    const QDate &date() const { return date_; }
    int kind() const { return kind_; }
    // Number and letter: what PARENT of a linked order holds.
    QString fullNumber() const { return number_.trimmed() + letter_; }
    void setNumber(const QString &number) { number_ = number; }
    void setDate(const QDate &date) { date_ = date; }
    // The letter follows the kind and the number becomes the next one of that letter in the
    // date's year.
    void setKind(int index);
    // "-О" makes the kind leave, "-К" hiring; the number stays.
    void setLetter(const QString &letter);

    // ---- linked orders ----
    // The orders whose PARENT is fullNumber() dated in the date's year, in number order.
    std::vector<LinkedOrder> linkedOrders();
    // Links every order of the date's year whose leading number is the number box's and whose
    // kind is the order's kind (orders linked to another number are relinked). The number of
    // rows linked; -1 after a failure (the rows linked before it stay linked).
    int fillByNumber();
    // Clears PARENT of the order. False after a failure (shown).
    bool unlink(uint32_t recNo);
    // Opens a linked order in the record window of kind KADRS (its ID the sub-kind, mode 'k').
    bool openLinked(gui::Services &services, const LinkedOrder &order);

    // ---- saving and printing ----
    // Writes the order: a new row in mode 'n' (then the object stands on it in mode 'k'), the
    // loaded row in mode 'k'. Refused with nothing written for an empty number and for a number
    // another company-wide order of the year has; the check and the write run under KADRS's
    // header lock. False when refused or failed (the message was shown at the control).
    bool save(QObject *control = nullptr);
    // The document of the order's kind.
    QString reportId() const;
    // Prints the saved order with the document of its kind (order_print.h). False for an
    // order not saved yet, a missing document or a refusal (the message was shown).
    bool print(gui::Services &services, QObject *control = nullptr);

private:
    bool failed(const std::exception &e, QObject *control = nullptr);
    bool duplicateInYear(xbase::Table &t);
    void write(xbase::Table &t);

    data::TDMform &dm_;
    data::TableObject table_{QStringLiteral("TableKadrPred")};
    QChar mode_ = QLatin1Char('n');
    uint32_t recNo_ = 0;
    QString caption_;
    QString number_;
    QString letter_;
    QDate date_;
    int kind_ = 0;
};

} // namespace payroll
