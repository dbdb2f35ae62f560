// A second workstation for the FORMS store tests.
//   data_forms_station <base> copy <oper> <start, ms since the epoch> <kind>...
//       opens the list layout of each kind as operator <oper> once the start time has come
//       (so that two stations make their copies at the same moment) and prints, per kind, the
//       record number and OPER of the row it got;
//   data_forms_station <base> lock <recno>
//       locks that FORMS record, prints "ok" and keeps the lock until its input closes;
//   data_forms_station <base> write <kind> <oper> <text>
//       writes <text> into LIST of the row (kind, "", oper) and prints "written" or "failed"
//       and the message on the next lines. Started as root, it first becomes the unprivileged
//       user "nobody", for whom a read-only file is really read-only.
#include "data/data_module.h"
#include "data/forms_store.h"
#include "data/user_info.h"

#include "xbase/environment.h"
#include "xbase/table.h"

#include <QDateTime>
#include <QThread>

#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

int lockRecord(const std::string &base, uint32_t recNo)
{
    xbase::Environment env;
    xbase::OpenOptions o;
    o.path = base + "/DBF/FORMS";
    auto t = env.open(o);
    if (!t->lockRecord(recNo)) {
        std::cout << "error lock" << std::endl;
        return 1;
    }
    std::cout << "ok" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

bool becomeNobody()
{
    constexpr uid_t kNobody = 65534;
    return ::geteuid() != 0 || (::setgid(kNobody) == 0 && ::setuid(kNobody) == 0);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    const std::string base = argv[1];
    const std::string command = argv[2];
    if (command == "lock")
        return lockRecord(base, uint32_t(std::stoul(argv[3])));
    if (command == "write" && !becomeNobody())
        return 3;

    xbase::Environment env;
    common::RecordingMessenger messenger;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    data::TDMform dm(env, messenger, folder);
    dm.SetBaseFolder(folder);
    data::UserInfo user;
    data::FormsStore store(dm, user);

    if (command == "write" && argc >= 6) {
        const data::FormsWrite w =
            store.writeMemo({QString::fromLocal8Bit(argv[3]), {}, std::atoi(argv[4])},
                            data::FormsMemo::List, QString::fromLocal8Bit(argv[5]));
        std::cout << (w.written ? "written" : "failed") << '\n'
                  << w.message.toStdString() << std::endl;
        return 0;
    }
    if (command == "copy" && argc >= 6) {
        user.UserId = std::atoi(argv[3]);
        const qint64 start = QString::fromLatin1(argv[4]).toLongLong();
        QThread::msleep(std::max<qint64>(0, start - QDateTime::currentMSecsSinceEpoch()));
        for (int i = 5; i < argc; ++i) {
            const data::FormsRow row = store.listLayout(QString::fromLocal8Bit(argv[i]), {});
            std::cout << row.recNo << ' ' << row.oper << std::endl;
        }
        return 0;
    }
    return 2;
}
