#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace zarvel {

// Edits of a PDF dictionary's text in place of parsing and writing it again: every other byte of
// it, references included, stays as it was. Keys count at the dictionary's own level only, not in
// dictionaries or arrays nested in it; strings and comments are skipped.

// Whether `dictionary` has `key` (with its slash).
bool HasTopLevelKey(const QByteArray& dictionary, QByteArrayView key);

// Gives `key` the name `name` (both with their slash) where its value is a name; false, leaving
// `dictionary` as it was, where the key is missing or its value is no name.
bool ReplaceTopLevelName(QByteArray& dictionary, QByteArrayView key, QByteArrayView name);

// The text of the value under `key` (with its slash), a reference "N G R" whole; nothing where the
// key is missing.
std::optional<QByteArray> TopLevelValue(const QByteArray& dictionary, QByteArrayView key);

// Gives `key` the value `value` (its text), in place of the one it has or as the first entry.
void SetTopLevelValue(QByteArray& dictionary, QByteArrayView key, QByteArrayView value);

// `dictionary` with `key` and `value` as its first entry; `key` must not be in it already.
QByteArray WithFirstEntry(const QByteArray& dictionary, QByteArrayView key, QByteArrayView value);

}  // namespace zarvel
