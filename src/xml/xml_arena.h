#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zarvel::detail {

struct XmlArenaChunk;

// Memory for what a reader creates: elements, their name and attribute bytes and their children
// lists. Requests are carved from 2 MiB chunks aligned to their size, aligned objects from the
// front of a chunk and byte strings from its back, so a large file costs a few hundred mappings
// instead of millions of heap blocks, and no page is touched that does not hold data.
//
// Every allocation is freed on its own (XmlArenaReleaser), whenever its owner goes. A chunk counts
// its live allocations and is unmapped when the last one goes and no arena allocates from it any
// more, so elements stay valid after their document and its reader are gone (they may have moved
// to another tree). The count is atomic because elements of one chunk may end up in documents
// used by different threads.
class XmlArena {
public:
  static constexpr std::size_t kChunkSize = std::size_t{2} << 20;
  // Larger requests are the caller's to take from the heap.
  static constexpr std::size_t kMaxRequest = std::size_t{64} << 10;

  XmlArena() = default;
  // Gives up the chunk being filled; it lives on while allocations in it do.
  ~XmlArena();
  XmlArena(const XmlArena&) = delete;
  XmlArena& operator=(const XmlArena&) = delete;

  // 8-byte aligned storage of `size` bytes (1 to kMaxRequest).
  void* AllocateAligned(std::size_t size) {
    size = (size + 7) & ~std::size_t{7};
    if (static_cast<std::size_t>(FBack - FFront) < size + kRedZone) NextChunk();
    void* result = FFront;
    FFront += size + kRedZone;
    ++FAllocated;
    if constexpr (kRedZone != 0) Unpoison(result, size);
    return result;
  }

  // Unaligned storage of `size` bytes (1 to kMaxRequest).
  char* AllocateBytes(std::size_t size) {
    if (static_cast<std::size_t>(FBack - FFront) < size + kRedZone + 7) NextChunk();
    FBack -= size + kRedZone;
    if constexpr (kRedZone != 0) FBack = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(FBack) & ~std::uintptr_t{7});
    ++FAllocated;
    if constexpr (kRedZone != 0) Unpoison(FBack, size);
    return FBack;
  }

private:
#if defined(__SANITIZE_ADDRESS__)
  static constexpr std::size_t kRedZone = 8;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  static constexpr std::size_t kRedZone = 8;
#else
  static constexpr std::size_t kRedZone = 0;
#endif
#else
  static constexpr std::size_t kRedZone = 0;
#endif

  void NextChunk();
  static void Unpoison(void* p, std::size_t size);

  XmlArenaChunk* FChunk = nullptr;
  char* FFront = nullptr;
  char* FBack = nullptr;
  std::int64_t FAllocated = 0;  // allocations from FChunk not yet added to its count
  int FChunksOpened = 0;
};

// Gives arena allocations back. Releases are counted per chunk and applied when the chunk changes
// or the releaser goes, so tearing down a large tree costs a few atomic operations per chunk.
class XmlArenaReleaser {
public:
  XmlArenaReleaser() = default;
  ~XmlArenaReleaser() { Flush(); }
  XmlArenaReleaser(const XmlArenaReleaser&) = delete;
  XmlArenaReleaser& operator=(const XmlArenaReleaser&) = delete;

  // `p` must have come from an arena and be released once; `size` is the size it was requested with.
  void Release(void* p, std::size_t size);
  void Flush();

private:
  XmlArenaChunk* FChunk = nullptr;
  std::int64_t FCount = 0;
};

}  // namespace zarvel::detail
