#include "base/elf_version_note.h"
#include "base/file_naming.h"
#include "elf_image_builder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace zarvel {
namespace {

using test::ElfImage;
using test::ElfImageBuilder;
using test::TestNote;
using test::TestSection;

QString VersionText(const std::optional<FileVersionParts>& version) {
  if (!version) return QStringLiteral("none");
  return QStringLiteral("%1.%2.%3.%4")
      .arg(version->major)
      .arg(version->minor)
      .arg(version->release)
      .arg(version->build);
}

// The QFile destructor flushes and closes the file on return, so a reader given the path sees all
// the bytes. A failed open is reported with EXPECT_TRUE, since the ASSERT macros need a function
// returning void.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

TestNote VersionNote(const ElfImageBuilder& builder, quint16 a, quint16 b, quint16 c, quint16 d) {
  return {"Zarvel", 1, builder.VersionDescriptor(a, b, c, d)};
}

struct LayoutCase {
  const char* name;
  bool is64;
  bool bigEndian;
};

constexpr LayoutCase kLayouts[] = {
    {"64-bit little-endian", true, false},
    {"64-bit big-endian", true, true},
    {"32-bit little-endian", false, false},
    {"32-bit big-endian", false, true},
};

// A version note with the parts 4, 15, 4 and 0 reads as 4.15.4.0 in every ELF class and byte order,
// through the file as well as from memory.
TEST(FileVersion, NoteReadsInEveryClassAndByteOrder) {
  QTemporaryDir dir;
  for (const LayoutCase& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    const ElfImageBuilder builder(layout.is64, layout.bigEndian);
    const ElfImage image = builder.Build({TestSection{7, 4, {VersionNote(builder, 4, 15, 4, 0)}}});
    EXPECT_EQ(VersionText(ReadElfVersionNote(image.bytes)), "4.15.4.0");
    EXPECT_EQ(FileVersionText(WriteFile(dir, QString::fromLatin1(layout.name), image.bytes)),
              "4.15.4.0");
  }
}

// The note is found among other notes and note sections, including 8-byte aligned ones, and only
// an exact owner, type and descriptor size count.
TEST(FileVersion, NoteIsPickedOutOfOtherNotes) {
  const ElfImageBuilder builder(true, false);
  // In an 8-aligned section the descriptor is aligned to 8 as well: the version note's 12 header
  // bytes and the 7 of "Zarvel" with its terminator make 19, rounded up to 24 there but to 20 in a
  // 4-aligned section.
  const TestNote gnuProperty{"GNU", 5, QByteArray(16, '\x01')};
  // In a 4-aligned section the next note begins at 12 + 4 + 20 = 36, which is no multiple of 8, so
  // rounding to 8 everywhere would miss it.
  const TestNote buildId{"GNU", 3, QByteArray(20, '\x02')};
  // "Zarvek" has the right length and "Zarvel2" the right beginning, so neither a length check nor
  // a prefix match is enough to accept an owner.
  struct Case {
    const char* scenario;
    std::vector<TestSection> sections;
    const char* expected;
  } cases[] = {
      {"after an 8-aligned property section",
       {TestSection{7, 8, {gnuProperty}}, TestSection{7, 4, {VersionNote(builder, 1, 2, 3, 4)}}},
       "1.2.3.4"},
      {"second note of a section",
       {TestSection{7, 4, {buildId, VersionNote(builder, 65535, 65535, 65535, 65535)}}},
       "65535.65535.65535.65535"},
      {"in an 8-aligned section after a property note",
       {TestSection{7, 8, {gnuProperty, VersionNote(builder, 7, 0, 0, 9)}}},
       "7.0.0.9"},
      {"other owner",
       {TestSection{7, 4, {{"Zarvek", 1, builder.VersionDescriptor(1, 2, 3, 4)}}}},
       "none"},
      {"owner without the same length",
       {TestSection{7, 4, {{"Zarvel2", 1, builder.VersionDescriptor(1, 2, 3, 4)}}}},
       "none"},
      {"other type",
       {TestSection{7, 4, {{"Zarvel", 2, builder.VersionDescriptor(1, 2, 3, 4)}}}},
       "none"},
      {"short descriptor", {TestSection{7, 4, {{"Zarvel", 1, QByteArray(4, '\x01')}}}}, "none"},
      {"not a note section", {TestSection{1, 4, {VersionNote(builder, 1, 2, 3, 4)}}}, "none"},
      {"no sections", {}, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    EXPECT_EQ(VersionText(ReadElfVersionNote(builder.Build(c.sections).bytes)), c.expected);
  }
}

// No prefix of an image reads past its end or finds a version: the section table sits at the end,
// so any truncation loses it.
TEST(FileVersion, TruncatedImagesGiveNoVersion) {
  for (const LayoutCase& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    const ElfImageBuilder builder(layout.is64, layout.bigEndian);
    const QByteArray bytes =
        builder.Build({TestSection{7, 4, {VersionNote(builder, 4, 15, 4, 0)}}}).bytes;
    // Stops one byte short of the full image, which does hold a version; length 0 covers empty
    // input.
    for (qsizetype length = 0; length < bytes.size(); ++length) {
      // A copy of exactly `length` bytes, so that AddressSanitizer sees any read beyond it.
      const QByteArray prefix(bytes.constData(), length);
      ASSERT_FALSE(ReadElfVersionNote(prefix)) << "length " << length;
    }
  }
}

// Header and section fields that point outside the image or overflow are refused, not followed.
TEST(FileVersion, LyingFieldsAreRefused) {
  const ElfImageBuilder builder(true, false);
  const ElfImage valid = builder.Build({TestSection{7, 4, {VersionNote(builder, 4, 15, 4, 0)}}});
  const qsizetype table = qsizetype(valid.sectionTableOffset);
  const qsizetype note = qsizetype(valid.sectionOffsets[0]);
  struct Patch {
    const char* scenario;
    // Positions are those of 64-bit ELF: 0x28, 0x3A and 0x3C in the file header are the section
    // table's offset, entry size and count. Table entry 0 is the reserved null section, so the
    // note section's 64-byte header starts at table + 64, with its offset at 0x18 and size at
    // 0x20.
    qsizetype offset;
    // The huge values catch bounds checks that add before comparing: 0xFFFFFFFFFFFFFFF0 + 64 wraps
    // to 0x30 in 64 bits, which looks like a position inside the image.
    quint64 value;
    int size;
  } patches[] = {
      {"section table far beyond the end", 0x28, 0xFFFFFFFFFFFFFFF0ull, 8},
      {"section table offset 0", 0x28, 0, 8},
      {"entry size below a section header", 0x3A, 0x10, 2},
      {"section count beyond the image", 0x3C, 0xFFFF, 2},
      {"section offset beyond the end", table + 64 + 0x18, 0xFFFFFFFFFFFFFF00ull, 8},
      {"section size beyond the end", table + 64 + 0x20, 0x7FFFFFFFFFFFFFFFull, 8},
      {"owner size beyond the section", note, 0xFFFFFFFF, 4},
      {"descriptor size beyond the section", note + 4, 0xFFFFFFF0, 4},
      {"unknown class", 4, 3, 1},
      {"unknown byte order", 5, 0, 1},
  };
  for (const Patch& patch : patches) {
    SCOPED_TRACE(patch.scenario);
    // Each patch gets its own copy; writing to it detaches the shared data, so the valid image
    // stays intact for the next case.
    QByteArray bytes = valid.bytes;
    builder.Put(bytes, patch.offset, patch.value, patch.size);
    EXPECT_FALSE(ReadElfVersionNote(bytes));
  }
}

// With more sections than the header's count field holds, the count in section 0's size is used.
TEST(FileVersion, ExtendedSectionCountIsHonoured) {
  const ElfImageBuilder builder(true, false);
  const ElfImage image = builder.Build({TestSection{7, 4, {VersionNote(builder, 4, 15, 4, 0)}}});
  QByteArray bytes = image.bytes;
  builder.Put(bytes, 0x3C, 0, 2);
  // A count of 2 covers the null entry and the note section at entry 1, just enough to reach the
  // note.
  builder.Put(bytes, qsizetype(image.sectionTableOffset) + 0x20, 2, 8);
  EXPECT_EQ(VersionText(ReadElfVersionNote(bytes)), "4.15.4.0");
  // The header count is still 0, so this value is used: 0x7FFFFFFF entries of 64 bytes need almost
  // 128 GiB, far more than the image holds.
  builder.Put(bytes, qsizetype(image.sectionTableOffset) + 0x20, 0x7FFFFFFF, 8);
  EXPECT_FALSE(ReadElfVersionNote(bytes));
}

// Our own executable carries the project version; anything else reads "0.0.0.0".
TEST(FileVersion, OwnExecutableAndOtherFiles) {
  EXPECT_EQ(FileVersionText(QCoreApplication::applicationFilePath()), ZARVEL_EXPECTED_VERSION);

  QTemporaryDir dir;
  const ElfImageBuilder builder(true, false);
  const QString fifo = dir.filePath(QStringLiteral("pipe"));
  // Opening a pipe for reading blocks until a writer appears, and there is none here, so a reader
  // that opened it would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  struct Case {
    const char* scenario;
    QString path;
  } cases[] = {
      {"text file", WriteFile(dir, QStringLiteral("notes.txt"), "just some text\n")},
      {"empty file", WriteFile(dir, QStringLiteral("empty"), {})},
      {"executable without note",
       WriteFile(dir, QStringLiteral("plain"),
                 builder.Build({TestSection{7, 4, {{"GNU", 3, "id"}}}}).bytes)},
      {"missing file", dir.filePath(QStringLiteral("missing.exe"))},
      {"folder", dir.path()},
      {"named pipe, which must not be opened", fifo},
      {"empty name", QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    EXPECT_EQ(FileVersionText(c.path), "0.0.0.0");
  }
}

}  // namespace
}  // namespace zarvel
