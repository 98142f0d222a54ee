// zarvel-cli info FILE.fp3 and resave IN.fp3 OUT.fp3: prepared reports loaded and saved through
// the prepared pages store.

#include "cli/command_prepared.h"
#include "cli/input_file.h"

#include "base/exception.h"
#include "fp3/preview_pages.h"
#include "fr3/classes/report.h"
#include "xml/xml_item.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zarvel::cli {

namespace {

// Texts of the file, cut to a message's length.
std::string Utf8(const QString& text) { return Abbreviated(text).toStdString(); }

// A 0-based page attribute as the 1-based page number people read.
std::string PageNumber(const TfrxXMLItem& item) {
  bool ok = false;
  const int page = item.GetProp(QStringLiteral("page")).toInt(&ok);
  return ok ? std::to_string(page + 1) : std::string("?");
}

void PrintPages(TfrxPreviewPages& pages, std::ostream& out) {
  out << "pages: " << pages.Count() << "\n";
  for (int i = 0; i < pages.Count(); ++i) {
    out << "  page " << i + 1 << ": ";
    try {
      const QPoint size = pages.GetPageSize(i);
      out << size.x() << " x " << size.y() << " px\n";
    } catch (const Exception& error) {
      out << Utf8(error.Message()) << "\n";
    }
  }
}

// The outline tree, one line per entry indented by two blanks per level; walked with an explicit
// stack so a damaged file cannot exhaust the call stack.
// Entries deeper than this are indented like it and carry their level, so a deep outline prints
// in lines of bounded length.
constexpr int kMaxOutlineIndent = 32;

void PrintOutline(TfrxPreviewPages& pages, std::ostream& out) {
  const TfrxXMLItem* root = pages.FindSection(QStringLiteral("outline"));
  out << "outline:" << (root && root->Count() > 0 ? "" : " none") << "\n";
  if (!root) return;
  std::vector<std::pair<const TfrxXMLItem*, int>> pending;
  for (int i = root->Count() - 1; i >= 0; --i) pending.emplace_back(root->GetItems(i), 1);
  while (!pending.empty()) {
    const auto [item, level] = pending.back();
    pending.pop_back();
    out << std::string(2 * std::min(level, kMaxOutlineIndent), ' ');
    if (level > kMaxOutlineIndent) out << "[level " << level << "] ";
    out << Utf8(item->GetProp(QStringLiteral("text"))) << " (page " << PageNumber(*item) << ", top "
        << Utf8(item->GetProp(QStringLiteral("top"))) << ")\n";
    for (int i = item->Count() - 1; i >= 0; --i) pending.emplace_back(item->GetItems(i), level + 1);
  }
}

void PrintAnchors(TfrxPreviewPages& pages, std::ostream& out) {
  const TfrxXMLItem* anchors = pages.FindSection(QStringLiteral("anchors"));
  const int count = anchors ? anchors->Count() : 0;
  out << "anchors: " << count << "\n";
  for (int i = 0; i < count; ++i) {
    const TfrxXMLItem& anchor = *anchors->GetItems(i);
    out << "  " << Utf8(anchor.GetProp(QStringLiteral("text"))) << ": page " << PageNumber(anchor)
        << ", top " << Utf8(anchor.GetProp(QStringLiteral("top"))) << "\n";
  }
}

void PrintLogicalPageNumbers(TfrxPreviewPages& pages, std::ostream& out) {
  const TfrxXMLItem* numbers = pages.FindSection(QStringLiteral("logicalpagenumbers"));
  const int count = numbers ? numbers->Count() : 0;
  out << "logical page numbers:" << (count > 0 ? "" : " none") << "\n";
  for (int i = 0; i < count; ++i) {
    const TfrxXMLItem& item = *numbers->GetItems(i);
    const QString total = item.GetProp(QStringLiteral("t"));
    out << "  page " << i + 1 << ": " << Utf8(item.GetProp(QStringLiteral("n")))
        << (total.isEmpty() ? "" : " of " + Utf8(total)) << "\n";
  }
}

}  // namespace

bool IsPreparedReport(InputFile& input) {
  const QString& name = input.Name();
  if (name.endsWith(QLatin1String(".fp3"), Qt::CaseInsensitive)) return true;
  if (name.endsWith(QLatin1String(".fr3"), Qt::CaseInsensitive)) return false;
  // The root element follows the declaration and perhaps comments within the first bytes.
  return input.Rewound().peek(4096).toLower().contains("<preparedreport");
}

int PreparedInfo(InputFile& input, Streams& streams) {
  TfrxReport report;
  TfrxPreviewPages pages(report);
  pages.LoadFromStream(input.Rewound());
  if (!report.ReportOptions().Name.isEmpty())
    streams.Out << "name: " << Utf8(report.ReportOptions().Name) << "\n";
  PrintPages(pages, streams.Out);
  PrintOutline(pages, streams.Out);
  PrintAnchors(pages, streams.Out);
  PrintLogicalPageNumbers(pages, streams.Out);
  return kExitSuccess;
}

int PreparedResave(InputFile& input, const QString& outFile, Streams& streams) {
  TfrxReport report;
  TfrxPreviewPages pages(report);
  pages.LoadFromStream(input.Rewound());
  try {
    pages.SaveToFile(outFile);
  } catch (const Exception& error) {
    PrintError(streams, outFile, error.Message());
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace zarvel::cli
