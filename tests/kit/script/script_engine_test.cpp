// The engine facade and the language registry: names, errors for unknown languages, options.

#include "script_test_util.h"

namespace zarvel::script::testing {
namespace {

// Language names match with the Latin letters a to z in any case, and nothing else folded.
TEST(ScriptEngineTest, LanguageNamesMatchIgnoringLatinCase) {
  const struct {
    const char* name;
    std::optional<ScriptLanguage> language;
  } cases[] = {
      {"PascalScript", ScriptLanguage::Pascal},
      {"pascalscript", ScriptLanguage::Pascal},
      {"C++SCRIPT", ScriptLanguage::Cpp},
      {"basicScript", ScriptLanguage::Basic},
      {"jscript", ScriptLanguage::JScript},
      {"", std::nullopt},
      {"Pascal", std::nullopt},
      {"JavaScript", std::nullopt},
      {"PascalScript ", std::nullopt},
      {"Pa\u017FcalScript", std::nullopt},  // long s folds to "s" only under full Unicode folding
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindScriptLanguage(QString::fromUtf8(c.name)), c.language) << c.name;
}

// A language the engine does not have raises an error naming it, and nothing is written.
TEST(ScriptEngineTest, UnknownLanguageRaises) {
  for (const QString& name : {QStringLiteral("VBScript"), QString()}) {
    TfsScript engine;
    engine.SetSyntaxType(name);
    engine.SetLines("begin end.");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    try {
      engine.GetILCode(buffer);
      FAIL() << "no error for " << name.toStdString();
    } catch (const EScriptLanguageNotFound& error) {
      EXPECT_EQ(error.Message(), QString("Script language \"%1\" not found").arg(name));
    }
    EXPECT_TRUE(buffer.data().isEmpty());
    EXPECT_THROW(engine.Parse(), Exception);
  }
}

// GetILCode writes a document whose root is the program, for a language named in any case; the
// flags the scan sets do not change what is written.
TEST(ScriptEngineTest, WritesTheProgramDocument) {
  const QString script = "begin X := <A.\"B\"> end.";
  const QByteArray xml = ILCode("pascalscript", script, true);
  ASSERT_FALSE(xml.isEmpty());
  QByteArray bytes = xml;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  TfrxXMLDocument document;
  document.LoadFromStream(buffer);
  EXPECT_EQ(document.Root()->Name(), "program");
  EXPECT_EQ(document.Root()->GetProp("text"), "PascalScript");
  EXPECT_EQ(ILCode("PascalScript", script, false), xml);
}

// Without the extended character set only a to z, digits and "_" make identifiers.
TEST(ScriptEngineTest, ExtendedCharsetAllowsLettersOfAnyScript) {
  TfsScript engine;
  engine.SetSyntaxType("PascalScript");
  engine.SetLines("begin Сумма := <Заказы.\"Сумма\"> end.");
  EXPECT_FALSE(engine.Parse());
  engine.SetExtendedCharset(true);
  EXPECT_TRUE(engine.Parse());
  // Other characters outside ASCII are never part of an identifier.
  engine.SetLines("begin a«b := 1 end.");
  EXPECT_FALSE(engine.Parse());
}

}  // namespace
}  // namespace zarvel::script::testing
