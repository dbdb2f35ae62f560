// A scripted host of the one-employee document: the interval and parameters it answers, and
// what the document showed and asked.
#pragma once

#include "reports/employee/employee_document.h"

#include "common/messenger.h"
#include "gui/services.h"

#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace employeetest {

using reports::EmployeeDocumentHost;
using reports::InfoParm;

class ScriptedDocumentHost : public EmployeeDocumentHost
{
public:
    common::Messenger &messenger() override { return *messages; }
    using Interval = EmployeeDocumentHost::Interval;
    Interval AskInterval(QString &fromKey, QString &toKey, const QString &caption) override
    {
        asked.push_back({fromKey, toKey, caption});
        if (intervalAnswer != Interval::Unavailable) {
            fromKey = chosenFrom;
            toKey = chosenTo;
        }
        return intervalAnswer;
    }
    bool AskParameters(std::vector<InfoParm> &params) override
    {
        shownParameters = params;
        return answerParameters ? answerParameters(params) : true;
    }
    void Progress(int maximum, int position) override { progress.push_back({maximum, position}); }
    void ProcessEvents() override { ++events; }
    bool ShowDocument(const gui::DocumentWindowRequest &request) override
    {
        shown.push_back(request);
        return true;
    }

    common::RecordingMessenger *messages = nullptr; // the data module's, so all is in one place
    Interval intervalAnswer = Interval::Confirmed;
    QString chosenFrom = QStringLiteral("202401"), chosenTo = QStringLiteral("202403");
    std::vector<QStringList> asked;
    std::function<bool(std::vector<InfoParm> &)> answerParameters;
    std::vector<InfoParm> shownParameters;
    std::vector<std::pair<int, int>> progress;
    int events = 0;
    std::vector<gui::DocumentWindowRequest> shown;
};

} // namespace employeetest
