#include "PoolWaits.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <dlfcn.h>
#include <execinfo.h>

namespace {

std::atomic<int> g_waits{0};

// Never destroyed: the check at the program's end reads them after the
// other statics are gone.
std::mutex& traceMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::vector<std::string>& traces()
{
    static auto* list = new std::vector<std::string>;
    return *list;
}

constexpr const char* kAcquire = "_ZN10QSemaphore7acquireEi";
constexpr std::size_t kKeptTraces = 64;

bool calledFromQtGui(void* returnAddress)
{
    Dl_info info{};
    return dladdr(returnAddress, &info) != 0 && info.dli_fname
        && std::string(info.dli_fname).find("libQt5Gui.so") != std::string::npos;
}

void keepTrace()
{
    void* frames[24];
    const int n = backtrace(frames, 24);
    char** names = backtrace_symbols(frames, n);
    std::string text;
    for (int i = 1; i < n; ++i) {
        text += names ? names[i] : "?";
        text += '\n';
    }
    std::free(names);
    std::lock_guard<std::mutex> lock(traceMutex());
    if (traces().size() < kKeptTraces)
        traces().push_back(text);
}

} // namespace

// QSemaphore::acquire(int), by its linker name: a definition in the program
// comes before QtCore's for every library that calls it. Only calls from
// QtGui count; QtCore's own calls to it never come here.
extern "C" void _ZN10QSemaphore7acquireEi(void* semaphore, int n)
{
    using Acquire = void (*)(void*, int);
    static const Acquire real = reinterpret_cast<Acquire>(dlsym(RTLD_NEXT, kAcquire));
    if (!real) {
        std::fprintf(stderr, "QSemaphore::acquire not found after the test program's own\n");
        std::abort();
    }
    if (calledFromQtGui(__builtin_return_address(0))) {
        keepTrace();
        ++g_waits;
    }
    real(semaphore, n);
}

namespace poolwaits {

int count() { return g_waits.load(); }

std::string trace(int index)
{
    std::lock_guard<std::mutex> lock(traceMutex());
    return index >= 0 && std::size_t(index) < traces().size() ? traces()[std::size_t(index)] : std::string();
}

bool inEffect()
{
    return dlsym(RTLD_DEFAULT, kAcquire) == reinterpret_cast<void*>(&_ZN10QSemaphore7acquireEi);
}

} // namespace poolwaits
