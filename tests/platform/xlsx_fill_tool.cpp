// The workbook filler as a process of its own, for the kill test: fills A1 of sheet 1 of
// SOURCE with VALUE into TARGET, and with --kill-at STEP ends itself by SIGKILL at that step:
// "filled" (every cell set, nothing written yet) or "written" (the new archive written beside
// the target, not yet verified and renamed over it).
//     xlsx_fill_tool SOURCE TARGET VALUE [--kill-at STEP]
#include "platform/xlsx_filler.h"
#include "platform/zip_archive.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 6)
        return 2;
    const QString step = argc == 6 && std::strcmp(argv[4], "--kill-at") == 0
                             ? QString::fromLatin1(argv[5])
                             : QString();
    if (step == QLatin1String("written"))
        platform::SetZipVerifyHook([](const QString &) { std::raise(SIGKILL); });
    platform::WorkbookFiller filler;
    if (!filler.open(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "%s\n", qPrintable(filler.damage()));
        return 1;
    }
    if (!filler.setCell({1, QStringLiteral("A1"), QString::fromLocal8Bit(argv[3])}).isEmpty())
        return 1;
    if (step == QLatin1String("filled"))
        std::raise(SIGKILL);
    const QString error = filler.save(QString::fromLocal8Bit(argv[2]));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
