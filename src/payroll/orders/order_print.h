// The documents of HR orders and of the staff schedule, found by their MASSOT.ID_SYSTEM. A
// document that is not in the base is named in "Не нахожу отчет "<id>"" and nothing runs.
#pragma once

#include <QString>

#include <cstdint>

class QObject;

namespace data {
class TDMform;
}
namespace gui {
class Services;
}
namespace xbase {
class Table;
}

namespace payroll {

// "Не нахожу отчет "<id>"".
QString MissingReportText(const QString &reportId);

// Puts the data module's TableKadrs (tag KD1) on the order's row, so that the document's
// programs see the order through the KADRS work area, and runs the one-employee document of the
// report, its window captioned by the order (OrderSubject), not by whoever the employee list
// stands on. False when the report is missing or the order cannot be reached (the message was
// shown at the control) or the document refused.
bool PrintOrderDocument(data::TDMform &dm, gui::Services &services, const QString &reportId,
                        uint32_t kadrsRecNo, QObject *control = nullptr);

// What a printed order is: its kind, number and date, "О приеме сотрудников на работу № 3-К от
// 12.01.2026" for a company-wide order, "Изменения в штатном расписании № 2-Ш от 05.12.2025"
// for a staff change, from the KADRS row the table stands on. Empty for another kind of row.
QString OrderSubject(const xbase::Table &kadrs);

// Opens the report runner on the report. False when it is missing (the message was shown).
bool OpenReportById(data::TDMform &dm, gui::Services &services, const QString &reportId,
                    QObject *control = nullptr);

} // namespace payroll
