// The version note linked into a target by zarvel_embed_version(); the build passes the four parts
// of the project version as ZARVEL_VERSION_MAJOR, _MINOR, _PATCH and _TWEAK. The object is built
// without sanitizers: an instrumented global would be padded with a redzone and break the note's
// layout.
#include "base/version_note_layout.h"

#include <cstdint>

namespace {

struct VersionNote {
  std::uint32_t ownerSize;
  std::uint32_t descriptorSize;
  std::uint32_t type;
  char owner[8];
  std::uint32_t versionMostSignificant;
  std::uint32_t versionLeastSignificant;
};

static_assert(sizeof(VersionNote) == 28, "the note must have no padding of its own");
static_assert(sizeof(zarvel::kVersionNoteOwner) <= sizeof(VersionNote::owner));

constexpr std::uint32_t VersionWord(unsigned high, unsigned low) {
  return (std::uint32_t(high & 0xFFFF) << 16) | (low & 0xFFFF);
}

[[gnu::used, gnu::section(".note.zarvel.version"),
  gnu::aligned(4)]] const VersionNote kVersionNote = {
    sizeof(zarvel::kVersionNoteOwner),
    zarvel::kVersionNoteDescriptorSize,
    zarvel::kVersionNoteType,
    {'Z', 'a', 'r', 'v', 'e', 'l', '\0', '\0'},
    VersionWord(ZARVEL_VERSION_MAJOR, ZARVEL_VERSION_MINOR),
    VersionWord(ZARVEL_VERSION_PATCH, ZARVEL_VERSION_TWEAK),
};

}  // namespace
