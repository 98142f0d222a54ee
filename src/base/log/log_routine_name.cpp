#include "base/log/log_routine_name.h"

#include <cctype>

namespace zarvel {

namespace {

bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Length of the operator symbol that follows the keyword "operator" at the start of `rest`:
// "()" and "[]", a run of operator punctuation, or " type" of a conversion operator (up to its
// parameter list).
std::size_t OperatorSymbolLength(std::string_view rest) {
  if (rest.starts_with("()") || rest.starts_with("[]")) return 2;
  if (rest.starts_with(' ')) {
    const std::size_t end = rest.find('(');
    return end == std::string_view::npos ? rest.size() : end;
  }
  std::size_t length = 0;
  while (length < rest.size() &&
         std::string_view("+-*/%^&|~!=<>,").find(rest[length]) != std::string_view::npos)
    ++length;
  return length;
}

// Index of the parenthesis closing the one at `open`, or npos.
std::size_t MatchingParenthesis(std::string_view text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(')
      ++depth;
    else if (text[i] == ')' && --depth == 0)
      return i;
  }
  return std::string_view::npos;
}

}  // namespace

QString RoutineNameFromSignature(std::string_view signature) {
  if (const std::size_t note = signature.find(" [with "); note != std::string_view::npos)
    signature = signature.substr(0, note);

  std::string name;
  int angleDepth = 0;
  std::size_t i = 0;
  while (i < signature.size()) {
    const char c = signature[i];
    const std::string_view rest = signature.substr(i);
    if (rest.starts_with("operator") && (i == 0 || !IsIdentifierChar(signature[i - 1])) &&
        (rest.size() == 8 || !IsIdentifierChar(rest[8]))) {
      const std::size_t length = 8 + OperatorSymbolLength(rest.substr(8));
      name.append(rest.substr(0, length));
      i += length;
      continue;
    }
    if (c == '(' && angleDepth == 0) {
      // A parameter list: the name goes on only when a further qualification follows
      // (a routine's local class or lambda).
      const std::size_t close = MatchingParenthesis(signature, i);
      if (close == std::string_view::npos || !signature.substr(close + 1).starts_with("::")) break;
      i = close + 1;
      continue;
    }
    if (c == ' ' && angleDepth == 0) {
      name.clear();  // what came before was the return type or a specifier
      ++i;
      continue;
    }
    if (c == '<')
      ++angleDepth;
    else if (c == '>' && angleDepth > 0)
      --angleDepth;
    name.push_back(c);
    ++i;
  }
  return QString::fromStdString(name);
}

}  // namespace zarvel
