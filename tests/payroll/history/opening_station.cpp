// A second workstation for the opening-data tests: opens a base as a start does, waits for a
// moment both workstations were given, and saves opening data as the windows do, printing "done"
// or "error <message>".
//   payroll_opening_station <base folder> <personnel number> <years> <start, ms since the epoch>
// For each of the years 2000, 2001 ... it saves an amount of type 296 into every month, so that
// two workstations started alike add the same months at the same moments.
#include "../closing/closing_station.h"

#include "payroll/history/month_amount.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <iostream>

int main(int argc, char **argv)
{
    if (argc < 5)
        return 2;
    QCoreApplication app(argc, argv);
    common::RecordingMessenger messenger;
    closingtest::Station station(QString::fromLocal8Bit(argv[1]), messenger);
    if (!station.open()) {
        std::cout << "error the base did not open" << std::endl;
        return 1;
    }
    const qint64 tn = std::atoll(argv[2]);
    const int years = std::atoi(argv[3]);
    const qint64 start = QString::fromLatin1(argv[4]).toLongLong();
    payroll::MonthAmounts amounts(station.dm());
    QThread::msleep(std::max<qint64>(0, start - QDateTime::currentMSecsSinceEpoch()));
    try {
        for (int y = 0; y < years; ++y)
            for (int m = 1; m <= 12; ++m)
                amounts.SaveMonthAmount(tn, 296, 1000 + m, QDate(2000 + y, m, 1));
    } catch (const std::exception &e) {
        std::cout << "error " << e.what() << std::endl;
        return 1;
    }
    std::cout << "done" << std::endl;
    return 0;
}
