#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <string_view>

namespace zarvel {

// The hexadecimal text of a PropData attribute: two upper-case digits per byte, high nibble first,
// no separators.
QString StreamToHex(QByteArrayView stream);

// Decodes hexadecimal text into `stream`, replacing its contents. Digits of either case are read;
// decoding stops at the first character that is not a hexadecimal digit, and a last digit without
// its partner is ignored, so the result holds exactly the complete pairs before that point.
void HexToStream(QStringView text, QByteArray& stream);
// The same over the UTF-8 bytes of an attribute as the document keeps them.
void HexToStream(std::string_view text, QByteArray& stream);

// The standard CRC-32 (IEEE 802.3: reflected polynomial 0xEDB88320, start value all ones, final
// complement) over the whole stream. Two defined-property streams with equal values are taken as
// equal.
std::uint32_t StreamCrc32(QByteArrayView stream);

}  // namespace zarvel
