#pragma once

#include "kit/script/syntax_tree.h"

#include <QString>

#include <memory>
#include <utility>

namespace zarvel::script {

// Why a script did not parse: where the parser stopped and what it expected there.
struct SyntaxError {
  SourcePos pos;
  QString message;
  // "line:column: message".
  QString Description() const;
};

// The outcome of one parse: a syntax tree, or the first syntax error (never both).
class ParseResult {
public:
  explicit ParseResult(std::unique_ptr<SyntaxTree> tree) : FTree(std::move(tree)) {}
  explicit ParseResult(SyntaxError error) : FError(std::move(error)) {}

  explicit operator bool() const { return FTree != nullptr; }
  // The Program node; null after a syntax error.
  const SyntaxNode* Tree() const { return FTree ? FTree->Root() : nullptr; }
  // Hands the tree over to the caller; the result then holds neither tree nor error.
  std::unique_ptr<SyntaxTree> TakeTree() { return std::move(FTree); }
  // Meaningful only when there is no tree.
  const SyntaxError& Error() const { return FError; }

private:
  std::unique_ptr<SyntaxTree> FTree;
  SyntaxError FError;
};

}  // namespace zarvel::script
