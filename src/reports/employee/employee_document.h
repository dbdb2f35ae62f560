// The one-employee document: a definition of the kind "DOC" filled for the current employee
// (SPRRAB's current row) and shown at once, as the toolbar's document buttons, the report menu
// of the lists, the record window and the orders window ask for it (the pay sheet, a
// certificate, an order printout).
//
// One call, in order: the pay month as the period; the language's run state emptied; the
// employee's pay calculated again; the definition's variables, the month interval (PUT_DATE)
// and the parameters asked; the code compiled; one document, or one a month (MONTH), each
// filled from the definition's template by its per-document code and its entries; the
// documents put on pages (AUTOLIST by height, else STRLIST a page); the result saved as
// txt\Temp<n>.rvf and shown in a document window. Only one run or document at a time
// (data::RunLock); every way a call ends releases it and leaves no half-built window.
#pragma once

#include "reports/definitions/text_entries.h"

#include <QString>

#include <functional>
#include <vector>

namespace common {
class Messenger;
}
namespace data {
class TDMform;
}
namespace gui {
struct DocumentWindowRequest;
}
namespace lang {
class MainCalculation;
}
namespace richtext {
class Document;
}

namespace reports {

class ReportWorkspace;

// What the document asks of the windows around it; tests give scripted answers.
class EmployeeDocumentHost
{
public:
    virtual ~EmployeeDocumentHost() = default;
    virtual common::Messenger &messenger() = 0;
    // The month interval (keys "yyyymm", changed in place); true when confirmed. Hosts without
    // the month-interval dialog answer Unavailable.
    enum class Interval
    {
        Confirmed,
        Cancelled,
        Unavailable,
    };
    virtual Interval AskInterval(QString &fromKey, QString &toKey, const QString &caption) = 0;
    // The parameter dialog over the definition's parameters (Init changed in place); true when
    // confirmed.
    virtual bool AskParameters(std::vector<InfoParm> &params) = 0;
    // The progress window of a document with many entries: position 0 opens it, a position at
    // the maximum closes it.
    virtual void Progress(int maximum, int position) = 0;
    virtual void ProcessEvents() = 0;
    virtual bool ShowDocument(const gui::DocumentWindowRequest &request) = 0;
};

struct EmployeeDocumentSetup
{
    // The program's compiled main calculation; nullptr: the pay is not calculated again.
    lang::MainCalculation *mainCalculation = nullptr;
    // The buffers the document is built in: the process workspace unless given.
    ReportWorkspace *workspace = nullptr;
    // The page arrangement's measures (tests inject them): the filled copy's height and the
    // page's text height, in one unit. Empty: laid out on the definition's page.
    std::function<double(richtext::Document &copy)> copyHeight;
    std::function<double()> pageHeight;
};

// The one-employee document of the MASSOT row recNo (below 1: the row with TYPEOT 1). False
// when it was not made: the reason was told (or the user cancelled).
bool PrintEmployeeDocument(data::TDMform &dm, EmployeeDocumentHost &host,
                           const EmployeeDocumentSetup &setup, int recNo);

// The result file of the workstation's one-employee documents, relative to the base folder.
QString EmployeeDocumentFile(int tempFileNumber);

} // namespace reports
