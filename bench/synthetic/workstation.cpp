#include "workstation.h"

#include "synthetic_base.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace payrollbench {

Workstation::Workstation(const std::filesystem::path &base) : dm(env, host.messages, QString())
{
    dm.SetBaseFolder(QString::fromStdString(base.string()));
    host.dm = &dm;
}

Workstation::~Workstation()
{
    dm.CloseAllFiles();
}

bool Workstation::quiet() const
{
    const auto &shown = host.messages.messages;
    for (size_t i = 0; i < shown.size() && i < 3; ++i)
        std::fprintf(stderr, "message: %s\n", shown[i].text.toUtf8().constData());
    return shown.empty();
}

int runOffscreen(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

int runOverSyntheticBase(int argc, char **argv, const std::string &name, int employees,
                         const std::function<void(const std::filesystem::path &)> &prepare)
{
    std::unique_ptr<GeneratedBase> base;
    try {
        base = std::make_unique<GeneratedBase>(argc, argv, name, MARDIAN_SOURCE_DIR "/base",
                                               employees);
        prepare(base->path());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return runOffscreen(argc, argv);
}

} // namespace payrollbench
