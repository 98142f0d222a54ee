#include "fr3/io/prop_lookup_cache.h"
#include "base/ascii_text.h"
#include "fr3/model/class_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvel {
namespace {

// The cache answers what the class's own lookup answers, for names in any case, for absent names
// and after other classes and names pushed earlier answers out of their places.
TEST(PropLookupCache, AnswersAsTheClassLookupDoes) {
  struct Query {
    const TfrxClassInfo* cls;
    std::string name;
  };
  std::vector<Query> queries;
  for (const TfrxClassInfo* cls : TfrxClassRegistry::Instance().Classes()) {
    for (const TfrxPropInfo& prop : cls->Props()) {
      std::string lower = prop.Name;
      for (char& c : lower) c = AsciiLower(c);
      queries.push_back({cls, prop.Name});
      queries.push_back({cls, lower});
      queries.push_back({cls, prop.Name + "Z"});
    }
  }
  ASSERT_GT(queries.size(), 1000u);  // far more than the cache holds: entries get replaced
  PropLookupCache cache;
  for (int round = 0; round < 2; ++round)
    for (const Query& q : queries)
      ASSERT_EQ(cache.Find(*q.cls, q.name), q.cls->FindProp(q.name))
          << q.cls->ClassNameUtf8() << "." << q.name;
}

}  // namespace
}  // namespace zarvel
