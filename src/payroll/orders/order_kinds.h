// The kinds of company-wide HR orders: which individual orders (KADRS.ID) one groups, how it is
// described, the letter part of its number and the document it is printed with.
//
// A company-wide order of kind n links the individual orders of kind KindId(n) whose number
// begins with its own. Only those five kinds are linked: a company-wide order or a staff change
// is never part of another company-wide order, whatever its number.
#pragma once

#include <QString>

#include <optional>

namespace payroll {

constexpr int kOrderKindCount = 5;
// The letter part of leave orders; every other kind has "-К".
inline const QString kLeaveLetter = QStringLiteral("-О");
inline const QString kStaffLetter = QStringLiteral("-К");

// KADRS.ID of the individual orders of kind index 0 ... 4; empty for another index.
QString KindId(int index);
// The kind index of an individual order's KADRS.ID (trimmed, any case); none for a text outside
// the five kinds ("ПО ПРЕДПРИЯТИЮ", "ШТАТ", anything else).
std::optional<int> OrderKind(const QString &kind);
// The description of kind index 0 ... 4 (the kind box's item, the order's FIO); empty otherwise.
QString KindDescription(int index);
// "-О" for leave, "-К" for the others.
QString KindLetter(int index);
// The MASSOT.ID_SYSTEM of the kind's document: the first seven letters of KindId and "_СП".
QString KindReportId(int index);
// The leading order number of a number text: the digits before the first "-", "/" or "\" (other
// characters before it skipped); 0 without digits.
int OrderNumberOf(const QString &number);
// What the list of linked orders shows for an order's kind; empty for other kinds.
QString LinkedOrderTitle(const QString &kind);

} // namespace payroll
