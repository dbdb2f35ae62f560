#include "reports/employee/employee_document_service.h"

#include "reports/employee/employee_document.h"
#include "reports/runner/parms_form.h"

#include "gui/report_progress.h"
#include "gui/services.h"
#include "gui/window_host.h"

#include <QApplication>

namespace reports {

namespace {

class WindowDocumentHost final : public EmployeeDocumentHost
{
public:
    explicit WindowDocumentHost(gui::WindowHost &host) : host_(host) {}

    common::Messenger &messenger() override { return host_.messenger(); }
    Interval AskInterval(QString &fromKey, QString &toKey, const QString &caption) override
    {
        switch (host_.services().AskMonthInterval(fromKey, toKey, caption)) {
        case gui::ServiceAnswer::Done:
            return Interval::Confirmed;
        case gui::ServiceAnswer::Refused:
            return Interval::Cancelled;
        default:
            return Interval::Unavailable;
        }
    }
    bool AskParameters(std::vector<InfoParm> &params) override
    {
        return TFormParms::Execute(params, QStringLiteral("ot"), int(params.size()),
                                   *host_.dataModule(), QApplication::activeWindow());
    }
    void Progress(int maximum, int position) override
    {
        gui::ExecuteProgress(host_, maximum, position, QString(), QString());
    }
    void ProcessEvents() override { QCoreApplication::processEvents(); }
    bool ShowDocument(const gui::DocumentWindowRequest &request) override
    {
        return host_.services().OpenDocumentWindow(request) == gui::ServiceAnswer::Done;
    }

private:
    gui::WindowHost &host_;
};

} // namespace

bool PrintEmployeeDocumentFor(gui::WindowHost &host, int massotRecNo)
{
    if (!host.dataModule())
        return false;
    WindowDocumentHost documentHost(host);
    EmployeeDocumentSetup setup;
    setup.mainCalculation = host.mainCalculation();
    return PrintEmployeeDocument(*host.dataModule(), documentHost, setup, massotRecNo);
}

} // namespace reports
