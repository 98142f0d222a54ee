#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

namespace zarvel {

// The process-wide "system ANSI code page": the single-byte code page that old-format templates
// are written in and that texts are converted to at the mail boundary. Windows-1251 unless a
// caller changes it at start-up.
//
// Every byte maps to one UTF-16 code unit; bytes the code page leaves undefined map to the code
// unit of the same value (0x98 in Windows-1251 becomes U+0098), so any byte string survives the
// trip to Unicode and back. Bytes below 0x80 are ASCII in every supported code page.

// Windows code page number in effect (1251 by default).
int AnsiCodePage();
// Makes `codePage` (a single-byte, ASCII-compatible Windows code page such as 1250, 1251, 1252 or
// 866) the process setting. Returns false and keeps the current setting for any other number.
bool SetAnsiCodePage(int codePage);

// Bytes in the ANSI code page as UTF-16.
QString AnsiToUnicode(std::string_view bytes);
// Appends the bytes, converted from the ANSI code page, to `out` as UTF-8.
void AppendAnsiAsUtf8(std::string_view bytes, std::string& out);
// UTF-16 text in the ANSI code page; characters the code page cannot hold become "?".
QByteArray UnicodeToAnsi(QStringView text);
// UTF-8 text in the ANSI code page (malformed UTF-8 reads as U+FFFD, which becomes "?").
std::string Utf8ToAnsi(std::string_view utf8);

}  // namespace zarvel
