/*
 * Checks that RoutineNameFromSignature drops return types, parameter lists and trailing qualifiers
 * from compiler signatures while keeping scopes, template arguments and operator names.
 */
#include "base/log/log_routine_name.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

// Compiler signatures are trimmed to the qualified routine name.
TEST(LogRoutineName, FromSignature) {
  const struct {
    // Blanks and parentheses alone do not mark the name: cutting "std::map<int, QString>
    // zarvel::Make(int)" at its first blank would leave "QString>" in front, and the parentheses
    // of "operator()" belong to the name. A parameter list in mid-name goes too, so
    // "Run(int)::<lambda()>" becomes "Run::<lambda()>".
    const char* signature;
    const char* name;
  } cases[] = {
      {"void zarvel::LogSessionStart(bool)", "zarvel::LogSessionStart"},
      {"static QString zarvel::Foo::Bar(const QString&, int)", "zarvel::Foo::Bar"},
      {"zarvel::Foo::Foo()", "zarvel::Foo::Foo"},
      {"virtual zarvel::Foo::~Foo()", "zarvel::Foo::~Foo"},
      {"const char* zarvel::Name() const", "zarvel::Name"},
      {"std::map<int, QString> zarvel::Make(int) [with T = int]", "zarvel::Make"},
      {"void zarvel::Box<std::pair<int, int> >::Put(T) [with T = int]",
       "zarvel::Box<std::pair<int, int> >::Put"},
      {"zarvel::Run(int)::<lambda()>", "zarvel::Run::<lambda()>"},
      {"void zarvel::Run()::Local::Go()", "zarvel::Run::Local::Go"},
      {"void zarvel::Foo::operator()(int) const", "zarvel::Foo::operator()"},
      {"zarvel::Foo::operator bool() const", "zarvel::Foo::operator bool"},
      {"bool zarvel::operator<(const A&, const A&)", "zarvel::operator<"},
      {"zarvel::Foo& zarvel::Foo::operator<<(int)", "zarvel::Foo::operator<<"},
      {"void zarvel::operatorship()", "zarvel::operatorship"},
      {"LogSessionStart", "LogSessionStart"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RoutineNameFromSignature(c.signature), QString::fromUtf8(c.name)) << c.signature;
}

}  // namespace
}  // namespace zarvel
