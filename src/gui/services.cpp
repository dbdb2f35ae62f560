#include "gui/services.h"

namespace gui {

namespace {

template <typename Fn> void take(Fn &mine, const Fn &given)
{
    if (given)
        mine = given;
}

// Runs a provided handler; an entry nobody provided answers NotAvailable.
template <typename Fn, typename... Args> ServiceAnswer call(const Fn &handler, Args &&...args)
{
    if (!handler)
        return ServiceAnswer::NotAvailable;
    // A copy: the handler may provide new handlers while it runs.
    const Fn run = handler;
    return run(std::forward<Args>(args)...) ? ServiceAnswer::Done : ServiceAnswer::Refused;
}

} // namespace

void Services::provide(const Handlers &h)
{
    take(handlers_.RunReport, h.RunReport);
    take(handlers_.PrintEmployeeDocument, h.PrintEmployeeDocument);
    take(handlers_.OpenDocumentWindow, h.OpenDocumentWindow);
    take(handlers_.OpenList, h.OpenList);
    take(handlers_.PickRecord, h.PickRecord);
    take(handlers_.OpenRecordWindow, h.OpenRecordWindow);
    take(handlers_.OpenPayEntries, h.OpenPayEntries);
    take(handlers_.OpenEmployeeArchive, h.OpenEmployeeArchive);
    take(handlers_.AskMonthInterval, h.AskMonthInterval);
    take(handlers_.OpenReferenceBook, h.OpenReferenceBook);
    take(handlers_.OpenStatementLine, h.OpenStatementLine);
    take(handlers_.OpenStatement, h.OpenStatement);
    take(handlers_.OpenCompanyOrder, h.OpenCompanyOrder);
    take(handlers_.OpenStaffChangeOrder, h.OpenStaffChangeOrder);
    take(handlers_.OpenAddressWindow, h.OpenAddressWindow);
    emit changed();
}

bool Services::available(Entry entry) const
{
    switch (entry) {
    case Entry::RunReport:
        return bool(handlers_.RunReport);
    case Entry::PrintEmployeeDocument:
        return bool(handlers_.PrintEmployeeDocument);
    case Entry::OpenDocumentWindow:
        return bool(handlers_.OpenDocumentWindow);
    case Entry::OpenList:
        return bool(handlers_.OpenList);
    case Entry::PickRecord:
        return bool(handlers_.PickRecord);
    case Entry::OpenRecordWindow:
        return bool(handlers_.OpenRecordWindow);
    case Entry::OpenPayEntries:
        return bool(handlers_.OpenPayEntries);
    case Entry::OpenEmployeeArchive:
        return bool(handlers_.OpenEmployeeArchive);
    case Entry::AskMonthInterval:
        return bool(handlers_.AskMonthInterval);
    case Entry::OpenReferenceBook:
        return bool(handlers_.OpenReferenceBook);
    case Entry::OpenStatementLine:
        return bool(handlers_.OpenStatementLine);
    case Entry::OpenStatement:
        return bool(handlers_.OpenStatement);
    case Entry::OpenCompanyOrder:
        return bool(handlers_.OpenCompanyOrder);
    case Entry::OpenStaffChangeOrder:
        return bool(handlers_.OpenStaffChangeOrder);
    case Entry::OpenAddressWindow:
        return bool(handlers_.OpenAddressWindow);
    }
    return false;
}

ServiceAnswer Services::RunReport(int massotRecNo)
{
    return call(handlers_.RunReport, massotRecNo);
}

ServiceAnswer Services::PrintEmployeeDocument(int massotRecNo)
{
    return call(handlers_.PrintEmployeeDocument, massotRecNo);
}

ServiceAnswer Services::OpenDocumentWindow(const DocumentWindowRequest &request)
{
    return call(handlers_.OpenDocumentWindow, request);
}

ServiceAnswer Services::OpenList(const ListRequest &request)
{
    return call(handlers_.OpenList, request);
}

ServiceAnswer Services::PickRecord(const PickRequest &request)
{
    return call(handlers_.PickRecord, request);
}

ServiceAnswer Services::OpenRecordWindow(const RecordRequest &request)
{
    return call(handlers_.OpenRecordWindow, request);
}

ServiceAnswer Services::OpenPayEntries(int zarvxRecNo, PayEntriesMode mode)
{
    return call(handlers_.OpenPayEntries, zarvxRecNo, mode);
}

ServiceAnswer Services::OpenEmployeeArchive()
{
    return call(handlers_.OpenEmployeeArchive);
}

ServiceAnswer Services::AskMonthInterval(QString &fromMonth, QString &toMonth,
                                         const QString &caption, const QString &limit)
{
    return call(handlers_.AskMonthInterval, fromMonth, toMonth, caption, limit);
}

ServiceAnswer Services::OpenReferenceBook(const ReferenceBookRequest &request)
{
    return call(handlers_.OpenReferenceBook, request);
}

ServiceAnswer Services::OpenStatementLine(const StatementLineRequest &request)
{
    return call(handlers_.OpenStatementLine, request);
}

ServiceAnswer Services::OpenStatement(const StatementRequest &request)
{
    return call(handlers_.OpenStatement, request);
}

ServiceAnswer Services::OpenCompanyOrder(const OrderRequest &request)
{
    return call(handlers_.OpenCompanyOrder, request);
}

ServiceAnswer Services::OpenStaffChangeOrder(const OrderRequest &request)
{
    return call(handlers_.OpenStaffChangeOrder, request);
}

ServiceAnswer Services::OpenAddressWindow(const AddressRequest &request)
{
    return call(handlers_.OpenAddressWindow, request);
}

} // namespace gui
