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
  std::uint8_t chunkClass;
};

namespace {

constexpr std::int64_t kOpenBias = std::int64_t{1} << 62;
constexpr std::size_t kHeaderSize = 64;
// Chunks up to this size come from the heap: cheap to take and give back for small documents.
constexpr std::size_t kLargestHeapChunk = std::size_t{128} << 10;

XmlArenaChunk* ChunkOf(const void* p, std::uint8_t chunkClass) {
  return reinterpret_cast<XmlArenaChunk*>(reinterpret_cast<std::uintptr_t>(p) &
                                          ~(std::uintptr_t{XmlArena::ChunkSize(chunkClass)} - 1));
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

// Mapped memory of `size` bytes aligned to its size.
void* MapAligned(std::size_t size) {
  void* raw = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + size - 1) & ~(std::uintptr_t{size} - 1);
  if (aligned > start) munmap(raw, aligned - start);
  if (aligned + size < start + 2 * size)
    munmap(reinterpret_cast<void*>(aligned + size), start + 2 * size - (aligned + size));
  return reinterpret_cast<void*>(aligned);
}

// A fresh chunk of the class, aligned to its size, so that any pointer into it finds its header by
// masking.
XmlArenaChunk* NewChunk(std::uint8_t chunkClass) {
  const std::size_t size = XmlArena::ChunkSize(chunkClass);
  void* chunk;
  if (size <= kLargestHeapChunk) {
    chunk = std::aligned_alloc(size, size);
    if (!chunk) throw std::bad_alloc();
  } else {
    chunk = MapAligned(size);
#ifdef MADV_POPULATE_WRITE
    // Chunks this large are filled: their pages are made in one call instead of one fault each,
    // which the page faults of a large load otherwise dominate. Kernels without it fault as usual.
    madvise(chunk, size, MADV_POPULATE_WRITE);
#endif
#ifdef MADV_HUGEPAGE
    // Huge pages make touching memory cheap once the kernel has them at hand, but a first load that
    // has to compact memory for them is slower than one on small pages: the process's choice.
    if (chunkClass == XmlArena::kLargestClass && HugePagesRequested())
      madvise(chunk, size, MADV_HUGEPAGE);
#endif
  }
  Poison(static_cast<char*>(chunk) + kHeaderSize, size - kHeaderSize);
  return new (chunk) XmlArenaChunk{{kOpenBias}, chunkClass};
}

void FreeChunk(XmlArenaChunk* chunk) {
  const std::size_t size = XmlArena::ChunkSize(chunk->chunkClass);
#ifdef ZARVEL_XML_ASAN
  ASAN_UNPOISON_MEMORY_REGION(chunk, size);
#endif
  if (size <= kLargestHeapChunk)
    std::free(chunk);
  else
    munmap(chunk, size);
}

// Swaps the open bias for the number of allocations made; frees a chunk nothing lives in.
void LeaveChunk(XmlArenaChunk* chunk, std::int64_t allocated) {
  const std::int64_t change = allocated - kOpenBias;
  if (chunk->live.fetch_add(change, std::memory_order_acq_rel) + change == 0) FreeChunk(chunk);
}

}  // namespace

XmlArena::~XmlArena() {
  if (FChunk) LeaveChunk(FChunk, FAllocated);
}

void XmlArena::NextChunk(std::size_t needed) {
  std::uint8_t chunkClass =
      FChunkClass < kLargestClass ? static_cast<std::uint8_t>(FChunkClass + 1) : kLargestClass;
  while (ChunkSize(chunkClass) - kHeaderSize < needed && chunkClass < kLargestClass) ++chunkClass;
  XmlArenaChunk* chunk = NewChunk(chunkClass);
  if (FChunk) LeaveChunk(FChunk, FAllocated);
  FChunk = chunk;
  FChunkClass = chunkClass;
  FAllocated = 0;
  FFront = reinterpret_cast<char*>(chunk) + kHeaderSize;
  FBack = reinterpret_cast<char*>(chunk) + ChunkSize(chunkClass);
}

void XmlArena::Unpoison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t size) {
#ifdef ZARVEL_XML_ASAN
  ASAN_UNPOISON_MEMORY_REGION(p, size);
#endif
}

void XmlArenaReleaser::Release(void* p, [[maybe_unused]] std::size_t size,
                               std::uint8_t chunkClass) {
  Poison(p, size);
  XmlArenaChunk* chunk = ChunkOf(p, chunkClass);
  if (chunk != FChunk) {
    Flush();
    FChunk = chunk;
  }
  ++FCount;
}

void XmlArenaReleaser::Flush() {
  if (FChunk && FCount) {
    if (FChunk->live.fetch_sub(FCount, std::memory_order_acq_rel) == FCount) FreeChunk(FChunk);
  }
  FChunk = nullptr;
  FCount = 0;
}

}  // namespace zarvel::detail
