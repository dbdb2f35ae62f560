// A workstation that loads the classifier headless, for the kill tests of the KLADR loader. Built
// with the tests, never installed.
//
//   kladr_tool BASE SOURCE [--clear] [--kill-at STEP] [--kill-after N]
//       loads SOURCE into BASE with every region but 01 marked; prints "step <name>" for every
//       step passed, then "done" or "failed"; SIGKILL when STEP is passed or at the N-th step
#include "../../data/printing_messenger.h"

#include "data/base_files/step_hook.h"
#include "data/data_module.h"
#include "payroll/kladr/kladr_loader.h"
#include "xbase/environment.h"

#include <QCoreApplication>

#include <csignal>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    bool clear = false;
    std::string killAt;
    int killAfter = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--clear")
            clear = true;
        else if (a == "--kill-at" && i + 1 < argc)
            killAt = argv[++i];
        else if (a == "--kill-after" && i + 1 < argc)
            killAfter = std::stoi(argv[++i]);
    }
    int passed = 0;
    data::SetStepHook([&](const QString &step) {
        std::cout << "step " << step.toStdString() << std::endl;
        if (step.toStdString() == killAt || ++passed == killAfter)
            ::raise(SIGKILL);
    });
    xbase::Environment env;
    testtools::PrintingMessenger messenger(common::DialogResult::Yes);
    const QString base = QString::fromLocal8Bit(argv[1]);
    data::TDMform dm(env, messenger, base);
    dm.SetBaseFolder(base);
    dm.OpenApDBF(dm.TableSet, {QStringLiteral("DBF\\"), QStringLiteral("ZSETUP")});
    payroll::KladrLoader loader(dm, messenger);
    if (!loader.LoadRegions())
        return 1;
    for (size_t i = 0; i < loader.regions().size(); ++i)
        if (loader.regions()[i].number == 1)
            loader.setMarked(int(i), false);
    loader.setFolder(QString::fromLocal8Bit(argv[2]));
    loader.clearFirst = clear;
    const bool done = loader.Load(nullptr).outcome == payroll::KladrLoader::Result::Loaded;
    dm.CloseAllFiles();
    std::cout << (done ? "done" : "failed") << std::endl;
    return done ? 0 : 1;
}
