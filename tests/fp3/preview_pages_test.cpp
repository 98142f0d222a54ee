#include "fp3_test_util.h"

#include "base/exception.h"
#include "fp3/picture_file.h"
#include "fr3/io/defined_properties.h"
#include "fr3/io/xml_serializer.h"
#include "support/xml_text.h"
#include "xml/xml_document.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zarvel {
namespace {

QByteArray Document(const char* body) { return test::kXmlDeclaration + body; }

// One source page (100 by 50 millimetres) with a band b1 holding a memo m1.
constexpr char kSourcePages[] =
    R"(<sourcepages><TfrxReportPage PaperWidth="100" PaperHeight="50" PaperSize="256">)"
    R"(<TfrxMasterData Name="MasterData1" Height="20" Left="0" Top="0" Width="300" RowCount="1">)"
    R"(<TfrxMemoView Name="Memo1" Left="5" Top="0" Width="100" Height="20" Text="source"/>)"
    R"(</TfrxMasterData></TfrxReportPage></sourcepages>)";
constexpr char kDictionary[] =
    R"(<dictionary><b1 name="Page0.MasterData1"/><m1 name="Page0.Memo1"/></dictionary>)";

struct Fixture {
  TfrxReport Report;
  TfrxPreviewPages Pages{Report};
};

TfrxMemoView* OnlyMemo(TfrxReportPage* page) {
  if (!page || page->Objects().size() != 1 || page->Objects()[0]->Objects().size() != 1)
    return nullptr;
  return static_cast<TfrxMemoView*>(page->Objects()[0]->Objects()[0]);
}

// An empty store writes an empty page list, and reads back as a store without pages.
TEST(PreviewPages, EmptyStore) {
  Fixture f;
  EXPECT_EQ(f.Pages.Count(), 0);
  const QByteArray saved = test::SaveToBytes(f.Pages);
  EXPECT_TRUE(saved.contains("<preparedreport><previewpages/>")) << test::Text(saved);
  Fixture loaded;
  test::LoadFromBytes(loaded.Pages, saved);
  EXPECT_EQ(loaded.Pages.Count(), 0);
  EXPECT_EQ(loaded.Pages.GetPage(0), nullptr);
  EXPECT_EQ(loaded.Pages.GetPageSize(0), QPoint(0, 0));
}

// Sections are found whatever their order and letter case; a resave keeps the loaded order and
// appends the sections the file lacked.
TEST(PreviewPages, SectionOrderAndCase) {
  const QByteArray file = Document(
      R"(<preparedreport><DICTIONARY><b1 name="Page0.MasterData1"/><m1 name="Page0.Memo1"/></DICTIONARY>)"
      R"(<PreviewPages><page0><b1 t="30"><m1 l="7" u="loaded"/></b1></page0></PreviewPages>)"
      R"(<SourcePages><TfrxReportPage PaperWidth="100" PaperHeight="50" PaperSize="256">)"
      R"(<TfrxMasterData Name="MasterData1" Height="20" Left="0" Top="0" Width="300" RowCount="1">)"
      R"(<TfrxMemoView Name="Memo1" Left="5" Top="0" Width="100" Height="20" Text="source"/>)"
      R"(</TfrxMasterData></TfrxReportPage></SourcePages></preparedreport>)");
  Fixture f;
  test::LoadFromBytes(f.Pages, file);
  ASSERT_EQ(f.Pages.Count(), 1);
  TfrxMemoView* memo = OnlyMemo(f.Pages.GetPage(0));
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->Name(), "Memo1");
  EXPECT_EQ(memo->Text(), "loaded");
  EXPECT_EQ(memo->Left(), 7);
  EXPECT_EQ(memo->Width(), 100);
  EXPECT_EQ(memo->Parent()->Top(), 30);

  const QByteArray saved = test::SaveToBytes(f.Pages);
  const auto at = [&](const char* tag) { return saved.indexOf(tag); };
  EXPECT_LT(at("<DICTIONARY>"), at("<PreviewPages>"));
  EXPECT_LT(at("<PreviewPages>"), at("<SourcePages>"));
  EXPECT_LT(at("<SourcePages>"), at("<report>"));
  EXPECT_LT(at("<report>"), at("<picturecache"));
}

// Files of the older layout keep whole pages and no source pages; their pages still build.
TEST(PreviewPages, OlderLayout) {
  const QByteArray file = Document(
      R"(<preparedreport><previewpages>)"
      R"(<TfrxReportPage PaperWidth="148" PaperHeight="210" PaperSize="11">)"
      R"(<TfrxMemoView Name="Memo1" Left="10" Top="20" Width="30" Height="40" Text="old"/></TfrxReportPage>)"
      R"(<TfrxReportPage PaperWidth="210" PaperHeight="297"/>)"
      R"(</previewpages></preparedreport>)");
  Fixture f;
  test::LoadFromBytes(f.Pages, file);
  ASSERT_EQ(f.Pages.Count(), 2);
  EXPECT_EQ(f.Pages.GetPageSize(0), QPoint(559, 794));
  TfrxReportPage* page = f.Pages.GetPage(0);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Objects().size(), 1u);
  EXPECT_EQ(static_cast<TfrxMemoView*>(page->Objects()[0])->Text(), "old");
  EXPECT_EQ(page->Objects()[0]->Top(), 20);
}

// A page item marked for lazy loading (as the writer marks it, after two blanks) loads with the
// marker removed and is written without it.
TEST(PreviewPages, LazyLoadingMarkerIsDropped) {
  const QByteArray file =
      Document((std::string("<preparedreport><previewpages>") +
                R"(<page0  ld="0"><b1 t="0"><m1 u="x"/></b1></page0>)" + "</previewpages>" +
                kSourcePages + kDictionary + "</preparedreport>")
                   .c_str());
  Fixture f;
  test::LoadFromBytes(f.Pages, file);
  ASSERT_EQ(f.Pages.Count(), 1);
  EXPECT_EQ(f.Pages.Document().Root()->FindItem("previewpages")->GetItems(0)->Text(), "");
  ASSERT_NE(OnlyMemo(f.Pages.GetPage(0)), nullptr);
  const QByteArray saved = test::SaveToBytes(f.Pages);
  EXPECT_TRUE(saved.contains("<page0><b1 t=\"0\"><m1 u=\"x\"/></b1></page0>")) << test::Text(saved);
  EXPECT_FALSE(saved.contains("ld=")) << test::Text(saved);
}

// The size of a page built from a source page comes from the source page; nothing is built.
TEST(PreviewPages, PageSizeWithoutBuilding) {
  const QByteArray file =
      Document((std::string("<preparedreport><previewpages><page0/><page0/></previewpages>") +
                kSourcePages + kDictionary + "</preparedreport>")
                   .c_str());
  Fixture f;
  test::LoadFromBytes(f.Pages, file);
  EXPECT_EQ(f.Pages.GetPageSize(1), QPoint(378, 189));  // 377.953 and 188.9765 pixels
  EXPECT_TRUE(f.Pages.CachedPages().empty());
  EXPECT_EQ(f.Pages.GetPageSize(2), QPoint(0, 0));
  EXPECT_EQ(f.Pages.GetPageSize(-1), QPoint(0, 0));
}

// Inserting and deleting pages: nothing happens on an empty store or a one-page store, and
// navigation data is not renumbered.
TEST(PreviewPages, AddEmptyPageAndDeletePage) {
  Fixture f;
  f.Pages.AddEmptyPage(0);
  EXPECT_EQ(f.Pages.Count(), 0);

  const QByteArray file = Document(
      (std::string("<preparedreport><previewpages><page0><b1 t=\"1\"/></page0></previewpages>") +
       kSourcePages + kDictionary +
       R"(<anchors><item text="a" page="0" top="5"/></anchors></preparedreport>)")
          .c_str());
  test::LoadFromBytes(f.Pages, file);
  f.Pages.DeletePage(0);
  EXPECT_EQ(f.Pages.Count(), 1);

  f.Pages.AddEmptyPage(0);
  ASSERT_EQ(f.Pages.Count(), 2);
  TfrxXMLItem* pages = f.Pages.Section("previewpages");
  EXPECT_EQ(pages->GetItems(0)->Name(), "page0");
  EXPECT_EQ(pages->GetItems(0)->Count(), 0);
  EXPECT_EQ(pages->GetItems(1)->Count(), 1);
  EXPECT_EQ(f.Pages.GetAnchorPage("a"), 1);

  f.Pages.DeletePage(0);
  ASSERT_EQ(f.Pages.Count(), 1);
  EXPECT_EQ(pages->GetItems(0)->Count(), 1);
}

// Text that is no XML document fails with "Invalid file format" and leaves the store cleared.
TEST(PreviewPages, InvalidFileLeavesStoreCleared) {
  Fixture f;
  test::LoadFromBytes(
      f.Pages,
      Document("<preparedreport><previewpages><TfrxReportPage/></previewpages></preparedreport>"));
  ASSERT_EQ(f.Pages.Count(), 1);
  for (const char* bad :
       {"", "not xml", "<preparedreport/>", "<?xml version=\"1.0\" standalone=\"no\"?><a <b>"}) {
    try {
      test::LoadFromBytes(f.Pages, bad);
      ADD_FAILURE() << "loaded: " << bad;
    } catch (const TfrxInvalidXMLException& e) {
      EXPECT_EQ(e.Message(), "Invalid file format");
    }
    EXPECT_EQ(f.Pages.Count(), 0) << bad;
  }
}

// Pages and records that name what does not exist raise the project's error instead of crashing.
TEST(PreviewPages, MissingSourcePageOrClassRaises) {
  const struct {
    const char* page;
    const char* message;
  } cases[] = {
      {"<page7/>", "List index out of bounds (7)"},
      {"<page-1/>", "List index out of bounds (-1)"},
      {"<pageX/>", "'X' is not a valid integer value"},
      {"<page0><TfrxNoSuchView/></page0>", "Class TfrxNoSuchView not found"},
      {"<page0><m9/></page0>", "Class m9 not found"},
      {"<page0><m2/></page0>", "Class m2 not found"},  // alias whose object is missing
  };
  for (const auto& c : cases) {
    Fixture f;
    test::LoadFromBytes(
        f.Pages,
        Document(
            (std::string("<preparedreport><previewpages>") + c.page + "</previewpages>" +
             kSourcePages +
             R"(<dictionary><m1 name="Page0.Memo1"/><m2 name="Page0.NoSuchMemo"/></dictionary>)" +
             "</preparedreport>")
                .c_str()));
    try {
      f.Pages.GetPage(0);
      ADD_FAILURE() << "built: " << c.page;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message().toStdString(), c.message) << c.page;
    }
  }
}

// A picture record whose number the cache does not hold, or whose bytes are no picture, rebuilds
// with an empty picture; a stored picture comes back by its number.
TEST(PreviewPages, PictureRecordsTakeTheirGraphicFromTheCache) {
  const char* sources =
      R"(<sourcepages><TfrxReportPage><TfrxPictureView Name="Picture1" Width="20" Height="20"/></TfrxReportPage>)"
      R"(</sourcepages><dictionary><p1 name="Page0.Picture1"/></dictionary>)";
  for (const char* cache :
       {"", "<picturecache/>", "<picturecache><item stream=\"424D00\"/></picturecache>"}) {
    Fixture f;
    test::LoadFromBytes(
        f.Pages,
        Document((std::string("<preparedreport><previewpages><page0><p1 ImageIndex=\"1\"/>") +
                  "</page0></previewpages>" + sources + cache + "</preparedreport>")
                     .c_str()));
    auto* picture = static_cast<TfrxPictureView*>(f.Pages.GetPage(0)->Objects()[0]);
    EXPECT_TRUE(PictureGraphic(picture->Picture()).IsEmpty()) << cache;
  }
  Fixture f;
  f.Pages.PictureCache().AddPicture(
      GraphicFileBytes(TfrxGraphic::FromImage(test::SolidImage(qRgb(1, 2, 3)))));
  TfrxPictureView picture;
  picture.SetImageIndex(1);
  f.Pages.GetPicture(&picture);
  EXPECT_EQ(PictureGraphic(picture.Picture()).Image().pixel(0, 0), qRgb(1, 2, 3));
  picture.SetImageIndex(0);
  f.Pages.GetPicture(&picture);
  EXPECT_TRUE(PictureGraphic(picture.Picture()).IsEmpty());
  f.Pages.AddPicture(&picture);
  EXPECT_EQ(picture.ImageIndex(), 0);
  EXPECT_EQ(f.Pages.PictureCache().Count(), 1);
}

// Initialize takes the picture cache's mode and the temporary folders from the report.
TEST(PreviewPages, InitializeFollowsTheReportOptions) {
  QTemporaryDir dir;
  Fixture f;
  f.Report.PreviewOptions().PictureCacheInFile = true;
  f.Report.EngineOptions().TempDir = dir.path();
  f.Pages.Initialize();
  EXPECT_TRUE(f.Pages.PictureCache().UseFileCache());
  EXPECT_EQ(f.Pages.PictureCache().TempDir(), dir.path());
  EXPECT_EQ(f.Pages.Document().TempDir(), dir.path());
}

// Loading a missing file: false and the store untouched, or the error when asked for.
TEST(PreviewPages, LoadFromMissingFile) {
  Fixture f;
  test::LoadFromBytes(
      f.Pages,
      Document("<preparedreport><previewpages><TfrxReportPage/></previewpages></preparedreport>"));
  EXPECT_FALSE(f.Pages.LoadFromFile(QStringLiteral("/nonexistent/report.fp3"), false));
  EXPECT_EQ(f.Pages.Count(), 1);
  EXPECT_THROW(f.Pages.LoadFromFile(QStringLiteral("/nonexistent/report.fp3"), true), Exception);
}

// Saving to a file replaces it only when everything was written: a save that fails half-way
// leaves the previous file as it was and no temporary file beside it.
TEST(PreviewPages, SaveToFileIsAtomic) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("report.fp3"));
  Fixture f;
  f.Pages.AddEmptyPage(0);
  f.Pages.SaveToFile(target);
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray first = file.readAll();
  file.close();
  EXPECT_EQ(first, test::SaveToBytes(f.Pages));

  // A picture whose segment file was cut short makes the next save fail while it is being written.
  f.Pages.PictureCache().SetUseFileCache(true);
  f.Pages.PictureCache().SetTempDir(dir.path());
  f.Pages.PictureCache().AddPicture("picture bytes");
  f.Pages.PictureCache().AddPicture("more bytes");
  ASSERT_TRUE(QFile::resize(f.Pages.PictureCache().SegmentFileName(0), 5));
  EXPECT_THROW(f.Pages.SaveToFile(target), Exception);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), first);
  const QStringList left = QDir(dir.path()).entryList(QDir::Files);
  EXPECT_EQ(left.size(), 2) << left.join(u' ').toStdString();  // the target and the segment file
}

}  // namespace
}  // namespace zarvel
