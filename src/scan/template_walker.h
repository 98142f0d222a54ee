#pragma once

#include "scan/scan_actions.h"

#include <QStringView>

namespace zarvel {

class TfrxXMLItem;

// Applies the object rules to every descendant of `element` in file order, each element before its
// own children; `element` itself is not looked at. An object whose DataField or TagStr yields a
// recorded use is read no further, while its children are still walked. The walk keeps its own
// stack, so any nesting depth is safe.
void WalkTemplateObjects(const TfrxXMLItem& element, ScanActions& actions);

// Hands the content of every bracketed expression in `text` to ScanBracketContent, left to right;
// brackets nested inside one are part of its content. Returns the outcome of the last bracket
// handled, false when there was none.
bool ScanBracketedText(QStringView text, ScanActions& actions);

// One bracket content: a plain field reference goes to NoteFieldUse with the data set name as both
// names, anything else to CheckExpressionReferences.
bool ScanBracketContent(QStringView content, ScanActions& actions);

}  // namespace zarvel
