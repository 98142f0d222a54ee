/*
 * Checks the naming helpers by comparing their results with literal texts and numbers, or with
 * texts built from the system locale. The copy-name test works on a real folder tree, because its
 * answer depends on what exists on disk; the character tests are plain tables of input and
 * expected text. The time tests build on each other: they turn dates into tick counts with
 * FileTimeFromDateTime, and the last one feeds such counts to LocalFileTimeText.
 */
#include "base/file_naming.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimeZone>

namespace zarvel {

using namespace Qt::StringLiterals;
namespace {

// Paths in the cases are relative to a fresh temporary folder per case.
struct CopyNameCase {
  const char* scenario;
  // Created empty, since only their existence matters; a name may include a folder, which must
  // then be listed in folders.
  std::vector<QString> files;
  std::vector<QString> folders;
  std::vector<std::pair<QString, QString>> links;  // link name, target
  // Joined to the temporary folder like expected, so the comparison also covers the folder part of
  // the result.
  QString input;
  QString expected;
};

// MakeUniqueCopyName keeps a free name and otherwise takes the first free " - копия (n)" name,
// counting only files (links followed) as taken.
TEST(FileNaming, UniqueCopyNames) {
  const CopyNameCase cases[] = {
      {"free name kept with its letter case", {"sales.pdf"}, {}, {}, "Sales.PDF", "Sales.PDF"},
      {"taken name", {"sales.pdf"}, {}, {}, "sales.pdf", "sales - копия (1).pdf"},
      {"first copy taken too",
       {"sales.pdf", "sales - копия (1).pdf"},
       {},
       {},
       "sales.pdf",
       "sales - копия (2).pdf"},
      {"counting starts at 1 again after a gap",
       {"sales.pdf", "sales - копия (2).pdf"},
       {},
       {},
       "sales.pdf",
       "sales - копия (1).pdf"},
      {"only the copy exists", {"sales - копия (1).pdf"}, {}, {}, "sales.pdf", "sales.pdf"},
      {"folder of that name does not count", {}, {"sales.pdf"}, {}, "sales.pdf", "sales.pdf"},
      {"name without extension", {"README"}, {}, {}, "README", "README - копия (1)"},
      {"only the last dot starts the extension",
       {"a.b.txt"},
       {},
       {},
       "a.b.txt",
       "a.b - копия (1).txt"},
      {"a dot in the folder is not an extension",
       {"v1.2/report"},
       {"v1.2"},
       {},
       "v1.2/report",
       "v1.2/report - копия (1)"},
      {"link to a file is taken",
       {"target.pdf"},
       {},
       {{"link.pdf", "target.pdf"}},
       "link.pdf",
       "link - копия (1).pdf"},
      {"link to a folder is free", {}, {"box"}, {{"link.pdf", "box"}}, "link.pdf", "link.pdf"},
      {"dangling link is free", {}, {}, {{"link.pdf", "gone.pdf"}}, "link.pdf", "link.pdf"},
      {"percent signs in the name stay",
       {"100% %1.pdf"},
       {},
       {},
       "100% %1.pdf",
       "100% %1 - копия (1).pdf"},
  };
  for (const CopyNameCase& c : cases) {
    SCOPED_TRACE(c.scenario);
    // Declared inside the loop so that files of one case cannot make a name taken in the next.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    // Folders come before files because opening "v1.2/report" for writing does not create "v1.2".
    for (const QString& folder : c.folders) ASSERT_TRUE(root.mkpath(folder));
    for (const QString& file : c.files) {
      QFile f(root.filePath(file));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The link holds the target's full path and is created even when nothing exists there, which
    // the dangling case relies on.
    for (const auto& [link, target] : c.links)
      ASSERT_TRUE(QFile::link(root.filePath(target), root.filePath(link)));
    EXPECT_EQ(MakeUniqueCopyName(root.filePath(c.input)), root.filePath(c.expected));
  }
}

// RemoveInvalidFileNameChars drops exactly \ / : * ? " < > | and keeps everything else.
TEST(FileNaming, RemoveInvalidFileNameChars) {
  // The view with an explicit length of 3 keeps the NUL inside "a\0b"; a plain literal conversion
  // would stop at it and test only "a".
  const struct {
    QString text;
    QString expected;
  } cases[] = {
      {"Sales: 2024/Q1", "Sales 2024Q1"},
      {"\\/:*?\"<>|", ""},
      {"", ""},
      {QStringLiteral(" Отчёт\t\x01. "), QStringLiteral(" Отчёт\t\x01. ")},
      {QStringView(u"a\0b", 3).toString(), QStringView(u"a\0b", 3).toString()},
      {"C:\\out\\<name>|v2?.pdf", "Coutnamev2.pdf"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RemoveInvalidFileNameChars(c.text), c.expected) << c.text.toStdString();
}

// EncodeLinkTarget encodes blank, double quote, ampersand, less-than and greater-than only,
// and encodes existing escapes again.
TEST(FileNaming, EncodeLinkTarget) {
  // In "&amp; %20" the ampersand becomes "&amp;", giving "&amp;amp;", and the blank becomes "%20",
  // while the percent sign already there stays, giving "%20%20".
  const struct {
    QString text;
    QString expected;
  } cases[] = {
      {"a b&c", "a%20b&amp;c"},
      {"\"<tag>\"", "&quot;&lt;tag&gt;&quot;"},
      {"&amp; %20", "&amp;amp;%20%20"},
      {QStringLiteral("it's Отчёт"), QStringLiteral("it's%20Отчёт")},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EncodeLinkTarget(c.text), c.expected) << c.text.toStdString();
}

// File times count 100-ns intervals from 1601-01-01 UTC.
TEST(FileNaming, FileTimeEpoch) {
  // 153036 days lie between the two dates; times 86400 seconds and 10000000 ticks per second that
  // gives the expected number.
  EXPECT_EQ(FileTimeFromDateTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc())),
            132223104000000000);
  EXPECT_EQ(FileTimeFromDateTime(QDateTime(QDate(1601, 1, 1), QTime(0, 0), QTimeZone::utc())), 0);
  // A null date gives 0 too, so the result alone does not tell it from the epoch.
  EXPECT_EQ(FileTimeFromDateTime(QDateTime()), 0);
}

// LocalFileTimeText writes local time as short date, blank, long time, and leaves the time out at
// exactly midnight (sub-millisecond ticks do not count).
TEST(FileNaming, LocalFileTimeText) {
  const QLocale locale = QLocale::system();
  const QDate day(2024, 3, 5);
  // Built in local time, unlike the UTC dates above, because the text is split at local midnight.
  const qint64 midnight = FileTimeFromDateTime(QDateTime(day, QTime(0, 0)));
  const QString dateText = locale.toString(day, QLocale::ShortFormat);
  EXPECT_EQ(LocalFileTimeText(midnight), dateText);
  // 5000 ticks are half a millisecond, so the time still counts as midnight.
  EXPECT_EQ(LocalFileTimeText(midnight + 5000), dateText);

  const QDateTime afternoon(day, QTime(14, 7, 9));
  const QString afternoonText = LocalFileTimeText(FileTimeFromDateTime(afternoon));
  EXPECT_EQ(afternoonText,
            dateText + u' ' + locale.toString(afternoon, locale.timeFormat(QLocale::LongFormat)));
  // The date has no "07", so the match must come from the minutes, on a 12-hour or 24-hour clock
  // alike.
  EXPECT_TRUE(afternoonText.contains(u"07"_s)) << afternoonText.toStdString();

  // 10000 ticks are one full millisecond, enough to bring the time back; only the date and blank
  // are compared.
  const QString oneMsAfterMidnight = LocalFileTimeText(midnight + 10000);
  EXPECT_TRUE(oneMsAfterMidnight.startsWith(dateText + u' ')) << oneMsAfterMidnight.toStdString();
}

}  // namespace
}  // namespace zarvel
