#include "xml/xml_document.h"
#include "xml/xml_reader.h"
#include "xml_test_util.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <random>
#include <vector>

namespace zarvel {
namespace {

using test::kDeclaration;
using test::LoadBytes;

bool Fails(const QByteArray& bytes) {
  TfrxXMLDocument doc;
  try {
    LoadBytes(doc, bytes);
  } catch (const TfrxInvalidXMLException& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Invalid file format"));
    return true;
  }
  return false;
}

// Walks the tree into "name[text](children)" for compact expectations.
QString Shape(const TfrxXMLItem* item) {
  QString result = item->Name();
  if (!item->Text().isEmpty()) result += u'[' + item->Text() + u']';
  if (item->Count()) {
    result += u'(';
    for (int i = 0; i < item->Count(); ++i)
      result += (i ? QStringLiteral(",") : QString()) + Shape(item->GetItems(i));
    result += u')';
  }
  return result;
}

QString LoadShape(const QByteArray& body) {
  TfrxXMLDocument doc;
  LoadBytes(doc, kDeclaration + body);
  return Shape(doc.Root());
}

// Guards the declaration check: it must come first (after a byte-order mark, blanks or comments).
TEST(TfrxXMLReader, DeclarationMustComeFirst) {
  EXPECT_TRUE(Fails(""));
  EXPECT_TRUE(Fails("   "));
  EXPECT_TRUE(Fails("<r/>"));
  EXPECT_TRUE(Fails("<xml version=\"1.0\"?><r/>"));
  EXPECT_FALSE(Fails("\xEF\xBB\xBF" + kDeclaration + "<r/>"));
  EXPECT_FALSE(Fails("<!-- made by hand -->\r\n" + kDeclaration + "<r/>"));
}

// Guards the old-format rule: version 1.0 without standalone means ANSI attribute text.
TEST(TfrxXMLReader, OldFormatDecision) {
  const QByteArray body = "<r a=\"\xCF\xF0\xE8\xE2\xE5\xF2\"/>";  // "Привет" in Windows-1251
  const struct {
    const char* declaration;
    bool old;
  } cases[] = {
      {R"(<?xml version="1.0" encoding="utf-8"?>)", true},
      {R"(<?xml version="1.0" encoding="windows-1251"?>)", true},
      {R"(<?xml version="1.0" standalone="yes"?>)", false},
      {R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>)", false},
      {R"(<?xml version="1.1"?>)", false},
      {R"(<?xml VERSION="1.0"?>)", false},
      {R"(<?xml?>)", false},
  };
  for (const auto& c : cases) {
    TfrxXMLDocument doc;
    LoadBytes(doc, QByteArray(c.declaration) + body);
    EXPECT_EQ(doc.OldVersion(), c.old) << c.declaration;
    EXPECT_EQ(doc.Root()->GetProp(QStringLiteral("a")) == QStringLiteral("Привет"), c.old)
        << c.declaration;
  }
}

// Guards an old-format template read from its own bytes: attribute text and names from the ANSI
// code page, stored as UTF-8 and written back as UTF-8.
TEST(TfrxXMLReader, OldFormatTemplate) {
  const QByteArray file =
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
      "<TfrxReport Name=\"\xCE\xF2\xF7\xE5\xF2\">\r\n"
      "  <\xD1\xF2\xF0\xE0\xED\xE8\xF6\xE0 Text=\"\xB9 1 &#60;\xE8\xF2\xEE\xE3\xEE&#62;\"/>\r\n"
      "</TfrxReport>\r\n";
  TfrxXMLDocument doc;
  LoadBytes(doc, file);
  EXPECT_TRUE(doc.OldVersion());
  EXPECT_EQ(doc.Root()->GetProp(QStringLiteral("Name")), QStringLiteral("Отчет"));
  const TfrxXMLItem* page = doc.Root()->GetItems(0);
  EXPECT_EQ(page->Name(), QStringLiteral("Страница"));
  EXPECT_EQ(page->GetProp(QStringLiteral("text")), QStringLiteral("№ 1 <итого>"));
  EXPECT_EQ(page->TextUtf8(), "Text=\"№ 1 &#60;итого&#62;\"");
  const QByteArray saved = test::SaveBytes(doc);
  EXPECT_TRUE(saved.contains("<TfrxReport Name=\"Отчет\">"));
  EXPECT_TRUE(saved.contains("<\xD1\xF2\xF0\xE0\xED\xE8\xF6\xE0 Text="));  // names stay ANSI
}

// Guards the tag rules: trailing blank, the closing "/", separators, skipped text, end-tag case.
TEST(TfrxXMLReader, TagRules) {
  const struct {
    const char* body;
    const char* shape;
  } cases[] = {
      {"<r/>", "r"},
      {"<r />", "r"},
      {"<r a=\"1\" />", "r[a=\"1\" ]"},
      {"<r a=\"1\"/>", "r[a=\"1\"]"},
      {"<r  a=\"1\"></r>", "r[ a=\"1\"]"},
      {"<r ></r >", "r"},
      {"<r\ta=\"1\"/>", "r\ta=\"1\""},
      {"<r>text <a/> more\r\n <b>x</b></r>", "r(a,b)"},
      {"<TfrxMemoView><c/></tfrxmemoview>", "TfrxMemoView(c)"},
      {"<r><a/></R>", "r(a)"},
      {"<r><a/></r><after/>", "r(a)"},
      {"<r><!-- <b/> --><a/></r>", "r(a)"},
      {"<r><!-- x ---><b/> --><a/></r>", "r(a)"},
      {"<r><!----><a/></r>", "r(a)"},
      {"<r><!--><b/>--><a/></r>", "r(a)"},
      {"<r><a/><></r>", "r(a)"},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadShape(c.body), QString::fromUtf8(c.shape)) << c.body;
}

// Guards malformed input: "<" inside a tag, a tag cut off, end tags that do not match, and files
// that end while elements are open or inside a comment, a character data section or a
// declaration (a file cut off in transfer must not load as a shorter one).
TEST(TfrxXMLReader, MalformedInputFails) {
  for (const char* body :
       {"<r><a</r>", "<r><a x=\"1", "<r><a></b></r>", "<r></a>", "<r><a/></r/>", "<r <", "<r><a>",
        "<r><a><b c=\"1\"/>", "<r><a/>", "<r>", "<r><a/><!-- open comment", "<r><![CDATA[ x",
        "<r><![CDATA[ x > y ]]>", "<r><!DOCTYPE r", "<!-- before the root",
        "<r><!-- x ----><a/></r>"})  // four dashes: the comment runs to the end
    EXPECT_TRUE(Fails(kDeclaration + body)) << body;
}

// Guards the lazy-loading marker: removed from every text, in any case, when reading fully.
TEST(TfrxXMLReader, MarkerIsRemovedWhenReadingFully) {
  EXPECT_EQ(LoadShape("<r x=\"1\" ld=\"0\"><p  ld=\"0\"><c/></p><q a=\"1\" LD=\"0\" b=\"2\"/></r>"),
            "r[x=\"1\"](p(c),q[a=\"1\" b=\"2\"])");
  EXPECT_EQ(LoadShape("<r ld=\"0\"/>"), "r[ld=\"0\"]");  // no blank in front: not the marker
  // A stray "/" that only the marker kept from the tag's end goes with it: left in the text, it
  // would be written back as an empty element's end.
  EXPECT_EQ(LoadShape("<r><p / ld=\"0\"><c/></p><q a=\"1\" / ld=\"0\" ><c/></q></r>"),
            "r(p(c),q[a=\"1\"](c))");
  EXPECT_EQ(LoadShape("<r><p / ld=\"0\" b=\"2\"><c/></p></r>"), "r(p[/ b=\"2\"](c))");
  TfrxXMLDocument doc;
  LoadBytes(doc, kDeclaration + "<r><p  ld=\"0\"><c/></p></r>");
  EXPECT_FALSE(doc.Root()->GetItems(0)->Unloadable());
  EXPECT_TRUE(doc.Root()->GetItems(0)->Loaded());
}

// Guards that reading stops behind the root's end tag and leaves the stream there.
TEST(TfrxXMLReader, StreamIsLeftBehindTheRoot) {
  const QByteArray head = "junk" + kDeclaration + "<r><a/></r>";
  QBuffer buffer;
  buffer.setData(head + "TAIL<x/>");
  buffer.open(QIODevice::ReadOnly);
  buffer.seek(4);
  TfrxXMLDocument doc;
  doc.LoadFromStream(buffer);
  EXPECT_EQ(buffer.pos(), head.size());
  EXPECT_EQ(buffer.read(4), QByteArray("TAIL"));

  buffer.seek(4);
  {
    TfrxXMLReader reader(buffer);
    EXPECT_EQ(reader.Size(), buffer.size());
    reader.ReadHeader();
    EXPECT_EQ(reader.Position(), 4 + kDeclaration.size());
    TfrxXMLItem item;
    reader.ReadRootItem(&item);
    EXPECT_EQ(reader.Position(), head.size());
    reader.SetPosition(4 + kDeclaration.size() + 3);  // at <a/>
    TfrxXMLItem second;
    reader.ReadRootItem(&second);
    EXPECT_EQ(second.Name(), QStringLiteral("a"));
  }
  EXPECT_EQ(buffer.pos(), head.size() - 4);  // just behind <a/>
}

// Guards tags, comments and attributes much longer than the read buffer.
TEST(TfrxXMLReader, LongTagsAndComments) {
  const QByteArray value(5 * 1024 * 1024, 'v');
  const QByteArray comment(300 * 1024, '-');
  const QByteArray name(100 * 1024, 'n');
  TfrxXMLDocument doc;
  LoadBytes(doc, kDeclaration + "<r><!--" + comment + "x" + comment + "--><a big=\"" + value +
                     "&#60;\" c=\"2\"/><" + name + "/></r>");
  ASSERT_EQ(doc.Root()->Count(), 2);
  EXPECT_EQ(doc.Root()->GetItems(0)->GetProp(QStringLiteral("big")),
            QString::fromLatin1(value + "<"));
  EXPECT_EQ(doc.Root()->GetItems(0)->GetProp(QStringLiteral("c")), QStringLiteral("2"));
  EXPECT_EQ(doc.Root()->GetItems(1)->NameUtf8().size(), name.size());
}

// Guards deep nesting: a million levels load without recursion; without end tags they fail.
TEST(TfrxXMLReader, MillionLevelsDeep) {
  const int depth = 1000000;
  for (bool closed : {true, false}) {
    QByteArray bytes = kDeclaration;
    bytes.reserve(depth * 8 + 100);
    for (int i = 0; i < depth; ++i) bytes += "<a>";
    if (!closed) {
      EXPECT_TRUE(Fails(bytes));
      continue;
    }
    for (int i = 0; i < depth; ++i) bytes += "</a>";
    TfrxXMLDocument doc;
    LoadBytes(doc, bytes);
    int levels = 0;
    for (const TfrxXMLItem* item = doc.Root(); item->Count(); item = item->GetItems(0)) ++levels;
    EXPECT_EQ(levels, depth - 1);
    const QByteArray saved = test::SaveBytes(doc);
    EXPECT_EQ(saved.size(),
              kDeclaration.size() + (depth - 1) * 7 + 4);  // <a>...</a>, the leaf <a/>
  }
}

// Guards against files cut off in transfer: every prefix of a file that ends before the root's end
// tag fails with the format error, wherever the cut is (inside a tag, a comment, or right after a
// complete tag); the whole file loads.
TEST(TfrxXMLReader, EveryTruncationFails) {
  const QByteArray file = kDeclaration + "<r a=\"1\"><!-- c --><p x=\"&#60;\"><m/></p><q/></r>";
  for (int length = 0; length < file.size(); ++length)
    EXPECT_TRUE(Fails(file.left(length))) << file.left(length).toStdString();
  EXPECT_FALSE(Fails(file));
  EXPECT_FALSE(Fails(file + "\r\n<!-- a comment behind the root is never read"));
}

// Guards that damaged files (random bytes overwritten, inserted or cut) load or fail with the
// format error, with and without partial loading, and that what loads is written so that it loads
// again.
TEST(TfrxXMLReader, DamagedFilesLoadOrFail) {
  const QByteArray file =
      kDeclaration +
      "<preparedreport><previewpages><page0  ld=\"0\"><m1 l=\"1\" u=\"&#60;x&#62;\"/>"
      "<b2 t=\"2\"><m3/></b2></page0><!-- c --><page1 a=\"\xD0\x96\"/><page2 / ld=\"0\"><m4/>"
      "</page2></previewpages>"
      "</preparedreport>";
  std::mt19937 random(42);
  const char alphabet[] = "<>/!-= \"&#;ld0xa\xD0\x80";
  int loaded[2] = {0, 0};
  int failed[2] = {0, 0};
  for (int round = 0; round < 2000; ++round) {
    QByteArray damaged = file;
    for (int edits = 1 + static_cast<int>(random() % 4); edits > 0; --edits) {
      const int at = static_cast<int>(random() % static_cast<unsigned>(damaged.size()));
      const char byte = alphabet[random() % (sizeof alphabet - 1)];
      switch (random() % 3) {
        case 0: damaged[at] = byte; break;
        case 1: damaged.insert(at, byte); break;
        default: damaged.remove(at, 1 + static_cast<int>(random() % 8)); break;
      }
    }
    for (bool partial : {false, true}) {
      TfrxXMLDocument doc;
      try {
        if (partial)
          test::LoadBytesPartially(doc, damaged);
        else
          LoadBytes(doc, damaged);
      } catch (const TfrxInvalidXMLException&) {
        ++failed[partial];
        continue;
      }
      ++loaded[partial];
      // Unloaded elements were checked while loading: reading them back cannot fail.
      std::vector<TfrxXMLItem*> all{doc.Root()};
      for (std::size_t i = 0; i < all.size(); ++i) {
        doc.LoadItem(all[i]);
        for (int k = 0; k < all[i]->Count(); ++k) all.push_back(all[i]->GetItems(k));
      }
      // Damaged texts need not come back byte for byte (bytes that are no UTF-8, names that
      // begin with "/"), but what was saved loads again.
      TfrxXMLDocument again;
      EXPECT_NO_THROW(LoadBytes(again, test::SaveBytes(doc))) << damaged.toStdString();
    }
  }
  // Both outcomes occur in either mode, so neither path is skipped by accident.
  for (bool partial : {false, true}) {
    EXPECT_GT(loaded[partial], 0) << "partial " << partial;
    EXPECT_GT(failed[partial], 0) << "partial " << partial;
  }
}

}  // namespace
}  // namespace zarvel
