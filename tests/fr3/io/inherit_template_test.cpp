#include "fr3/classes/bands.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "fr3/classes/views.h"
#include "fr3/io/report_file.h"
#include "fr3/model/class_registry.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

namespace zarvel {
namespace {

TfrxComponent* Create(const char* className, TfrxComponent* parent, const QString& name) {
  const TfrxClassInfo* info = TfrxClassRegistry::Instance().Find(std::string_view(className));
  EXPECT_NE(info, nullptr) << className;
  auto* component = static_cast<TfrxComponent*>(info->Create().release());
  parent->Add(std::unique_ptr<TfrxComponent>(component));
  component->SetName(name);
  return component;
}

QByteArray SaveToBytes(TfrxReportFile& file) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  file.SaveToStream(buffer);
  return buffer.data();
}

// The template: Page1 holding the child band "Child1" and the memo "Title".
QString WriteTemplate(const QTemporaryDir& dir) {
  TfrxReport templ;
  TfrxReportFile file(templ);
  TfrxComponent* page = Create("TfrxReportPage", &templ, QStringLiteral("Page1"));
  TfrxComponent* child = Create("TfrxChild", page, QStringLiteral("Child1"));
  static_cast<TfrxMemoView*>(Create("TfrxMemoView", child, QStringLiteral("Title")))
      ->SetText(QStringLiteral("Base"));
  const QString path = dir.path() + "/base.fr3";
  file.SaveToFile(path);
  return path;
}

// The report to turn into an inheriting one: on Page1 a master band "Rows" whose Child is its own
// band "Child1" (a name the template uses too) holding the memo "Own", and its own script.
void BuildReport(TfrxReport& report) {
  TfrxComponent* page = Create("TfrxReportPage", &report, QStringLiteral("Page1"));
  auto* rows = static_cast<TfrxBand*>(Create("TfrxMasterData", page, QStringLiteral("Rows")));
  auto* child = static_cast<TfrxChild*>(Create("TfrxChild", page, QStringLiteral("Child1")));
  rows->SetChild(child);
  static_cast<TfrxMemoView*>(Create("TfrxMemoView", child, QStringLiteral("Own")))
      ->SetText(QStringLiteral("Mine"));
  report.ScriptText().SetLines(
      {QStringLiteral("begin"), QStringLiteral("  Run;"), QStringLiteral("end.")});
}

// Duplicates are dropped or renamed by the mode given or the answer to the question; the report's
// own objects join the template's, which are marked inherited, and the scripts are merged.
TEST(InheritFromTemplate, DuplicatesDeletedOrRenamed) {
  struct Case {
    const char* scenario;
    TfrxInheriteMode mode;
    TfrxInheriteMode answer;
    const char* ownChild;  // the name the report's child band ends up with, or "" when dropped
  } const cases[] = {
      {"delete", TfrxInheriteMode::imDelete, TfrxInheriteMode::imDefault, ""},
      {"rename", TfrxInheriteMode::imRename, TfrxInheriteMode::imDefault, "Child2"},
      {"asked, delete", TfrxInheriteMode::imDefault, TfrxInheriteMode::imDelete, ""},
      {"asked, rename", TfrxInheriteMode::imDefault, TfrxInheriteMode::imRename, "Child2"},
  };
  QTemporaryDir dir;
  const QString templPath = WriteTemplate(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    TfrxReport report;
    TfrxReportFile file(report);
    BuildReport(report);
    int asked = 0;
    file.Callbacks().AskDuplicates = [&] {
      ++asked;
      return c.answer;
    };

    ASSERT_TRUE(file.InheritFromTemplate(templPath, c.mode));
    EXPECT_EQ(asked, c.mode == TfrxInheriteMode::imDefault ? 1 : 0);
    EXPECT_EQ(report.ParentReport(), templPath);
    ASSERT_NE(file.ParentReportObject(), nullptr);
    TfrxComponent* title = report.FindObject(QStringLiteral("Title"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->IsAncestor());
    TfrxComponent* templChild = report.FindObject(QStringLiteral("Child1"));
    ASSERT_NE(templChild, nullptr);
    EXPECT_EQ(title->Parent(), templChild);
    auto* rows = static_cast<TfrxBand*>(report.FindObject(QStringLiteral("Rows")));
    ASSERT_NE(rows, nullptr);
    EXPECT_FALSE(rows->IsAncestor());
    EXPECT_EQ(rows->Parent(), report.FindObject(QStringLiteral("Page1")));

    TfrxComponent* own = report.FindObject(QStringLiteral("Own"));
    if (*c.ownChild) {
      TfrxComponent* ownChild = report.FindObject(QString::fromLatin1(c.ownChild));
      ASSERT_NE(ownChild, nullptr);
      EXPECT_FALSE(ownChild->IsAncestor());
      ASSERT_NE(own, nullptr);
      EXPECT_EQ(own->Parent(), ownChild);
      EXPECT_EQ(static_cast<TfrxMemoView*>(own)->Text(), QStringLiteral("Mine"));
      EXPECT_EQ(rows->Child(), ownChild);  // the reference followed the rename
    } else {
      EXPECT_EQ(own, nullptr);  // dropped with the duplicate band
      EXPECT_EQ(report.FindObject(QStringLiteral("Child2")), nullptr);
    }
    EXPECT_EQ(
        report.ScriptText().Lines(),
        QStringList({"begin", "", "end.", "{", "**********Script from parent report**********",
                     "begin", "  Run;", "end.", "}"}));
  }
}

// "Cancel" in the duplicates question, a missing template and the report's own file change nothing.
TEST(InheritFromTemplate, RefusedCommandLeavesReportAsBefore) {
  QTemporaryDir dir;
  const QString templPath = WriteTemplate(dir);
  TfrxReport report;
  TfrxReportFile file(report);
  BuildReport(report);
  const QString ownPath = dir.path() + "/own.fr3";
  file.SaveToFile(ownPath);
  ASSERT_TRUE(file.LoadFromFile(ownPath));
  const QByteArray before = SaveToBytes(file);

  file.Callbacks().AskDuplicates = [] { return TfrxInheriteMode::imDefault; };
  EXPECT_FALSE(file.InheritFromTemplate(templPath));
  EXPECT_EQ(SaveToBytes(file), before);
  EXPECT_EQ(file.ParentReportObject(), nullptr);
  EXPECT_FALSE(report.FindObject(QStringLiteral("Rows"))->IsAncestor());
  EXPECT_EQ(static_cast<TfrxBand*>(report.FindObject(QStringLiteral("Rows")))->Child(),
            report.FindObject(QStringLiteral("Child1")));

  file.Callbacks().AskDuplicates = nullptr;  // no one to ask: cancelled as well
  EXPECT_FALSE(file.InheritFromTemplate(templPath));
  EXPECT_EQ(SaveToBytes(file), before);

  EXPECT_FALSE(file.InheritFromTemplate(ownPath, TfrxInheriteMode::imRename));
  EXPECT_FALSE(file.InheritFromTemplate(dir.path() + "/./own.fr3", TfrxInheriteMode::imRename));
  EXPECT_FALSE(file.InheritFromTemplate(dir.path() + "/missing.fr3", TfrxInheriteMode::imRename));
  EXPECT_EQ(SaveToBytes(file), before);
}

// A saved inheriting report stores the parent relative to its folder and loads back the same.
TEST(InheritFromTemplate, ResultSavesAndLoadsAsInheritedTemplate) {
  QTemporaryDir dir;
  const QString templPath = WriteTemplate(dir);
  const QString ownPath = dir.path() + "/own.fr3";
  QByteArray saved;
  {
    TfrxReport report;
    TfrxReportFile file(report);
    BuildReport(report);
    file.SaveToFile(ownPath);
    ASSERT_TRUE(file.LoadFromFile(ownPath));
    ASSERT_TRUE(file.InheritFromTemplate(templPath, TfrxInheriteMode::imRename));
    EXPECT_EQ(report.ParentReport(), QStringLiteral("base.fr3"));
    file.SaveToFile(ownPath);
    saved = SaveToBytes(file);
  }
  TfrxReport loaded;
  TfrxReportFile file(loaded);
  ASSERT_TRUE(file.LoadFromFile(ownPath));
  EXPECT_TRUE(file.Errors().isEmpty()) << file.Errors().join('\n').toStdString();
  EXPECT_TRUE(loaded.FindObject(QStringLiteral("Title"))->IsAncestor());
  EXPECT_EQ(static_cast<TfrxBand*>(loaded.FindObject(QStringLiteral("Rows")))->Child(),
            loaded.FindObject(QStringLiteral("Child2")));
  EXPECT_EQ(SaveToBytes(file), saved);
}

}  // namespace
}  // namespace zarvel
