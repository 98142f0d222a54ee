#pragma once

#include <QList>
#include <QString>
#include <QTextLayout>

namespace zarvel {

// A text object's text with its simple HTML tags taken out: the text to show and the formats of
// its pieces. Understood tags (any letter case): <b>, <i>, <u>, <s>, <sub>, <sup> and
// <font color="...">, each closed by its </...> form; a colour is "#RRGGBB", a colour name or a
// decimal stored colour. The entities &lt; &gt; &amp; &quot; and &nbsp; are replaced. Anything
// else, including unknown or broken tags, stays as written; a tag left open runs to the end.
struct TaggedText {
  QString Plain;
  QList<QTextLayout::FormatRange> Formats;
};
TaggedText ParseHtmlTags(const QString& text);

}  // namespace zarvel
