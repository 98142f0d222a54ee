#pragma once

#include <QStringView>

#include <cstddef>
#include <string>
#include <string_view>

namespace zarvel {

// Appending UTF-16 texts to a UTF-8 byte buffer without a QByteArray per text: writers that build
// large outputs piece by piece. The bytes are always exactly those QString::toUtf8 gives.

// Writes `length` ASCII code units (all below 0x80) to the end of `out`.
using AsciiRunWriter = void (*)(std::string& out, const char16_t* run, std::size_t length);

// Each code unit as the byte of the same value.
void AppendAsciiRun(std::string& out, const char16_t* run, std::size_t length);

// Appends `text` as UTF-8. Runs of ASCII go through `ascii` (which may rewrite them, as escaping
// does); the runs between them are converted by Qt, so that surrogates come out as toUtf8 has
// them ("?" for a lone one).
void AppendUtf8(std::string& out, QStringView text, AsciiRunWriter ascii = AppendAsciiRun);

// Appends UTF-8 bytes as a trip through UTF-16 and back leaves them: ASCII as it is, anything
// else decoded and encoded again (so invalid sequences become what the decoder makes of them).
void AppendUtf8RoundTrip(std::string& out, std::string_view utf8);

}  // namespace zarvel
