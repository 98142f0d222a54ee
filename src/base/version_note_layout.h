#pragma once

#include <cstdint>

// The ELF note through which our executables and libraries carry their file version
// (see cmake/ZarvelTargets.cmake, zarvel_embed_version). It sits in a note section of its own:
//   owner size 7, descriptor size 8, type kVersionNoteType, owner "Zarvel\0" padded to 8 bytes,
//   descriptor: two 32-bit words in the file's byte order, most significant first,
//   (major << 16 | minor) and (release << 16 | build).
// Kept free of Qt so that the note's own object needs nothing but the compiler.
namespace zarvel {

inline constexpr char kVersionNoteSection[] = ".note.zarvel.version";
inline constexpr char kVersionNoteOwner[] = "Zarvel";
inline constexpr std::uint32_t kVersionNoteType = 1;
inline constexpr std::uint32_t kVersionNoteDescriptorSize = 8;

}  // namespace zarvel
