#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace zarvel::exports {

// Encodings the text exports write.
enum class TextEncoding { Utf8, Cp1251, Cp866 };

// Reads an encoding setting: "utf-8"/"utf8", "cp1251"/"windows-1251"/"ansi", "cp866"/"oem"
// (ignoring case); nullopt for anything else.
std::optional<TextEncoding> ParseTextEncoding(const QString& name);

// The text in the encoding; characters a single-byte code page cannot hold become "?".
QByteArray EncodeText(QStringView text, TextEncoding encoding);
// Whether the encoding can hold the character.
bool CanEncode(QChar c, TextEncoding encoding);

}  // namespace zarvel::exports
