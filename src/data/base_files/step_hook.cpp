#include "data/base_files/step_hook.h"

namespace data {

namespace {

StepHook &hook()
{
    static StepHook h;
    return h;
}

} // namespace

void SetStepHook(StepHook h)
{
    hook() = std::move(h);
}

void PassStep(const QString &step)
{
    if (hook())
        hook()(step);
}

} // namespace data
