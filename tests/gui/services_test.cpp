// The one way between the window libraries: entries answer NotAvailable until a subsystem
// provides them, then run its handler.
#include "gui/services.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using gui::ServiceAnswer;
using Entry = gui::Services::Entry;

TEST(ServicesTest, EntriesAreNotAvailableUntilProvidedThenRunTheProvidersHandler)
{
    gui::Services services;
    QSignalSpy changed(&services, &gui::Services::changed);
    const Entry all[] = {Entry::RunReport,          Entry::PrintEmployeeDocument,
                         Entry::OpenDocumentWindow, Entry::OpenList,
                         Entry::PickRecord,         Entry::OpenRecordWindow,
                         Entry::OpenPayEntries,     Entry::OpenEmployeeArchive,
                         Entry::AskMonthInterval,   Entry::OpenReferenceBook,
                         Entry::OpenStatementLine,  Entry::OpenStatement,
                         Entry::OpenCompanyOrder,   Entry::OpenStaffChangeOrder};
    for (Entry e : all)
        EXPECT_FALSE(services.available(e)) << int(e);
    QString from = QStringLiteral("202401"), to = QStringLiteral("202403");
    EXPECT_EQ(services.RunReport(3), ServiceAnswer::NotAvailable);
    EXPECT_EQ(services.OpenList({QStringLiteral("SR"), {}, 0}), ServiceAnswer::NotAvailable);
    EXPECT_EQ(services.AskMonthInterval(from, to, {}), ServiceAnswer::NotAvailable);
    EXPECT_EQ(from, "202401") << "nothing is touched by an entry nobody provides";

    // The lists come: only their entries become available.
    std::vector<QString> lists;
    services.provide({.OpenList = [&lists](const gui::ListRequest &r) {
        lists.push_back(r.kind + QLatin1Char('|') + r.key);
        return r.kind != QLatin1String("XX"); // an unknown kind is refused
    }});
    EXPECT_EQ(changed.count(), 1);
    for (Entry e : all)
        EXPECT_EQ(services.available(e), e == Entry::OpenList) << int(e);
    EXPECT_EQ(services.OpenList({QStringLiteral("KADRS"), QStringLiteral("    12"), 0}),
              ServiceAnswer::Done);
    EXPECT_EQ(services.OpenList({QStringLiteral("XX"), {}, 0}), ServiceAnswer::Refused);
    EXPECT_EQ(lists, (std::vector<QString>{"KADRS|    12", "XX|"}));

    // Payroll's month interval writes the chosen months back.
    services.provide(
        {.AskMonthInterval = [](QString &f, QString &t, const QString &, const QString &) {
            f = QStringLiteral("202402");
            t = QStringLiteral("202402");
            return true;
        }});
    EXPECT_TRUE(services.available(Entry::OpenList)) << "a later provider keeps the earlier ones";
    EXPECT_EQ(services.AskMonthInterval(from, to, QStringLiteral("Период")), ServiceAnswer::Done);
    EXPECT_EQ(from + to, "202402202402");
}
