#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zarvel::detail {

struct XmlArenaChunk;

// Memory for what a reader creates: elements, their name and attribute bytes and their children
// lists. Requests are carved from chunks, aligned objects from the front of a chunk and byte
// strings from its back, so a large file costs a few hundred mappings instead of millions of heap
// blocks. Mapped chunks get all their pages at once (a large document fills them; one call is far
// cheaper than a page fault per page), so an arena's last chunk may hold up to 2 MiB of pages
// without data.
//
// Chunks grow geometrically: an arena's first chunk is 8 KiB, each next one four times the size of
// the one before, up to 2 MiB, which all later chunks take. A document of a few elements (an
// expression's syntax tree, a page record) so costs one small heap block, while a large file spends
// all but its first 680 KiB in 2 MiB chunks. Chunks up to 128 KiB come from the heap, larger ones
// are mapped from the system.
//
// Every chunk is aligned to its size, so a pointer into it finds the chunk's header by masking,
// given the chunk's size class; the owner of an allocation keeps that class (ChunkClass) and hands
// it back on release. Every allocation is freed on its own (XmlArenaReleaser), whenever its owner
// goes. A chunk counts its live allocations and is freed when the last one goes and no arena
// allocates from it any more, so elements stay valid after their document and its reader are gone
// (they may have moved to another tree). The count is atomic because elements of one chunk may end
// up in documents used by different threads.
class XmlArena {
public:
  // Size classes of chunks: class c (1 to kLargestClass) holds 8 KiB * 4^(c - 1). 0 stands for
  // "not from an arena" wherever a class is recorded.
  static constexpr std::uint8_t kLargestClass = 5;
  static constexpr std::size_t ChunkSize(std::uint8_t chunkClass) {
    return (std::size_t{8} << 10) << (2 * (chunkClass - 1));
  }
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
    if (static_cast<std::size_t>(FBack - FFront) < size + kRedZone) NextChunk(size + kRedZone);
    void* result = FFront;
    FFront += size + kRedZone;
    ++FAllocated;
    if constexpr (kRedZone != 0) Unpoison(result, size);
    return result;
  }

  // Unaligned storage of `size` bytes (1 to kMaxRequest).
  char* AllocateBytes(std::size_t size) {
    if (static_cast<std::size_t>(FBack - FFront) < size + kRedZone + 7)
      NextChunk(size + kRedZone + 7);
    FBack -= size + kRedZone;
    if constexpr (kRedZone != 0)
      FBack = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(FBack) & ~std::uintptr_t{7});
    ++FAllocated;
    if constexpr (kRedZone != 0) Unpoison(FBack, size);
    return FBack;
  }

  // The size class of the chunk the last allocation came from: what its release needs.
  std::uint8_t ChunkClass() const { return FChunkClass; }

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

  // Opens the next chunk, large enough for a request of `needed` bytes.
  void NextChunk(std::size_t needed);
  static void Unpoison(void* p, std::size_t size);

  XmlArenaChunk* FChunk = nullptr;
  char* FFront = nullptr;
  char* FBack = nullptr;
  std::int64_t FAllocated = 0;  // allocations from FChunk not yet added to its count
  std::uint8_t FChunkClass = 0;
};

// Gives arena allocations back. Releases are counted per chunk and applied when the chunk changes
// or the releaser goes, so tearing down a large tree costs a few atomic operations per chunk.
class XmlArenaReleaser {
public:
  XmlArenaReleaser() = default;
  ~XmlArenaReleaser() { Flush(); }
  XmlArenaReleaser(const XmlArenaReleaser&) = delete;
  XmlArenaReleaser& operator=(const XmlArenaReleaser&) = delete;

  // `p` must have come from an arena chunk of class `chunkClass` and be released once; `size` is
  // the size it was requested with.
  void Release(void* p, std::size_t size, std::uint8_t chunkClass);
  void Flush();

private:
  XmlArenaChunk* FChunk = nullptr;
  std::int64_t FCount = 0;
};

}  // namespace zarvel::detail
