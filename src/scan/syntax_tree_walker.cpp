/*
 * Finds field references in a parsed script and reports the complete ones. WalkSyntaxTree hands
 * each reference node to NoteReference, which strips outer single quotes, splits the text and
 * calls NoteFieldUse. Only a reference at the root gives the caller its outcome; deeper ones reach
 * the actions but not the return value.
 */
#include "scan/syntax_tree_walker.h"

#include "kit/script/syntax_tree.h"
#include "kit/script/syntax_xml.h"
#include "scan/bracket_text.h"

#include <QVarLengthArray>

namespace zarvel {

namespace {

bool NoteReference(QStringView reference, ScanActions& actions) {
  // The literal is the reference between single quotes, which the stripping below removes again,
  // unless the trip through the XML view changes the reference.
  QString changed;
  QStringView literal = reference;
  if (!script::ReferenceReadsBackUnchanged(reference)) {
    changed = script::ReferenceLiteralAsRead(reference);
    // `literal` and the split names view `changed`, so it must live until NoteFieldUse returns.
    literal = changed;
  }
  qsizetype begin = 0;
  qsizetype end = literal.size();
  while (begin < end && literal[begin] == u'\'') ++begin;
  while (end > begin && literal[end - 1] == u'\'') --end;
  const FieldReference split = SplitFieldReference(literal.sliced(begin, end - begin));
  if (!split.IsComplete()) return false;
  return actions.NoteFieldUse(split.FieldName, split.DataSetName, split.DataSetName);
}

}  // namespace

bool WalkSyntaxTree(const script::SyntaxNode& node, ScanActions& actions) {
  if (const std::optional<QStringView> reference = script::ReferenceOf(node))
    return NoteReference(*reference, actions);
  struct Level {
    const script::SyntaxNode* Node;
    int NextChild;
  };
  QVarLengthArray<Level, 64> levels{{&node, 0}};
  while (!levels.isEmpty()) {
    Level& level = levels.back();
    if (level.NextChild >= level.Node->Count()) {
      levels.pop_back();
      continue;
    }
    // NextChild advances before any push, because push_back may move the levels and leave `level`
    // dangling.
    const script::SyntaxNode* child = level.Node->Child(level.NextChild++);
    if (const std::optional<QStringView> reference = script::ReferenceOf(*child))
      NoteReference(*reference, actions);
    else if (child->Count() > 0)
      levels.push_back({child, 0});
  }
  return false;
}

}  // namespace zarvel
