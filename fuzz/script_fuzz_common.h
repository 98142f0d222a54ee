#pragma once
// Shared body of the four script parser fuzz targets: parse arbitrary text; when it parses, write
// the XML view of the tree, read it back with the document model and require the same elements and
// attribute texts. Any crash, sanitizer report, exception or mismatch ends the run.

#include "kit/script/script_language.h"
#include "kit/script/syntax_xml.h"
#include "xml/xml_document.h"

#include <QBuffer>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace zarvel::script::fuzzing {

// Texts that UTF-8 cannot carry (lone surrogates from character codes such as #$D800) may come
// back changed; everything else must come back unchanged.
inline bool SurvivesUtf8(const QString& text) { return QString::fromUtf8(text.toUtf8()) == text; }

inline void RequireSame(const TfrxXMLItem& written, const TfrxXMLItem& read) {
  if (written.Name() != read.Name() || written.Count() != read.Count()) std::abort();
  for (const char* attribute : {"text", "pos", "value"}) {
    const QString text = written.GetProp(attribute);
    if (SurvivesUtf8(text) && text != read.GetProp(attribute)) std::abort();
  }
  for (int i = 0; i < written.Count(); ++i) RequireSame(*written[i], *read[i]);
}

inline int FuzzScript(ScriptLanguage language, const std::uint8_t* data, std::size_t size) {
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  ParseOptions options;
  options.extendedCharset = size % 2 == 0;
  const ParseResult result = ParseScript(language, text, options);
  if (!result) {
    if (result.Error().pos.line < 1 || result.Error().pos.column < 1 ||
        result.Error().message.isEmpty())
      std::abort();
    return 0;
  }
  TfrxXMLDocument written;
  FillSyntaxXml(*result.Tree(), *written.Root());
  QByteArray bytes;
  QBuffer output(&bytes);
  output.open(QIODevice::WriteOnly);
  written.SaveToStream(output);
  output.close();

  QBuffer input(&bytes);
  input.open(QIODevice::ReadOnly);
  TfrxXMLDocument read;
  read.LoadFromStream(input);
  RequireSame(*written.Root(), *read.Root());
  return 0;
}

}  // namespace zarvel::script::fuzzing
