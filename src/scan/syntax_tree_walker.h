#pragma once

#include "scan/scan_actions.h"

namespace zarvel {

class TfrxXMLItem;

// Looks for field reference groups among the descendants of a syntax tree element: a "node"
// element whose "text" is "Get", directly followed by an "expr" sibling whose only child is a
// "string". The string's text, with every single quote at either end removed, is split as a field
// reference and a complete one goes to NoteFieldUse with the data set name as both names. A group
// ends the walk of the element that holds it; the walk goes on with that element's later siblings.
// Returns the outcome of a group that is a direct child of `element` (false for every other case,
// since the outcomes of deeper levels are not passed up). Keeps its own stack: any depth is safe.
bool WalkSyntaxTree(const TfrxXMLItem& element, ScanActions& actions);

}  // namespace zarvel
