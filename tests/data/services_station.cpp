// A second workstation for the record-service tests: registers workstation names in IDCOMP of
// a base, as many as asked, and prints the ID each got, one per line.
//   data_services_station <base folder> <name prefix> <count> [<start, ms since the epoch>]
// With a start time both workstations open the base first and then wait for the same moment,
// so that their registrations overlap.
#include "data/data_module.h"
#include "data/numbering.h"
#include "data/table_fields.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <iostream>

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    QCoreApplication app(argc, argv);
    xbase::Environment env;
    common::RecordingMessenger messenger;
    const QString base = QString::fromLocal8Bit(argv[1]);
    data::TDMform dm(env, messenger, base);
    dm.SetBaseFolder(base);
    const int count = std::atoi(argv[3]);
    if (!data::detail::openBase(dm, dm.TableIdComp, "IDCOMP", "COMP2"))
        return 1;
    if (argc > 4) {
        const qint64 start = QString::fromLatin1(argv[4]).toLongLong();
        QThread::msleep(std::max<qint64>(0, start - QDateTime::currentMSecsSinceEpoch()));
    }
    for (int i = 0; i < count; ++i) {
        const int id = data::IdComp(dm, QString::fromLocal8Bit(argv[2]) + QString::number(i));
        if (id == 0)
            for (const auto &m : messenger.messages)
                std::cerr << m.text.toStdString() << '\n';
        std::cout << id << std::endl;
    }
    return 0;
}
