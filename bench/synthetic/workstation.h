// A workstation on a base for the benchmarks of windows: the data module over the base's folder
// and a window host that keeps child windows offscreen and records the messages they give; and
// the main of such a benchmark.
#pragma once

#include "data/data_module.h"
#include "fake_window_host.h"
#include "xbase/environment.h"

#include <filesystem>
#include <functional>
#include <string>

namespace payrollbench {

struct Workstation
{
    explicit Workstation(const std::filesystem::path &base);
    ~Workstation();
    Workstation(const Workstation &) = delete;
    Workstation &operator=(const Workstation &) = delete;

    // True when nothing was shown to the user. Otherwise the first messages go to stderr: a
    // figure taken over a failure is worth nothing without what failed.
    bool quiet() const;

    xbase::Environment env;
    gui::FakeWindowHost host;
    data::TDMform dm;
};

// Runs the benchmarks registered so far in a QApplication, offscreen unless QT_QPA_PLATFORM
// names another platform. 0.
int runOffscreen(int argc, char **argv);

// The main of a benchmark of windows over a synthetic base of `employees` (a GeneratedBase
// named `name`, so "--base DIR" keeps it): the base made, `prepare` run over its folder, then
// runOffscreen. 1, with the reason on stderr, when the base cannot be made or prepared.
int runOverSyntheticBase(int argc, char **argv, const std::string &name, int employees,
                         const std::function<void(const std::filesystem::path &)> &prepare);

} // namespace payrollbench
