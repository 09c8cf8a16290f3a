// Linked into every test under the sanitizers. Their allocators map each block
// above 128 KB afresh and unmap it on free, so that every picture a test makes
// costs a page fault per 4 KB it touches, and on a virtual machine a fault is
// dear. Asked for huge pages on its whole 2 MB stretches (the kernel gives them
// only on request), a block takes one fault per 2 MB: the picture tests took a
// fifth to a half less CPU time. What is checked stays the same; only how the
// kernel backs the memory changes. Release tests get the same from glibc's
// malloc (GLIBC_TUNABLES, tests/CMakeLists.txt).
#if defined(__linux__) && (defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__))

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;

// Runs inside the allocator for every block: no allocation, no intercepted call.
void adviseHuge(const volatile void* block, std::size_t size)
{
    if (size < kHugePage)
        return;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + size) & ~(kHugePage - 1);
    if (end > begin)
        syscall(SYS_madvise, begin, end - begin, MADV_HUGEPAGE);
}

void onFree(const volatile void*) {}

// Both hooks are needed: the sanitizers refuse to install a null one.
const int installed = __sanitizer_install_malloc_and_free_hooks(adviseHuge, onFree);

} // namespace

#endif
