#include "base/elf_version_note.h"

#include "base/version_note_layout.h"

#include <cstring>

namespace zarvel {

namespace {

constexpr quint32 kSectionTypeNote = 7;

// Bounds-checked reads of unsigned integers in the image's byte order. Every read goes through
// Fits(), so a truncated or lying image can only make a read fail, never overrun the buffer.
class ImageReader {
public:
  ImageReader(QByteArrayView image, bool bigEndian) : FImage(image), FBigEndian(bigEndian) {}

  bool Fits(quint64 offset, quint64 size) const {
    const quint64 length = quint64(FImage.size());
    return offset <= length && size <= length - offset;
  }

  std::optional<quint64> Read(quint64 offset, int size) const {
    if (!Fits(offset, quint64(size))) return std::nullopt;
    quint64 value = 0;
    for (int i = 0; i < size; ++i) {
      const quint64 byte = quint8(FImage[qsizetype(offset) + i]);
      value |= byte << (8 * (FBigEndian ? size - 1 - i : i));
    }
    return value;
  }

  QByteArrayView Bytes(quint64 offset, quint64 size) const {
    return Fits(offset, size) ? FImage.sliced(qsizetype(offset), qsizetype(size))
                              : QByteArrayView();
  }

private:
  QByteArrayView FImage;
  bool FBigEndian;
};

// Where the fields sit in the file header and in a section header, for one ELF class.
struct ElfLayout {
  int addressSize;  // 4 or 8
  quint64 sectionTableOffsetField;
  quint64 sectionEntrySizeField;
  quint64 sectionCountField;
  quint64 minSectionEntrySize;
  quint64 sectionTypeField;
  quint64 sectionOffsetField;
  quint64 sectionSizeField;
  quint64 sectionAlignField;
};

constexpr ElfLayout kElf32 = {4, 0x20, 0x2E, 0x30, 0x28, 0x04, 0x10, 0x14, 0x20};
constexpr ElfLayout kElf64 = {8, 0x28, 0x3A, 0x3C, 0x40, 0x04, 0x18, 0x20, 0x30};

quint64 AlignUp(quint64 value, quint64 alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

// Walks the notes of one note section. In sections aligned to 8 (as GNU property notes are) the
// descriptor and the next note start at multiples of 8 from the section's start, otherwise at
// multiples of 4.
std::optional<FileVersionParts> FindNoteInSection(const ImageReader& reader, quint64 offset,
                                                  quint64 size, quint64 alignment) {
  const quint64 noteAlignment = alignment == 8 ? 8 : 4;
  quint64 position = 0;  // relative to the section's start; the caller checked that it fits
  while (size - position >= 12) {
    const quint64 ownerSize = *reader.Read(offset + position, 4);
    const quint64 descriptorSize = *reader.Read(offset + position + 4, 4);
    const quint64 type = *reader.Read(offset + position + 8, 4);
    const quint64 descriptorStart = AlignUp(position + 12 + ownerSize, noteAlignment);
    const quint64 next = AlignUp(descriptorStart + descriptorSize, noteAlignment);
    if (next > size) return std::nullopt;
    const QByteArrayView owner = reader.Bytes(offset + position + 12, ownerSize);
    if (type == kVersionNoteType && descriptorSize == kVersionNoteDescriptorSize &&
        owner == QByteArrayView(kVersionNoteOwner, sizeof(kVersionNoteOwner))) {
      const quint64 mostSignificant = *reader.Read(offset + descriptorStart, 4);
      const quint64 leastSignificant = *reader.Read(offset + descriptorStart + 4, 4);
      return FileVersionParts{quint16(mostSignificant >> 16), quint16(mostSignificant),
                              quint16(leastSignificant >> 16), quint16(leastSignificant)};
    }
    position = next;
  }
  return std::nullopt;
}

}  // namespace

std::optional<FileVersionParts> ReadElfVersionNote(QByteArrayView image) {
  if (image.size() < 16 || std::memcmp(image.data(),
                                       "\x7F"
                                       "ELF",
                                       4) != 0)
    return std::nullopt;
  const char elfClass = image[4];
  const char byteOrder = image[5];
  if ((elfClass != 1 && elfClass != 2) || (byteOrder != 1 && byteOrder != 2)) return std::nullopt;
  const ElfLayout& layout = elfClass == 2 ? kElf64 : kElf32;
  const ImageReader reader(image, byteOrder == 2);

  const auto tableOffset = reader.Read(layout.sectionTableOffsetField, layout.addressSize);
  const auto entrySize = reader.Read(layout.sectionEntrySizeField, 2);
  auto count = reader.Read(layout.sectionCountField, 2);
  if (!tableOffset || !entrySize || !count || *tableOffset == 0 ||
      *entrySize < layout.minSectionEntrySize)
    return std::nullopt;
  // With more than 0xFF00 sections the header holds 0 and section 0's size field the real count.
  if (*count == 0) count = reader.Read(*tableOffset + layout.sectionSizeField, layout.addressSize);
  if (!count || *count == 0 || *count > quint64(image.size()) / *entrySize ||
      !reader.Fits(*tableOffset, *count * *entrySize))
    return std::nullopt;

  for (quint64 index = 0; index < *count; ++index) {
    const quint64 header = *tableOffset + index * *entrySize;
    if (*reader.Read(header + layout.sectionTypeField, 4) != kSectionTypeNote) continue;
    const quint64 offset = *reader.Read(header + layout.sectionOffsetField, layout.addressSize);
    const quint64 size = *reader.Read(header + layout.sectionSizeField, layout.addressSize);
    const quint64 alignment = *reader.Read(header + layout.sectionAlignField, layout.addressSize);
    if (!reader.Fits(offset, size)) continue;
    if (const auto version = FindNoteInSection(reader, offset, size, alignment)) return version;
  }
  return std::nullopt;
}

}  // namespace zarvel
