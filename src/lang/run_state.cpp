#include "lang/run_state.h"
#include "lang/tables/work_areas.h"

namespace lang {

namespace {
WorkAreas *gDefaultWorkAreas = nullptr;
}

WorkAreas *DefaultWorkAreas()
{
    return gDefaultWorkAreas;
}
void SetDefaultWorkAreas(WorkAreas *areas)
{
    gDefaultWorkAreas = areas;
}

LanguageState &languageState()
{
    static LanguageState state;
    return state;
}

std::atomic<bool> &cancelFlag()
{
    static std::atomic<bool> flag{false};
    return flag;
}

} // namespace lang
