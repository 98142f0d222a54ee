#pragma once

#include <QByteArray>

#include <initializer_list>

namespace zarvel::test {

// Bytes written as numbers, for binary fixtures: Bytes({0x42, 0x4D, 0}).
inline QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray bytes;
  for (int v : values) bytes.append(static_cast<char>(v));
  return bytes;
}

}  // namespace zarvel::test
