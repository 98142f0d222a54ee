/*
 * Splits and builds file names, and converts file times and link texts. Most functions stand
 * alone, but MakeUniqueCopyName uses FileExtension to split the name and IsNameTaken to probe the
 * disk. LocalFileTimeText and FileTimeFromDateTime go opposite ways through the same epoch offset
 * and tick constant.
 */
#include "base/file_naming.h"

#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>

namespace zarvel {

using namespace Qt::StringLiterals;

namespace {

// Taken means a file system object other than a folder sits at the path, after following links.
bool IsNameTaken(const QString& path) {
  const QFileInfo info(path);
  return info.exists() && !info.isDir();
}

// 100-ns intervals between 1601-01-01 and 1970-01-01, both UTC.
constexpr qint64 kFileTimeUnixEpoch = 116444736000000000;
constexpr qint64 kFileTimeTicksPerMs = 10000;

}  // namespace

QString FileExtension(const QString& path) {
  // Without a slash lastIndexOf gives -1, so the name starts at 0. A dot in a folder name lies
  // before nameStart and is ignored: in "a.b/report" the dot is at 1 and the name starts at 4.
  const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
  const qsizetype dot = path.lastIndexOf(u'.');
  return dot >= nameStart ? path.mid(dot) : QString();
}

QString MakeUniqueCopyName(const QString& fileName) {
  if (!IsNameTaken(fileName)) return fileName;
  const QString extension = FileExtension(fileName);
  const QString base = fileName.chopped(extension.size());
  for (quint64 n = 1;; ++n) {
    const QString candidate = base + u" - копия ("_s + QString::number(n) + u')' + extension;
    if (!IsNameTaken(candidate)) return candidate;
  }
}

QString RemoveInvalidFileNameChars(const QString& text) {
  QString result = text;
  for (const QChar invalid : QStringView(u"\\/:*?\"<>|")) result.remove(invalid);
  return result;
}

QString LocalFileTimeText(qint64 fileTime) {
  // Whole milliseconds, rounded towards the past, as the system's file-time conversion does.
  const qint64 sinceUnixEpoch = fileTime - kFileTimeUnixEpoch;
  qint64 ms = sinceUnixEpoch / kFileTimeTicksPerMs;
  // Integer division truncates towards zero, so a time one tick before 1970 gives 0 with remainder
  // -1 and has to step down to -1 ms.
  if (sinceUnixEpoch % kFileTimeTicksPerMs < 0) --ms;
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toLocalTime();
  const QLocale locale = QLocale::system();
  QString text = locale.toString(local.date(), QLocale::ShortFormat);
  if (local.time() != QTime(0, 0))
    text += u' ' + locale.toString(local, locale.timeFormat(QLocale::LongFormat));
  return text;
}

qint64 FileTimeFromDateTime(const QDateTime& moment) {
  if (!moment.isValid()) return 0;
  return moment.toMSecsSinceEpoch() * kFileTimeTicksPerMs + kFileTimeUnixEpoch;
}

QString EncodeLinkTarget(const QString& text) {
  QString result;
  result.reserve(text.size());
  // A single pass over the source text, so the ampersand of an inserted entity is not encoded a
  // second time.
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u' ': result += u"%20"; break;
      case u'"': result += u"&quot;"; break;
      case u'&': result += u"&amp;"; break;
      case u'<': result += u"&lt;"; break;
      case u'>': result += u"&gt;"; break;
      default: result += c;
    }
  }
  return result;
}

}  // namespace zarvel
