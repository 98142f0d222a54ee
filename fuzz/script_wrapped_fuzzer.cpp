// Arbitrary text as an expression of each script language: ParseWrappedExpression must give what
// the parse of the whole wrapped text gives, the same tree (compared through its XML view,
// positions included) or the same syntax error. A mismatch aborts the run.
#include "kit/script/script_language.h"
#include "kit/script/syntax_xml.h"

#include <QBuffer>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QByteArray Outcome(const zarvel::script::ParseResult& result) {
  if (!result) return result.Error().Description().toUtf8();
  QBuffer stream;
  stream.open(QIODevice::WriteOnly);
  zarvel::script::WriteSyntaxXml(*result.Tree(), stream);
  return stream.data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zarvel::script;
  const QString expression =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  ParseOptions options;
  options.extendedCharset = size % 2 == 0;
  for (ScriptLanguage language : {ScriptLanguage::Pascal, ScriptLanguage::Cpp,
                                  ScriptLanguage::Basic, ScriptLanguage::JScript}) {
    const QByteArray whole =
        Outcome(ParseScript(language, WrapExpression(language, expression), options));
    if (Outcome(ParseWrappedExpression(language, expression, options)) != whole) std::abort();
  }
  return 0;
}
