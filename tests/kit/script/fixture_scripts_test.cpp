// Realistic report scripts of a few hundred lines, one per language: event handlers for memos and
// bands, loops over data, string building, case/switch, exception blocks and comments of every
// kind. Each parses, and its references come out in source order, without those inside string
// literals and comments.

#include "script_test_util.h"

namespace zarvel::script::testing {
namespace {

TEST(ScriptFixtureTest, InvoiceScriptsParseAndGiveTheirReferences) {
  const QStringList expected{R"('Customers."TotalBought"')",
                             R"('Customers."Company"')",
                             R"('Orders."OrderNo"')",
                             R"('Lines."Qty"')",
                             R"('Lines."Price"')",
                             R"('Orders."Total"')",
                             R"('Customers."Discount"')",
                             R"('Orders."OrderDate"')",
                             R"('Orders."DueDate"')",
                             R"('Orders."Notes"')",
                             "'Page#'",
                             "'TotalPages#'",
                             R"('Customers."Country"')",
                             R"('Orders."Region"')",
                             R"('Customers."Code"')",
                             R"('Orders."Paid"')",
                             "'Клиенты.\"Имя клиента\"'"};
  const struct {
    const char* language;
    const char* file;
  } fixtures[] = {{"PascalScript", "invoice.pascalscript"},
                  {"C++Script", "invoice.cppscript"},
                  {"BasicScript", "invoice.basicscript"},
                  {"JScript", "invoice.jscript"}};
  for (const auto& fixture : fixtures) {
    const QString script = ReadFixture(fixture.file);
    ASSERT_GT(script.count('\n'), 150) << fixture.file;
    TfsScript engine;
    engine.SetExtendedCharset(true);
    engine.SetSyntaxType(fixture.language);
    engine.SetLines(script);
    const ParseResult result = engine.Parse();
    ASSERT_TRUE(result) << fixture.file << ": " << result.Error().Description().toStdString();
    EXPECT_EQ(ReferenceTexts(ILCode(fixture.language, script)), expected) << fixture.file;
  }
}

}  // namespace
}  // namespace zarvel::script::testing
