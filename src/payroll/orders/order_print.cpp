/*
 * Finds a report by its id and has the services print or run it. For an order document,
 * PrintOrderDocument() also moves the data module's KADRS cursor to the order's row, builds a
 * subject line from it and keeps that in DocumentSubject during the call. A report that is not
 * found is announced at the given control and ends the operation.
 */
#include "payroll/orders/order_print.h"

#include "data/record_services.h"
#include "data/table_fields.h"
#include "gui/services.h"
#include "payroll/orders/company_order.h"
#include "payroll/orders/order_kinds.h"
#include "payroll/staff/staff_change.h"

namespace payroll {

using namespace data::detail;

namespace {

// Returns 0 after showing the message, so callers only have to stop.
int reportOrSay(data::TDMform &dm, const QString &reportId, QObject *control)
{
    const int massot = data::FindOt(dm, reportId);
    if (massot == 0)
        dm.messenger().ErrorBox(control, MissingReportText(reportId));
    return massot;
}

// The order's subject in the data module's hand-over while its document is made, and gone
// afterwards however the print ends.
class SubjectWhilePrinting
{
public:
    SubjectWhilePrinting(data::TDMform &dm, const QString &subject) : dm_(dm)
    {
        dm_.DocumentSubject = subject;
    }
    ~SubjectWhilePrinting() { dm_.DocumentSubject.clear(); }
    SubjectWhilePrinting(const SubjectWhilePrinting &) = delete;
    SubjectWhilePrinting &operator=(const SubjectWhilePrinting &) = delete;

private:
    data::TDMform &dm_;
};

} // namespace

// Gives, for example, "О приеме сотрудников на работу № 7-К от 05.03.2024"; without a valid date
// the last part is left out. Orders of other IDs get an empty subject.
QString OrderSubject(const xbase::Table &kadrs)
{
    const QString id = trimmedTextOf(kadrs, "ID");
    QString what;
    if (id == kCompanyOrderId) {
        what = KindDescription(int(intOf(kadrs, "TYPEPR")));
        // A TYPEPR outside the known kinds has no description, so the text stored in FIO takes its
        // place.
        if (what.isEmpty())
            what = trimmedTextOf(kadrs, "FIO");
    } else if (id == kStaffChangeId) {
        what = QStringLiteral("Изменения в штатном расписании");
    } else {
        return {};
    }
    const QDate date = dateOf(kadrs, "DATP");
    return what + QStringLiteral(" № ") + trimmedTextOf(kadrs, "NUMP") +
           (date.isValid() ? QStringLiteral(" от ") + date.toString(QStringLiteral("dd.MM.yyyy"))
                           : QString());
}

QString MissingReportText(const QString &reportId)
{
    return QStringLiteral("Не нахожу отчет \"") + reportId + QLatin1Char('"');
}

bool PrintOrderDocument(data::TDMform &dm, gui::Services &services, const QString &reportId,
                        uint32_t kadrsRecNo, QObject *control)
{
    // The report is looked up first, so a missing one leaves the KADRS cursor where it was.
    const int massot = reportOrSay(dm, reportId, control);
    if (massot == 0)
        return false;
    if (!openBase(dm, dm.TableKadrs, "KADRS", "KD1"))
        return false;
    QString subject;
    try {
        // This is the data module's shared cursor, and it remains on the order's row afterwards.
        dm.TableKadrs->goTo(kadrsRecNo);
        subject = OrderSubject(*dm.TableKadrs.get());
    } catch (const std::exception &e) {
        return reportError(dm, e);
    }
    // The object needs a name: an unnamed temporary would be destroyed at the end of this
    // statement and clear the subject before printing.
    const SubjectWhilePrinting captioned(dm, subject);
    return services.PrintEmployeeDocument(massot) == gui::ServiceAnswer::Done;
}

bool OpenReportById(data::TDMform &dm, gui::Services &services, const QString &reportId,
                    QObject *control)
{
    const int massot = reportOrSay(dm, reportId, control);
    // The report runs without an order row, so DocumentSubject is left alone.
    return massot != 0 && services.RunReport(massot) == gui::ServiceAnswer::Done;
}

} // namespace payroll
