#pragma once

#include "kit/script/syntax_tree.h"
#include "xml/xml_item.h"

#include <QIODevice>
#include <QString>
#include <QStringView>

#include <optional>

namespace zarvel::script {

// The XML view of a syntax tree, the form the script engine hands out (GetILCode):
// - one element per node, named SyntaxKindName(kind), children in tree order;
// - attribute "pos" = "line:column"; attribute "text" = the node's Text when not empty, for a
//   String the value between single quotes (quotes inside are not doubled), for a Number its
//   spelling; a Directive's rest of line in "value";
// - a field reference, and a call of Get (any letter case) with one string literal argument,
//   become the reference group: element "dsgn" holding "node" (text "Get") then "expr" holding
//   exactly one "string" whose text is the reference between single quotes. No other element is
//   named "node", so the group cannot be mistaken.
// Attribute values are escaped with the document model's EscapeXmlValue, so its reader gives them
// back unchanged.

// The reference that `node` is written as a reference group for: the content of a field reference,
// or the value of the one string literal argument of a call of Get; none for any other node. The
// view lives as long as the tree.
std::optional<QStringView> ReferenceOf(const SyntaxNode& node);
// The "text" attribute of a reference group's "string" element as the document model reads it back
// (GetProp): the reference between single quotes after the attribute escaping and the UTF-8
// encoding, which change only a text holding an ampersand ("&quot;" reads back as a double quote)
// or an unpaired surrogate.
QString ReferenceLiteralAsRead(QStringView reference);
// True when that literal is the reference between single quotes, unchanged: a reference without an
// ampersand and without surrogates.
bool ReferenceReadsBackUnchanged(QStringView reference);

// Writes `node` into `item` (name, attributes and child elements); `item` starts empty.
void FillSyntaxXml(const SyntaxNode& node, TfrxXMLItem& item);
// Writes the tree as an XML document at the stream's position, the tree's root as document root.
void WriteSyntaxXml(const SyntaxNode& tree, QIODevice& stream);

}  // namespace zarvel::script
