#pragma once

#include <QString>

#include <ostream>

// Readable failure messages for Qt texts (GoogleTest finds PrintTo by argument lookup).
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
