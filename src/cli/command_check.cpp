// zarvel-cli check FILE: reads FILE with the XML document model and describes what it holds.

#include "cli/cli.h"
#include "cli/input_file.h"
#include "xml/xml_document.h"
#include "xml/xml_item.h"

#include <cstdint>
#include <vector>

namespace zarvel::cli {

namespace {

// All elements of the tree including `root`, walked without recursion so that a deeply nested
// file cannot exhaust the stack.
std::uint64_t CountElements(const TfrxXMLItem& root) {
  std::uint64_t count = 0;
  std::vector<const TfrxXMLItem*> pending{&root};
  while (!pending.empty()) {
    const TfrxXMLItem* item = pending.back();
    pending.pop_back();
    ++count;
    for (int i = 0; i < item->Count(); ++i) pending.push_back(item->GetItems(i));
  }
  return count;
}

}  // namespace

int RunCheck(const Invocation& invocation, Streams& streams) {
  InputFile input;
  if (!input.Open(invocation.Operands.front(), true, streams)) return kExitBadInput;

  // Loading from a stream reads every element, including those a file marks for lazy loading.
  TfrxXMLDocument document;
  document.LoadFromStream(input.Rewound());
  streams.Out << "root: " << document.Root()->Name().toStdString() << "\n"
              << "elements: " << CountElements(*document.Root()) << "\n"
              << "encoding: " << (document.OldVersion() ? "ansi" : "utf-8") << "\n";
  return kExitSuccess;
}

}  // namespace zarvel::cli
