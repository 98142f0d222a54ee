/*
 * Recognises the plain shapes of an expression from its text alone: a quoted field reference, a
 * bare name, an aggregate call or an equality. It also locates delimited expressions inside longer
 * text. Nothing is evaluated or looked up and no state is kept, so a match says nothing about
 * whether the field or name exists. Argument splitting and the aggregate and equality checks share
 * one scanner that skips quoted characters and tracks parentheses; the search for delimiters has
 * its own loop, since it counts nested delimiters instead.
 */
#include "kit/engine/expression_forms.h"

namespace zarvel {

namespace {

QStringView StripAngles(QStringView text) {
  text = text.trimmed();
  if (text.size() >= 2 && text.front() == u'<' && text.back() == u'>') {
    const QStringView inner = text.mid(1, text.size() - 2);
    // An inner angle bracket means the outer two may not be a pair: "<a> + <b>" must stay whole,
    // not become "a> + <b".
    if (!inner.contains(u'<') && !inner.contains(u'>')) return inner.trimmed();
  }
  return text;
}

bool IsNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Hands each character of `text` outside single or double quotes to `visit(i, c, depth)`, with the
// depth of parentheses already counting it (an opening one raises the depth before its visit, a
// closing one lowers it). Stops and returns false as soon as `visit` does.
template <typename Visit>
bool VisitOutsideQuotes(QStringView text, Visit&& visit) {
  int depth = 0;
  QChar quote;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (!quote.isNull()) {
      // A doubled quote inside a literal closes it and reopens it at once, so the characters after
      // it are still skipped.
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == u'\'' || c == u'"') {
      quote = c;
      continue;
    }
    if (c == u'(') ++depth;
    if (c == u')') --depth;
    if (!visit(i, c, depth)) return false;
  }
  return true;
}

// Splits at commas outside quotes and parentheses.
QStringList SplitArguments(QStringView text) {
  QStringList result;
  qsizetype start = 0;
  VisitOutsideQuotes(text, [&](qsizetype i, QChar c, int depth) {
    if (c == u',' && depth == 0) {
      result.append(text.mid(start, i - start).trimmed().toString());
      start = i + 1;
    }
    return true;
  });
  // The last piece has no comma after it. Empty input therefore gives one empty string, not an
  // empty list.
  result.append(text.mid(start).trimmed().toString());
  return result;
}

}  // namespace

bool ParseFieldReference(QStringView expression, QString& dataSet, QString& field) {
  const QStringView text = StripAngles(expression);
  if (text.size() < 4 || text.back() != u'"') return false;
  const qsizetype dot = text.indexOf(QStringLiteral(".\""));
  if (dot <= 0) return false;
  const QStringView name = text.left(dot).trimmed();
  // Drops the two characters of ."  and the final quote: in Lines."Order" the size is 13 and dot
  // is 5, so 5 characters from index 7 give Order.
  const QStringView fieldName = text.mid(dot + 2, text.size() - dot - 3);
  if (name.isEmpty() || fieldName.contains(u'"')) return false;
  // Turns down larger expressions that merely end in a field, such as 1 + B."y", where the part
  // before the dot is "1 + B".
  for (QChar c : name)
    if (c == u'"' || c == u'\'' || c == u'(' || c == u')' || c == u'+' || c == u'<' || c == u'>')
      return false;
  dataSet = name.toString();
  field = fieldName.toString();
  return true;
}

bool ParseName(QStringView expression, QString& name) {
  const QStringView text = StripAngles(expression);
  if (text.isEmpty() || !IsNameStart(text.front())) return false;
  for (qsizetype i = 1; i < text.size(); ++i)
    if (!IsNameChar(text[i]) && !(text[i] == u'#' && i == text.size() - 1)) return false;
  name = text.toString();
  return true;
}

bool ParseAggregateCall(QStringView expression, QString& function, QStringList& arguments) {
  const QStringView text = expression.trimmed();
  const qsizetype open = text.indexOf(u'(');
  if (open <= 0 || text.back() != u')') return false;
  const QString name = text.left(open).trimmed().toString().toUpper();
  if (name != u"SUM" && name != u"AVG" && name != u"MIN" && name != u"MAX" && name != u"COUNT")
    return false;
  // The opening parenthesis must close at the very end.
  const QStringView call = text.mid(open);
  // In "SUM(a) + SUM(b)" the depth is back to 0 at index 2 of the call, before its end, so this is
  // no single aggregate.
  if (!VisitOutsideQuotes(call, [&](qsizetype i, QChar c, int depth) {
        return c != u')' || depth != 0 || i == call.size() - 1;
      }))
    return false;
  function = name;
  arguments = SplitArguments(text.mid(open + 1, text.size() - open - 2));
  // COUNT() thus reports no arguments.
  if (arguments.size() == 1 && arguments.front().isEmpty()) arguments.clear();
  return true;
}

bool ParseEquality(QStringView expression, QString& left, QString& right) {
  qsizetype at = -1;
  const bool single = VisitOutsideQuotes(expression, [&](qsizetype i, QChar c, int depth) {
    if (c != u'=' || depth != 0) return true;
    const QChar before = i > 0 ? expression[i - 1] : QChar();
    const QChar after = i + 1 < expression.size() ? expression[i + 1] : QChar();
    // Only a lone equals sign counts; <=, >=, :=, != and == end the scan, as does a second one at
    // depth 0.
    if (before == u'<' || before == u'>' || before == u':' || before == u'!' || after == u'=')
      return false;
    if (at >= 0) return false;
    at = i;
    return true;
  });
  if (!single || at <= 0) return false;
  // The sides are not parsed further: "a = b and c" gives "b and c" on the right. Both outputs are
  // written before the emptiness test, so use them only on true.
  left = expression.left(at).trimmed().toString();
  right = expression.mid(at + 1).trimmed().toString();
  return !left.isEmpty() && !right.isEmpty();
}

std::vector<std::pair<qsizetype, qsizetype>> FindExpressions(const QString& text,
                                                             const QString& open,
                                                             const QString& close) {
  std::vector<std::pair<qsizetype, qsizetype>> result;
  // With both delimiters empty, the position would never advance.
  if (open.isEmpty() || close.isEmpty()) return result;
  const QStringView view(text);
  qsizetype pos = 0;
  while (pos < text.size()) {
    const qsizetype start = text.indexOf(open, pos);
    if (start < 0) break;
    qsizetype i = start + open.size();
    int depth = 1;
    QChar quote;
    qsizetype end = -1;
    while (i < text.size()) {
      const QChar c = text[i];
      if (!quote.isNull()) {
        if (c == quote) quote = QChar();
        ++i;
      } else if (c == u'\'' || c == u'"') {
        quote = c;
        ++i;
      } else if (view.mid(i).startsWith(close)) {
        if (--depth == 0) {
          end = i;
          break;
        }
        i += close.size();
      } else if (view.mid(i).startsWith(open)) {
        ++depth;
        i += open.size();
      } else {
        ++i;
      }
    }
    // The pair holds where the opening and closing delimiters start: "Total [a[1]] x" with square
    // brackets gives 6 and 11. An unclosed expression gets -1 and ends the search.
    result.emplace_back(start, end);
    if (end < 0) break;
    pos = end + close.size();
  }
  return result;
}

}  // namespace zarvel
