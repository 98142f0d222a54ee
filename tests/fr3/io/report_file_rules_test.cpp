#include "fr3/io/inherited_script.h"
#include "fr3/io/report_file.h"
#include "fr3/io/template_password.h"
#include "fr3/io/template_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace zarvel {
namespace {

// Scrambling lowers every code unit by the same amount and unscrambling restores it, wrapping at 16
// bits.
TEST(ReportFileRules, PasswordScrambleRoundTrip) {
  const QString passwords[] = {QStringLiteral("secret"), QString::fromUtf8("пароль"), QString(),
                               QString::fromUtf16(u"\u0003\uFFFF a")};
  for (const QString& plain : passwords) {
    const QString stored = ScramblePassword(plain);
    if (!plain.isEmpty()) EXPECT_NE(stored, plain);
    ASSERT_EQ(stored.size(), plain.size());
    for (qsizetype i = 0; i < plain.size(); ++i)
      EXPECT_EQ(static_cast<char16_t>(stored[i].unicode() + kPasswordShift), plain[i].unicode());
    EXPECT_EQ(UnscramblePassword(stored), plain);
  }
}

// CheckPassword accepts known passwords silently, asks otherwise, and records an accepted entry.
TEST(ReportFileRules, PasswordCheck) {
  int questions = 0;
  auto answer = [&questions](const QString& text, bool confirm) {
    return TfrxPasswordQuestion([&questions, text, confirm](QString& entry) {
      ++questions;
      entry = text;
      return confirm;
    });
  };
  struct Case {
    const char* scenario;
    QString password, prev, hidden;
    TfrxPasswordQuestion ask;
    bool accepted;
    int questions;
    QString prevAfter;
  } cases[] = {
      {"no password", QString(), QString(), QString(), answer("x", true), true, 0, QString()},
      {"saved by this report", "pw", "pw", QString(), answer("x", true), true, 0, "pw"},
      {"known to the host", "pw", QString(), "pw", answer("x", true), true, 0, QString()},
      {"right entry", "pw", "old", QString(), answer("pw", true), true, 1, "pw"},
      {"wrong entry", "pw", "old", QString(), answer("pq", true), false, 1, "old"},
      {"cancelled", "pw", QString(), QString(), answer("pw", false), false, 1, QString()},
      {"nobody to ask", "pw", QString(), QString(), TfrxPasswordQuestion(), false, 0, QString()},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    questions = 0;
    QString prev = c.prev;
    EXPECT_EQ(CheckTemplatePassword(c.password, prev, c.hidden, c.ask), c.accepted);
    EXPECT_EQ(questions, c.questions);
    EXPECT_EQ(prev, c.prevAfter);
  }
}

// Parent paths: relative ones are found beside the report first, then in the application folder;
// a stored Windows path with backslashes is understood.
TEST(ReportFileRules, ParentTemplatePathResolution) {
  QTemporaryDir reports;
  QTemporaryDir app;
  QDir(reports.path()).mkpath("base");
  QFile besideFile(reports.path() + "/base/parent.fr3");
  ASSERT_TRUE(besideFile.open(QIODevice::WriteOnly));
  besideFile.close();
  const QString report = reports.path() + "/child.fr3";

  EXPECT_EQ(ResolveParentTemplatePath("base\\parent.fr3", report, app.path()),
            reports.path() + "/base/parent.fr3");
  EXPECT_EQ(ResolveParentTemplatePath("./base/parent.fr3", report, app.path()),
            reports.path() + "/base/parent.fr3");
  EXPECT_EQ(ResolveParentTemplatePath("other.fr3", report, app.path()), app.path() + "/other.fr3");
  EXPECT_EQ(ResolveParentTemplatePath("other.fr3", QString(), app.path()),
            app.path() + "/other.fr3");
  EXPECT_EQ(ResolveParentTemplatePath("/abs/p.fr3", report, app.path()), "/abs/p.fr3");
  EXPECT_EQ(ResolveParentTemplatePath("\\\\server\\share\\p.fr3", report, app.path()),
            "//server/share/p.fr3");
  EXPECT_EQ(ResolveParentTemplatePath("C:\\Reports\\p.fr3", report, app.path()),
            "C:/Reports/p.fr3");
}

// Saving makes an absolute parent path relative to the saved file's folder and keeps relative ones.
TEST(ReportFileRules, ParentTemplatePathOnSave) {
  EXPECT_EQ(RelativeParentTemplatePath("/data/reports/base/parent.fr3", "/data/reports/child.fr3"),
            "base/parent.fr3");
  EXPECT_EQ(RelativeParentTemplatePath("/data/common/parent.fr3", "/data/reports/child.fr3"),
            "../common/parent.fr3");
  EXPECT_EQ(RelativeParentTemplatePath("base\\parent.fr3", "/data/reports/child.fr3"),
            "base\\parent.fr3");
  EXPECT_EQ(RelativeParentTemplatePath(QString(), "/data/reports/child.fr3"), QString());
}

// The merged script keeps the template's script first and comments out the former one per language.
TEST(ReportFileRules, MergedScriptComments) {
  const QStringList base = {"begin", "", "end."};
  const QStringList former = {"procedure X;", "end;"};
  struct Case {
    const char* language;
    const char* opener;
    const char* closer;
  } cases[] = {{"PascalScript", "{", "}"},
               {"C++Script", "/*", "*/"},
               {"JScript", "/*", "*/"},
               {"BasicScript", "/\\", "/\\"},
               {"OtherScript", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    const QStringList expected = QStringList(base)
                                 << c.opener << "**********Script from parent report**********"
                                 << former << c.closer;
    EXPECT_EQ(MergeInheritedScript(base, c.language, former), expected);
  }
}

// The error message starts with the localized heading and lists one error per line.
TEST(ReportFileRules, LoadErrorsText) {
  EXPECT_EQ(LoadErrorsText({"Invalid password"}),
            QString::fromUtf8("Были обнаружены следующие ошибки:\r\nInvalid password"));
  EXPECT_EQ(LoadErrorsText({"a", "b"}),
            QString::fromUtf8("Были обнаружены следующие ошибки:\r\na\r\nb"));
}

}  // namespace
}  // namespace zarvel
