#pragma once

#include "scan/scan_actions.h"

namespace zarvel {

namespace script {
class SyntaxNode;
}

// Looks for field references in a syntax tree the way they show in the tree's XML view (the
// engine's GetILCode output), without writing that view: there a reference is a group of a "node"
// element whose "text" is "Get", directly followed by an "expr" sibling whose only child is a
// "string", and the script engine writes exactly the field references and the calls Get('...') as
// such groups (script::ReferenceOf), so the walk visits the nodes depth first, children in order,
// and stops at each of them. The string's text as the document model reads it back, with every
// single quote at either end removed, is split as a field reference and a complete one goes to
// NoteFieldUse with the data set name as both names. A group ends the walk of the element that
// holds it; the walk goes on with that element's later siblings.
//
// Returns the outcome of a group that is a direct child of the walked element, which in the XML
// view is only the case when `node` itself is a reference (its group's element is then the one
// walked); false for every other node, since the outcomes of deeper levels are not passed up.
// Keeps its own stack: any depth is safe.
bool WalkSyntaxTree(const script::SyntaxNode& node, ScanActions& actions);

}  // namespace zarvel
