#include "xml/xml_arena.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ZARVEL_XML_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARVEL_XML_ASAN 1
#endif
#endif

#ifdef ZARVEL_XML_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace zarvel::detail {

// The header at the start of every chunk. While an arena fills the chunk, `live` carries a large
// bias so that releases of early allocations cannot bring it to zero; the arena swaps the bias for
// its own count of allocations when it leaves the chunk.
struct XmlArenaChunk {
  std::atomic<std::int64_t> live;
};

namespace {

constexpr std::int64_t kOpenBias = std::int64_t{1} << 62;
constexpr std::size_t kHeaderSize = 64;

XmlArenaChunk* ChunkOf(const void* p) {
  return reinterpret_cast<XmlArenaChunk*>(reinterpret_cast<std::uintptr_t>(p) &
                                            ~(std::uintptr_t{XmlArena::kChunkSize} - 1));
}

void Poison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t size) {
#ifdef ZARVEL_XML_ASAN
  ASAN_POISON_MEMORY_REGION(p, size);
#endif
}

// True when GLIBC_TUNABLES asks malloc for transparent huge pages (glibc.malloc.hugetlb=1).
bool HugePagesRequested() {
  static const bool requested = [] {
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    return tunables && std::strstr(tunables, "glibc.malloc.hugetlb=1") != nullptr;
  }();
  return requested;
}

// A fresh chunk aligned to its size, so that any pointer into it finds its header by masking.
XmlArenaChunk* MapChunk(bool firstOfArena) {
  constexpr std::size_t size = XmlArena::kChunkSize;
  void* raw = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + size - 1) & ~(std::uintptr_t{size} - 1);
  if (aligned > start) munmap(raw, aligned - start);
  if (aligned + size < start + 2 * size)
    munmap(reinterpret_cast<void*>(aligned + size), start + 2 * size - (aligned + size));
  void* chunk = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  // The first chunk of an arena keeps small pages, so many small documents do not take 2 MiB each.
  // Later chunks get huge pages when the process asked the C library for them: they make touching
  // memory cheap once the kernel has huge pages at hand, but a first load that has to compact
  // memory for them is slower than one on small pages, so they stay the process's choice.
  if (firstOfArena)
    madvise(chunk, size, MADV_NOHUGEPAGE);
  else if (HugePagesRequested())
    madvise(chunk, size, MADV_HUGEPAGE);
#endif
  Poison(static_cast<char*>(chunk) + kHeaderSize, size - kHeaderSize);
  return new (chunk) XmlArenaChunk{kOpenBias};
}

void UnmapChunk(XmlArenaChunk* chunk) {
#ifdef ZARVEL_XML_ASAN
  ASAN_UNPOISON_MEMORY_REGION(chunk, XmlArena::kChunkSize);
#endif
  munmap(chunk, XmlArena::kChunkSize);
}

// Swaps the open bias for the number of allocations made; unmaps a chunk nothing lives in.
void LeaveChunk(XmlArenaChunk* chunk, std::int64_t allocated) {
  const std::int64_t change = allocated - kOpenBias;
  if (chunk->live.fetch_add(change, std::memory_order_acq_rel) + change == 0) UnmapChunk(chunk);
}

}  // namespace

XmlArena::~XmlArena() {
  if (FChunk) LeaveChunk(FChunk, FAllocated);
}

void XmlArena::NextChunk() {
  XmlArenaChunk* chunk = MapChunk(FChunksOpened == 0);
  if (FChunk) LeaveChunk(FChunk, FAllocated);
  ++FChunksOpened;
  FChunk = chunk;
  FAllocated = 0;
  FFront = reinterpret_cast<char*>(chunk) + kHeaderSize;
  FBack = reinterpret_cast<char*>(chunk) + kChunkSize;
}

void XmlArena::Unpoison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t size) {
#ifdef ZARVEL_XML_ASAN
  ASAN_UNPOISON_MEMORY_REGION(p, size);
#endif
}

void XmlArenaReleaser::Release(void* p, [[maybe_unused]] std::size_t size) {
  Poison(p, size);
  XmlArenaChunk* chunk = ChunkOf(p);
  if (chunk != FChunk) {
    Flush();
    FChunk = chunk;
  }
  ++FCount;
}

void XmlArenaReleaser::Flush() {
  if (FChunk && FCount) {
    if (FChunk->live.fetch_sub(FCount, std::memory_order_acq_rel) == FCount) UnmapChunk(FChunk);
  }
  FChunk = nullptr;
  FCount = 0;
}

}  // namespace zarvel::detail
