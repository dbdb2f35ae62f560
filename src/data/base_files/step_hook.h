// The named steps of operations that change many files of a base, for tests of crash safety.
//
// The all-or-nothing replace and every operation built on it call PassStep after each step
// that is on disk ("prepared", "rename dbf/ZARVX.DBF" ...). A test sets a hook that ends the
// process at a chosen step, then runs the recovery of the next start and checks that the base
// is wholly as it was or wholly as it is meant to become. Nothing is called without a hook.
#pragma once

#include <QString>

#include <functional>

namespace data {

using StepHook = std::function<void(const QString &step)>;
void SetStepHook(StepHook hook);
void PassStep(const QString &step);

} // namespace data
