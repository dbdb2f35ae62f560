/*
 * Keeps the registered callbacks in one function-local static, built on first use; a set entry can
 * be replaced but not cleared again.
 */
#include "reports/runner/runner_hooks.h"

namespace reports {

namespace {

RunnerHooks &hooks()
{
    static RunnerHooks registered;
    return registered;
}

} // namespace

void SetRunnerHooks(const RunnerHooks &given)
{
    if (given.OpenDocumentation)
        hooks().OpenDocumentation = given.OpenDocumentation;
    if (given.CopyMadeFiles)
        hooks().CopyMadeFiles = given.CopyMadeFiles;
}

const RunnerHooks &CurrentRunnerHooks()
{
    return hooks();
}

} // namespace reports
