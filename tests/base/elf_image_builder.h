#pragma once

// Builds small ELF images for the version-note reader's tests: a file header, the section
// contents and a section header table (entry 0 empty, then one entry per section), in either
// class and byte order. Only the fields the reader looks at are filled.

#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace zarvel::test {

struct TestNote {
  QByteArray owner;  // written with its terminating NUL
  quint32 type = 0;
  QByteArray descriptor;
};

struct TestSection {
  quint32 type = 7;  // SHT_NOTE
  quint64 alignment = 4;
  std::vector<TestNote> notes;
};

struct ElfImage {
  QByteArray bytes;
  quint64 sectionTableOffset = 0;
  std::vector<quint64> sectionOffsets;
};

class ElfImageBuilder {
public:
  ElfImageBuilder(bool is64, bool bigEndian) : is64_(is64), bigEndian_(bigEndian) {}

  // The descriptor of a version note: (a << 16 | b) and (c << 16 | d) in the image's byte order.
  QByteArray VersionDescriptor(quint16 a, quint16 b, quint16 c, quint16 d) const {
    QByteArray bytes;
    Append(bytes, (quint64(a) << 16) | b, 4);
    Append(bytes, (quint64(c) << 16) | d, 4);
    return bytes;
  }

  ElfImage Build(const std::vector<TestSection>& sections) const {
    ElfImage image;
    QByteArray& out = image.bytes;
    out = QByteArray(is64_ ? 64 : 52, '\0');
    out[0] = '\x7F';
    out[1] = 'E';
    out[2] = 'L';
    out[3] = 'F';
    out[4] = is64_ ? 2 : 1;
    out[5] = bigEndian_ ? 2 : 1;
    out[6] = 1;
    std::vector<quint64> sizes;
    for (const TestSection& section : sections) {
      Pad(out, 8);
      image.sectionOffsets.push_back(quint64(out.size()));
      const int noteAlignment = section.alignment == 8 ? 8 : 4;
      for (const TestNote& note : section.notes) {
        Append(out, quint64(note.owner.size() + 1), 4);
        Append(out, quint64(note.descriptor.size()), 4);
        Append(out, note.type, 4);
        out.append(note.owner).append('\0');
        Pad(out, noteAlignment);
        out.append(note.descriptor);
        Pad(out, noteAlignment);
      }
      sizes.push_back(quint64(out.size()) - image.sectionOffsets.back());
    }
    Pad(out, 8);
    image.sectionTableOffset = quint64(out.size());
    const int entrySize = is64_ ? 64 : 40;
    out.append(QByteArray(entrySize, '\0'));  // entry 0
    for (std::size_t i = 0; i < sections.size(); ++i) {
      QByteArray entry(entrySize, '\0');
      Put(entry, 4, sections[i].type, 4);
      Put(entry, is64_ ? 0x18 : 0x10, image.sectionOffsets[i], is64_ ? 8 : 4);
      Put(entry, is64_ ? 0x20 : 0x14, sizes[i], is64_ ? 8 : 4);
      Put(entry, is64_ ? 0x30 : 0x20, sections[i].alignment, is64_ ? 8 : 4);
      out.append(entry);
    }
    Put(out, is64_ ? 0x28 : 0x20, image.sectionTableOffset, is64_ ? 8 : 4);
    Put(out, is64_ ? 0x3A : 0x2E, quint64(entrySize), 2);
    Put(out, is64_ ? 0x3C : 0x30, quint64(sections.size() + 1), 2);
    return image;
  }

  // Overwrites `size` bytes at `offset` with `value` in the image's byte order.
  void Put(QByteArray& bytes, qsizetype offset, quint64 value, int size) const {
    for (int i = 0; i < size; ++i) {
      const int shift = 8 * (bigEndian_ ? size - 1 - i : i);
      bytes[offset + i] = char((value >> shift) & 0xFF);
    }
  }

private:
  void Append(QByteArray& bytes, quint64 value, int size) const {
    const qsizetype offset = bytes.size();
    bytes.append(QByteArray(size, '\0'));
    Put(bytes, offset, value, size);
  }

  static void Pad(QByteArray& bytes, int alignment) {
    while (bytes.size() % alignment != 0) bytes.append('\0');
  }

  bool is64_;
  bool bigEndian_;
};

}  // namespace zarvel::test
