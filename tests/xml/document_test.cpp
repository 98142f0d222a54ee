#include "xml/xml_document.h"
#include "xml_test_util.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

namespace zarvel {
namespace {

using test::kDeclaration;

// Two marked pages, one plain page; the marked ones carry attribute text and nested children.
const QByteArray kPages = kDeclaration +
                          "<preparedreport><previewpages>"
                          "<page0 a=\"1\" ld=\"0\"><m t=\"x\"><n/></m><m t=\"y\"/></page0>"
                          "<page1  ld=\"0\"><m t=\"z\"/></page1>"
                          "<page2><m t=\"w\"/></page2>"
                          "</previewpages></preparedreport>";

TfrxXMLItem* Page(TfrxXMLDocument& doc, int index) {
  return doc.Root()->GetItems(0)->GetItems(index);
}

QByteArray WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return bytes;
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList TempFiles(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("fr*")}, QDir::Files);
}

// Guards partial loading: marked elements stay on disk until LoadItem brings back children and
// text.
TEST(TfrxXMLDocument, PartialLoadingAndLoadItem) {
  TfrxXMLDocument doc;
  test::LoadBytesPartially(doc, kPages);
  TfrxXMLItem* page0 = Page(doc, 0);
  TfrxXMLItem* page1 = Page(doc, 1);
  EXPECT_EQ(page0->Count(), 0);
  EXPECT_FALSE(page0->Loaded());
  EXPECT_TRUE(page0->Unloadable());
  EXPECT_EQ(page0->Text(), QStringLiteral("a=\"1\""));
  EXPECT_EQ(page1->Text(), QString());
  EXPECT_EQ(Page(doc, 2)->Count(), 1);
  EXPECT_FALSE(Page(doc, 2)->Unloadable());

  page0->SetProp(QStringLiteral("b"), QStringLiteral("2"));  // changed while unloaded
  doc.LoadItem(page0);
  EXPECT_TRUE(page0->Loaded());
  ASSERT_EQ(page0->Count(), 2);
  EXPECT_EQ(page0->GetItems(0)->GetProp(QStringLiteral("t")), QStringLiteral("x"));
  EXPECT_EQ(page0->GetItems(0)->GetItems(0)->Name(), QStringLiteral("n"));
  EXPECT_EQ(page0->Text(), QStringLiteral("a=\"1\" b=\"2\""));
  doc.LoadItem(page0);  // already loaded: nothing happens
  EXPECT_EQ(page0->Count(), 2);
}

// Guards that the same file loaded without partial loading is complete and free of markers.
TEST(TfrxXMLDocument, LoadingWithoutPartialLoading) {
  TfrxXMLDocument doc;
  auto buffer = std::make_unique<QBuffer>();
  buffer->setData(kPages);
  buffer->open(QIODevice::ReadOnly);
  doc.LoadFromStream(std::move(buffer), false);
  EXPECT_EQ(Page(doc, 0)->Count(), 2);
  EXPECT_EQ(Page(doc, 1)->Count(), 1);
  EXPECT_EQ(Page(doc, 0)->Text(), QStringLiteral("a=\"1\""));
  EXPECT_FALSE(Page(doc, 0)->Unloadable());
  EXPECT_FALSE(test::SaveBytes(doc).contains("ld="));
}

// Guards UnloadItem: the subtree goes to a temporary file named "fr..." in TempDir and comes back
// the same; the file goes with Clear.
TEST(TfrxXMLDocument, UnloadItemAndLoadItem) {
  QTemporaryDir folder;
  TfrxXMLDocument doc;
  doc.SetTempDir(folder.path());
  test::LoadBytes(doc, kPages);
  const QByteArray before = test::SaveBytes(doc);
  TfrxXMLItem* page2 = Page(doc, 2);
  doc.UnloadItem(page2);  // not Unloadable: nothing happens
  EXPECT_EQ(page2->Count(), 1);
  EXPECT_TRUE(TempFiles(folder.path()).isEmpty());

  page2->SetUnloadable(true);
  page2->SetProp(QStringLiteral("k"), QStringLiteral("v"));
  doc.UnloadItem(page2);
  EXPECT_EQ(page2->Count(), 0);
  EXPECT_FALSE(page2->Loaded());
  EXPECT_EQ(TempFiles(folder.path()), QStringList{QFileInfo(doc.TempFileName()).fileName()});
  // Saving reads the parked subtree back and leaves the element parked.
  const QByteArray saved = test::SaveBytes(doc);
  EXPECT_TRUE(saved.contains("<page2 k=\"v\" ld=\"0\"><m t=\"w\"/></page2>"));
  EXPECT_FALSE(page2->Loaded());
  doc.LoadItem(page2);
  ASSERT_EQ(page2->Count(), 1);
  EXPECT_EQ(page2->GetItems(0)->GetProp(QStringLiteral("t")), QStringLiteral("w"));
  EXPECT_EQ(page2->Text(), QStringLiteral("k=\"v\""));
  page2->DeleteProp(QStringLiteral("k"));
  page2->SetUnloadable(false);
  EXPECT_EQ(test::SaveBytes(doc), before);

  doc.Clear();
  EXPECT_TRUE(TempFiles(folder.path()).isEmpty());
  EXPECT_TRUE(doc.TempFileName().isEmpty());
  EXPECT_EQ(doc.Root()->Count(), 0);
}

// Guards both stores at once: elements left on the source by a lazy load stay loadable while
// UnloadItem parks others (nested ones included) in the temporary file.
TEST(TfrxXMLDocument, SourceAndTemporaryFileTogether) {
  QTemporaryDir folder;
  TfrxXMLDocument doc;
  doc.SetTempDir(folder.path());
  test::LoadBytesPartially(doc, kPages);
  const QByteArray expected = test::SaveBytes(doc);
  TfrxXMLItem* page0 = Page(doc, 0);
  doc.LoadItem(page0);
  page0->GetItems(0)->SetUnloadable(true);
  doc.UnloadItem(page0->GetItems(0));  // nested element first, then its page
  doc.UnloadItem(page0);
  EXPECT_EQ(page0->Count(), 0);
  EXPECT_EQ(test::SaveBytes(doc), expected);  // page0 from the file, page1 from the source

  doc.LoadItem(Page(doc, 1));
  ASSERT_EQ(Page(doc, 1)->Count(), 1);
  EXPECT_EQ(Page(doc, 1)->GetItems(0)->GetProp(QStringLiteral("t")), QStringLiteral("z"));
  doc.LoadItem(page0);
  ASSERT_EQ(page0->Count(), 2);
  EXPECT_EQ(page0->GetItems(0)->Count(), 1);
  EXPECT_EQ(page0->GetItems(1)->GetProp(QStringLiteral("t")), QStringLiteral("y"));
}

// Guards SaveToFile: the file holds what SaveToStream writes, no ".tmp" is left behind, and the
// document is loaded anew from it with its marked elements unloaded.
TEST(TfrxXMLDocument, SaveToFileReplacesTheTarget) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("report.fp3"));
  WriteFile(path, "previous");
  TfrxXMLDocument doc;
  test::LoadBytes(doc, kPages);
  Page(doc, 2)->SetUnloadable(true);
  const QByteArray expected = test::SaveBytes(doc);
  doc.SaveToFile(path);
  EXPECT_EQ(ReadFile(path), expected);
  EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));
  EXPECT_FALSE(Page(doc, 2)->Loaded());
  doc.LoadItem(Page(doc, 2));
  EXPECT_EQ(Page(doc, 2)->GetItems(0)->GetProp(QStringLiteral("t")), QStringLiteral("w"));
}

// Guards saving over the very file a lazy load still reads unloaded elements from.
TEST(TfrxXMLDocument, SaveToFileOverItsOwnSource) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("report.fp3"));
  WriteFile(path, kPages);
  TfrxXMLDocument doc;
  doc.LoadFromFile(path);
  EXPECT_FALSE(Page(doc, 0)->Loaded());
  Page(doc, 2)->SetProp(QStringLiteral("edited"), QStringLiteral("1"));
  doc.SaveToFile(path);
  doc.SaveToFile(path);
  TfrxXMLDocument check;
  test::LoadBytes(check, ReadFile(path));
  EXPECT_EQ(Page(check, 0)->Count(), 2);
  EXPECT_EQ(Page(check, 1)->Count(), 1);
  EXPECT_EQ(Page(check, 2)->GetProp(QStringLiteral("edited")), QStringLiteral("1"));
}

// Guards that a failing save leaves the previous file intact and raises (the ".tmp" cannot be
// created: a folder stands there), and that what stands under the ".tmp" name otherwise (a link
// left by anyone) is removed, never written through.
TEST(TfrxXMLDocument, FailingSaveKeepsThePreviousFile) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("report.fr3"));
  const QByteArray previous = WriteFile(path, kPages);
  TfrxXMLDocument doc;
  doc.LoadFromFile(path);
  doc.Root()->SetProp(QStringLiteral("changed"), QStringLiteral("1"));

  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("report.fr3.tmp")));
  EXPECT_THROW(doc.SaveToFile(path), Exception);
  EXPECT_EQ(ReadFile(path), previous);
  ASSERT_TRUE(QDir(folder.path()).rmdir(QStringLiteral("report.fr3.tmp")));

  // The document is as before the failed save: still loadable from its source.
  doc.LoadItem(Page(doc, 1));
  EXPECT_EQ(Page(doc, 1)->Count(), 1);
  EXPECT_EQ(doc.Root()->GetProp(QStringLiteral("changed")), QStringLiteral("1"));

  ASSERT_EQ(::symlink("/dev/full", QFile::encodeName(path + QStringLiteral(".tmp")).constData()),
            0);
  doc.SaveToFile(path);
  EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".tmp")));
  EXPECT_TRUE(ReadFile(path).contains("changed=\"1\""));
}

// Guards that parts of an old-format file read back later are taken in the ANSI code page too.
TEST(TfrxXMLDocument, LoadItemFromAnOldFormatSource) {
  TfrxXMLDocument doc;
  test::LoadBytesPartially(
      doc, "<?xml version=\"1.0\"?><r><p  ld=\"0\"><m u=\"\xC8\xF2\xEE\xE3\xEE\"/></p></r>");
  ASSERT_TRUE(doc.OldVersion());
  TfrxXMLItem* page = doc.Root()->GetItems(0);
  doc.LoadItem(page);
  ASSERT_EQ(page->Count(), 1);
  EXPECT_EQ(page->GetItems(0)->GetProp(QStringLiteral("u")), QStringLiteral("Итого"));
}

// Guards a root that a lazy load left unloaded: the next full load reads it complete.
TEST(TfrxXMLDocument, RootLeftUnloadedIsReadAnew) {
  TfrxXMLDocument doc;
  test::LoadBytesPartially(doc, kDeclaration + "<r  ld=\"0\"><a/></r>");
  EXPECT_FALSE(doc.Root()->Loaded());
  doc.LoadItem(doc.Root());
  EXPECT_EQ(doc.Root()->Count(), 1);
  test::LoadBytes(doc, kDeclaration + "<r><a/><b/></r>");
  EXPECT_TRUE(doc.Root()->Loaded());
  EXPECT_FALSE(doc.Root()->Unloadable());
  EXPECT_EQ(doc.Root()->Count(), 2);
}

// Guards the errors of files that cannot be read: a missing file, and malformed content.
TEST(TfrxXMLDocument, LoadFromFileErrors) {
  QTemporaryDir folder;
  TfrxXMLDocument doc;
  EXPECT_THROW(doc.LoadFromFile(folder.filePath(QStringLiteral("missing.fr3"))), Exception);
  const QString bad = folder.filePath(QStringLiteral("bad.fr3"));
  WriteFile(bad, "<r></r>");
  EXPECT_THROW(doc.LoadFromFile(bad), TfrxInvalidXMLException);
}

}  // namespace
}  // namespace zarvel
