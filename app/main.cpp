// This file defines operator new and delete as malloc and free: GCC's pairing check cannot see
// that once they are inlined into the same file.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <vector>

#include "app/App.h"
#include "app/RunStats.h"

// The counting allocator of --stats: every allocation of the process goes through here and is
// counted while a measured frame runs. Sanitizer builds keep their own allocator.
#ifndef __SANITIZE_ADDRESS__
#define IW_COUNTING_ALLOCATOR 1
namespace {

// IW_ALLOC_TRACE=1 also records where counted allocations come from (call stacks in fixed
// storage, so recording allocates nothing) and prints the commonest at exit.
constexpr int kTraceDepth = 24;
constexpr int kTraceSlots = 20000;
struct TraceSlot {
  void* frames[kTraceDepth];
  int depth;
};
TraceSlot g_trace[kTraceSlots];
std::atomic<int> g_traced{0};
bool g_tracing = false;
thread_local bool t_inTrace = false;

// Not inlined: the trace drops exactly two frames of its own.
__attribute__((noinline)) void record() {
  if (t_inTrace) return;
  const int i = g_traced.fetch_add(1, std::memory_order_relaxed);
  if (i >= kTraceSlots) return;
  t_inTrace = true;
  g_trace[i].depth = backtrace(g_trace[i].frames, kTraceDepth);
  t_inTrace = false;
}

void printTrace() {
  const int n = std::min(g_traced.load(), kTraceSlots);
  std::map<std::vector<void*>, int> stacks;
  for (int i = 0; i < n; ++i) {
    // Frames 0 and 1 are this file's own (record, operator new).
    std::vector<void*> key(g_trace[i].frames + std::min(2, g_trace[i].depth), g_trace[i].frames + g_trace[i].depth);
    ++stacks[key];
  }
  std::vector<std::pair<int, std::vector<void*>>> order;
  for (auto& [k, c] : stacks) order.emplace_back(c, k);
  std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
  std::fprintf(stderr, "allocation trace: %d counted allocations recorded, %zu call stacks; the commonest:\n", n,
               order.size());
  for (size_t i = 0; i < order.size() && i < 200; ++i) {
    std::fprintf(stderr, "--- %d allocations\n", order[i].first);
    backtrace_symbols_fd(order[i].second.data(), int(order[i].second.size()), 2);
  }
}

}  // namespace

__attribute__((noinline)) void* operator new(std::size_t n) {
  if (iw::alloc::counting.load(std::memory_order_relaxed)) {
    iw::alloc::count.fetch_add(1, std::memory_order_relaxed);
    if (g_tracing) record();
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return ::operator new(n, std::nothrow); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

int main(int argc, char** argv) {
#ifdef IW_COUNTING_ALLOCATOR
  iw::alloc::installed = true;
  if (const char* t = std::getenv("IW_ALLOC_TRACE"); t && *t && *t != '0') {
    void* warm[2];
    backtrace(warm, 2);  // the first call loads the unwinder, which allocates
    g_tracing = true;
  }
  const int code = iw::runApp(argc, argv);
  if (g_tracing) printTrace();
  return code;
#else
  return iw::runApp(argc, argv);
#endif
}
