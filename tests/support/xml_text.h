#pragma once

#include <QByteArray>

namespace zarvel::test {

// The XML declaration both file formats write at the top of a file.
inline const QByteArray kXmlDeclaration =
    QByteArrayLiteral(R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>)");

}  // namespace zarvel::test
