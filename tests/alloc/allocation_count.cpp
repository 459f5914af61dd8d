// allocation_count.cpp -- the replaced allocation functions and their counter
//
// Every replacement hands the work to the C library's own allocator
// (__libc_malloc and its kin), so memory from either side can be freed by
// the other. Nothing here allocates: the counter and the log are fixed
// storage, and the call stacks are written out with backtrace_symbols_fd.
#include "alloc/allocation_count.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#ifdef __GLIBC__
extern "C" {
// The C library's own entry points, declared by hand. The replacements at the end call them
// directly, since a replaced malloc that called malloc would call itself without end.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
void __libc_free(void* block);
}
// The operators below go straight to these and pass by the replaced malloc, so one new is counted
// once, not twice.
#define SNAKE40_RAW_MALLOC __libc_malloc
#define SNAKE40_RAW_FREE __libc_free
#define SNAKE40_RAW_MEMALIGN __libc_memalign
#else
// Here malloc itself is not replaced, so only allocations made through operator new are counted.
#define SNAKE40_RAW_MALLOC std::malloc
#define SNAKE40_RAW_FREE std::free
#define SNAKE40_RAW_MEMALIGN(alignment, size) std::aligned_alloc(alignment, size)
#endif

namespace snake40::alloc {
namespace {

constexpr int loggedRoom = 8;
constexpr int stackRoom = 16;

struct LoggedAllocation {
  std::size_t size = 0;
  void* stack[stackRoom] = {};
  int depth = 0;
};

// False until startCounting, so allocations made before then pass through uncounted.
std::atomic<bool> armed{false};
std::atomic<long> counted{0};
LoggedAllocation logged[loggedRoom];
int loggedCount = 0;
// Set while a stack is taken, so what backtrace itself may allocate is
// counted but not logged again.
thread_local bool logging = false;

// Counting comes before the check for room in the log: with ten allocations and none made by
// backtrace, counted reaches 10 while loggedCount stops at 8.
void note(std::size_t size) {
  if (!armed.load(std::memory_order_relaxed)) return;
  counted.fetch_add(1, std::memory_order_relaxed);
  if (logging || loggedCount >= loggedRoom) return;
  // Must be set before backtrace runs: an allocation in there comes back into note on the same
  // thread and would otherwise take a stack of its own.
  logging = true;
  LoggedAllocation& entry = logged[loggedCount++];
  entry.size = size;
  // backtrace returns how many addresses it stored, at most stackRoom; reportAllocations needs
  // that number to print only the filled part.
  entry.depth = backtrace(entry.stack, stackRoom);
  logging = false;
}

}  // namespace

void startCounting() {
  // The first backtrace loads the unwinder, which allocates: done here, unarmed.
  void* warmUp[2];
  backtrace(warmUp, 2);
  loggedCount = 0;
  counted.store(0);
  // Arming comes last, so the warm-up is not counted and nothing counted is wiped by the resets
  // above.
  armed.store(true);
}

// Count and log stay as they are until the next startCounting, so the stacks can still be reported
// afterwards.
long stopCounting() {
  armed.store(false);
  return counted.load();
}

// Call this after stopCounting: while armed, whatever the printing allocates would be counted too
// and could lengthen the log being walked.
void reportAllocations() {
  for (int i = 0; i < loggedCount; ++i) {
    std::fprintf(stderr, "allocation %d of %zu bytes, made by:\n", i + 1, logged[i].size);
    // backtrace_symbols_fd writes straight to the descriptor, past stdio, so the heading has to be
    // out first to stand above its stack.
    std::fflush(stderr);
    backtrace_symbols_fd(logged[i].stack, logged[i].depth, STDERR_FILENO);
  }
}

}  // namespace snake40::alloc

namespace {

void* countedAllocation(std::size_t size) {
  snake40::alloc::note(size);
  // operator new must give a real address even for 0 bytes, while malloc(0) may return null, which
  // newOrThrow would take for a failure. The size noted stays 0.
  return SNAKE40_RAW_MALLOC(size == 0 ? 1 : size);
}

void* countedAlignedAllocation(std::size_t size, std::size_t alignment) {
  snake40::alloc::note(size);
  return SNAKE40_RAW_MEMALIGN(alignment, size == 0 ? 1 : size);
}

void* newOrThrow(std::size_t size) {
  void* block = countedAllocation(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* alignedNewOrThrow(std::size_t size, std::align_val_t alignment) {
  void* block = countedAlignedAllocation(size, static_cast<std::size_t>(alignment));
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

// The global operators, every form.
void* operator new(std::size_t size) {
  return newOrThrow(size);
}
void* operator new[](std::size_t size) {
  return newOrThrow(size);
}
// The nothrow forms skip newOrThrow and hand a null straight to the caller.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return countedAllocation(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return countedAllocation(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return alignedNewOrThrow(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return alignedNewOrThrow(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return countedAlignedAllocation(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return countedAlignedAllocation(size, static_cast<std::size_t>(alignment));
}

// All the delete forms end in the same free, which takes aligned and plain blocks alike, so size
// and alignment are ignored.
void operator delete(void* block) noexcept {
  SNAKE40_RAW_FREE(block);
}
void operator delete[](void* block) noexcept {
  SNAKE40_RAW_FREE(block);
}
void operator delete(void* block, std::size_t) noexcept {
  SNAKE40_RAW_FREE(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  SNAKE40_RAW_FREE(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  SNAKE40_RAW_FREE(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  SNAKE40_RAW_FREE(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
  SNAKE40_RAW_FREE(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
  SNAKE40_RAW_FREE(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
  SNAKE40_RAW_FREE(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  SNAKE40_RAW_FREE(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  SNAKE40_RAW_FREE(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  SNAKE40_RAW_FREE(block);
}

#ifdef __GLIBC__
// The C library's allocation functions. The GNU C library lets a program
// define them; its own calls then come here too.
extern "C" {

void* malloc(std::size_t size) {
  snake40::alloc::note(size);
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
  snake40::alloc::note(count * size);
  return __libc_calloc(count, size);
}

// Each call counts as one allocation of the full new size, even one that shrinks a block.
void* realloc(void* block, std::size_t size) {
  snake40::alloc::note(size);
  return __libc_realloc(block, size);
}

void* reallocarray(void* block, std::size_t count, std::size_t size) {
  std::size_t total = 0;
  // A product too large for size_t fails before anything is noted, and the old block stays valid.
  if (__builtin_mul_overflow(count, size, &total)) {
    errno = ENOMEM;
    return nullptr;
  }
  // This reaches the replacement above, which does the noting; noting here as well would count the
  // call twice.
  return realloc(block, total);
}

void free(void* block) {
  __libc_free(block);
}

void* memalign(std::size_t alignment, std::size_t size) {
  snake40::alloc::note(size);
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
  snake40::alloc::note(size);
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
  // With 8-byte pointers, 16 passes; 4 is no multiple of 8, and 24 is one but no power of two (24
  // & 23 is 16), so both are refused, uncounted.
  if (alignment == 0 || alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
    return EINVAL;
  snake40::alloc::note(size);
  void* block = __libc_memalign(alignment, size);
  // Failure is told by the return value, and *result is left untouched.
  if (block == nullptr) return ENOMEM;
  *result = block;
  return 0;
}

void* valloc(std::size_t size) {
  snake40::alloc::note(size);
  return __libc_valloc(size);
}

// The size noted is the one asked for, not the whole pages handed out.
void* pvalloc(std::size_t size) {
  snake40::alloc::note(size);
  return __libc_pvalloc(size);
}

}  // extern "C"
#endif
