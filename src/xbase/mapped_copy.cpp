#include "xbase/mapped_copy.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <mutex>

namespace xbase {

namespace {

// Where a copy of this thread goes back to when its read faults; null outside a copy.
thread_local sigjmp_buf *copyUnderWay = nullptr;
struct sigaction previousAction;

void onBusError(int signal, siginfo_t *info, void *context)
{
    if (sigjmp_buf *back = copyUnderWay) {
        copyUnderWay = nullptr;
        siglongjmp(*back, 1);
    }
    // Not a copy of ours: whoever handled the signal before does, or the default action (the
    // faulting instruction runs again and the signal ends the process as it would have).
    if (previousAction.sa_flags & SA_SIGINFO) {
        previousAction.sa_sigaction(signal, info, context);
    } else if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN) {
        previousAction.sa_handler(signal);
    } else {
        sigaction(SIGBUS, &previousAction, nullptr);
    }
}

void installHandler()
{
    struct sigaction action = {};
    action.sa_sigaction = onBusError;
    // The handler leaves by a jump, never by returning: the signal must not stay blocked then
    // (the jump keeps the mask as it is, without a system call).
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previousAction);
}

} // namespace

bool copyFromMapping(char *to, const char *from, size_t size) noexcept
{
    static std::once_flag installed;
    std::call_once(installed, installHandler);
    sigjmp_buf back;
    if (sigsetjmp(back, 0) != 0)
        return false; // the handler cleared copyUnderWay
    copyUnderWay = &back;
    std::atomic_signal_fence(std::memory_order_seq_cst); // the copy stays between the two
    std::memcpy(to, from, size);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    copyUnderWay = nullptr;
    return true;
}

} // namespace xbase
