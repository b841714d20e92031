#include <cstdlib>
#include <new>

#include "app/App.h"
#include "app/RunStats.h"

// The counting allocator of --stats: every allocation of the process goes through here and is
// counted while a measured frame runs. Sanitizer builds keep their own allocator.
#ifndef __SANITIZE_ADDRESS__
#define IW_COUNTING_ALLOCATOR 1
void* operator new(std::size_t n) {
  if (iw::alloc::counting.load(std::memory_order_relaxed)) iw::alloc::count.fetch_add(1, std::memory_order_relaxed);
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
#endif
  return iw::runApp(argc, argv);
}
