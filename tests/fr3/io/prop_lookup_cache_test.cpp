#include "fr3/io/prop_lookup_cache.h"

#include "fr3/classes/sub_objects.h"
#include "fr3/classes/views.h"
#include "fr3/model/class_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvel {
namespace {

// The cache answers as the class's own search for every spelling, hit or miss, also when names of
// two classes and names of other case meet in its slots, and for names longer than a slot.
TEST(PropLookupCache, AnswersAsTheClassSearch) {
  // Many classes share names ("Name", "Color", "Left"): some of them meet in one slot.
  std::vector<const TfrxClassInfo*> classes = {
      &TfrxFont::StaticClass(), &TfrxFrame::StaticClass(), &TfrxFrameLine::StaticClass(),
      &TfrxHighlight::StaticClass(), &TfrxFormat::StaticClass()};
  for (const char* name :
       {"TfrxMemoView", "TfrxPictureView", "TfrxLineView", "TfrxMasterData", "TfrxPageHeader",
        "TfrxPageFooter", "TfrxGroupHeader", "TfrxChild", "TfrxHeader", "TfrxFooter",
        "TfrxDetailData", "TfrxGradientView", "TfrxCheckBoxView", "TfrxBarCodeView", "TfrxOverlay",
        "TfrxColumnHeader"}) {
    const TfrxClassInfo* cls = TfrxClassRegistry::Instance().Find(name);
    ASSERT_NE(cls, nullptr) << name;
    classes.push_back(cls);
  }
  const std::vector<std::string> names = {"Left",
                                          "left",
                                          "LEFT",
                                          "Name",
                                          "Color",
                                          "Font",
                                          "Height",
                                          "Style",
                                          "Width",
                                          "Nothing",
                                          "Text",
                                          "WordWrap",
                                          "Size",
                                          "u",
                                          "",
                                          "Frame",
                                          "Typ",
                                          "GapX",
                                          "GapY",
                                          "HAlign",
                                          "a",
                                          "b",
                                          "c",
                                          "d",
                                          std::string(40, 'x'),
                                          "DisplayFormatDisplayFormatX"};
  PropLookupCache cache;
  for (int round = 0; round < 3; ++round)
    for (const TfrxClassInfo* cls : classes)
      for (const std::string& name : names)
        EXPECT_EQ(cache.Find(*cls, name), cls->FindProp(name))
            << cls->ClassName().toStdString() << "." << name << " round " << round;
  // The table holds properties the cache found, not only misses.
  EXPECT_NE(cache.Find(TfrxMemoView::StaticClass(), "Left"), nullptr);
  EXPECT_NE(cache.Find(TfrxFont::StaticClass(), "name"), nullptr);
}

}  // namespace
}  // namespace zarvel
