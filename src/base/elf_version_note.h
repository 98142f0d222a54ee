#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

namespace zarvel {

// The four parts of a file version, most significant first.
struct FileVersionParts {
  quint16 major = 0;
  quint16 minor = 0;
  quint16 release = 0;
  quint16 build = 0;
};

// The version note (base/version_note_layout.h) of an ELF image held in memory: 32- or 64-bit,
// either byte order, found through the section headers among the note sections. Any image that is
// not ELF, is truncated, is inconsistent or carries no such note gives nothing; no byte outside
// the image is ever read.
std::optional<FileVersionParts> ReadElfVersionNote(QByteArrayView image);

}  // namespace zarvel
