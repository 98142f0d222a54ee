/*
 * Checks ParseLogConnections by having Describe turn its result back into one compact text, which
 * is compared with the expected text for each input.
 */
#include "base/log/log_connections.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

QString Describe(const std::optional<std::vector<LogConnection>>& parsed) {
  // Keeps a refused string apart from a valid one without protocols, which gives an empty text.
  if (!parsed) return QStringLiteral("malformed");
  QStringList protocols;
  for (const LogConnection& connection : *parsed) {
    QStringList options;
    // Options come out in key order, not input order: MaxSize before AsText in the input still
    // gives "astext=true,maxsize=512".
    for (auto it = connection.options.begin(); it != connection.options.end(); ++it)
      options << it.key() + u'=' + it.value();
    protocols << connection.protocol + u'(' + options.join(u',') + u')';
  }
  return protocols.join(u';');
}

// Connection strings parse into protocols with lower-cased names and their option values.
TEST(LogConnections, Parse) {
  // The pattern case needs the R"x( )x" delimiter because its text contains a closing parenthesis
  // followed by a quote, which would end a plain raw string early.
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {R"(mem(astext="true", indent="true"))", "mem(astext=true,indent=true)"},
      {R"(  Mem ( MaxSize = "512" , AsText=true ) )", "mem(astext=true,maxsize=512)"},
      {R"x(mem(pattern="[%timestamp%] \"q\", (x)"))x", R"x(mem(pattern=[%timestamp%] "q", (x)))x"},
      {R"(file(filename="a b.log"), mem())", "file(filename=a b.log);mem()"},
      {"", ""},
      {"   ", ""},
      {"mem", "malformed"},
      {"mem(", "malformed"},
      {"mem(astext)", "malformed"},
      {R"(mem(astext=))", "malformed"},
      {R"(mem(astext="true)", "malformed"},
      {R"(mem(astext="true") x)", "malformed"},
      {R"(mem(astext="true"),)", "malformed"},
      {R"((astext="true"))", "malformed"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Describe(ParseLogConnections(QString::fromUtf8(c.text))),
              QString::fromUtf8(c.expected))
        << c.text;
}

}  // namespace
}  // namespace zarvel
