/*
 * Writes two synthetic XML reports, a prepared one and an indented template, and returns their
 * size, element count and attribute bytes. Each writer nests loops of pages, bands and memos,
 * draws positions and texts from a seeded Generator and passes them as finished attribute text to
 * Element, which writes the tag through Output and updates the counts. Page loops compare Output's
 * running size with the target, so a file ends on a whole page plus its closing part and can
 * exceed the target. Closing tags are written directly and are not counted. Close must come last,
 * because it writes what is still buffered.
 */
#include "bench_xml_files.h"

#include <cstdio>
#include <random>
#include <stdexcept>
#include <string_view>

namespace zarvel::bench {
namespace {

constexpr std::string_view kDeclaration =
    R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>)";

const char* const kWords[] = {"Итого",  "по",    "счёту", "Сумма", "Количество", "руб.",    "шт.",
                              "Товар",  "Склад", "Отчёт", "за",    "период",     "Invoice", "Total",
                              "Москва", "НДС",   "20%",   "Дата:", "Подпись",    "№"};
// Already escaped: Element writes attribute text as it is, so a raw quote, ampersand or angle
// bracket in these tables would break the XML.
const char* const kReferences[] = {"&#60;", "&#62;", "&#38;", "&#34;", "&#13;&#10;"};
const char* const kPositions[] = {"0",        "3,77953",   "18,89765",  "37,7953",   "94,48825",
                                  "113,3859", "188,97638", "302,3622",  "415,7483",  "718,1107",
                                  "22,67718", "56,69295",  "631,18151", "1009,13451"};

// Buffered output that counts what it writes and raises on a failing disk.
class Output {
public:
  // Binary mode keeps CR LF and the byte counts exact on platforms that translate line ends.
  explicit Output(const std::string& path) : FFile(std::fopen(path.c_str(), "wb")) {
    if (!FFile) throw std::runtime_error("cannot create " + path);
    FBuffer.reserve(1 << 20);
  }
  // Covers a writer left by an exception before Close; text still in the buffer is not written.
  ~Output() {
    if (FFile) std::fclose(FFile);
  }
  // The limit is tested after appending, so the buffer can pass 1 MiB by the length of one piece.
  void Write(std::string_view text) {
    FBuffer += text;
    if (FBuffer.size() >= (1 << 20)) Flush();
  }
  void Close() {
    Flush();
    if (std::fclose(FFile) != 0) throw std::runtime_error("write failed");
    FFile = nullptr;
  }
  // Includes buffered text, so the page loops see the exact length without forcing a flush.
  std::uint64_t Size() const { return FWritten + FBuffer.size(); }

private:
  void Flush() {
    if (std::fwrite(FBuffer.data(), 1, FBuffer.size(), FFile) != FBuffer.size())
      throw std::runtime_error("write failed");
    FWritten += FBuffer.size();
    FBuffer.clear();
  }
  std::FILE* FFile;
  std::string FBuffer;
  std::uint64_t FWritten = 0;
};

// Every draw advances one shared sequence, so adding or removing a Pick changes all content
// generated after it.
class Generator {
public:
  explicit Generator(std::uint32_t seed) : FRandom(seed) {}
  // Returns 0 to n - 1; n must be positive. The engine's output sequence is fixed by the C++
  // standard, while the library distributions may differ between implementations. The literal
  // bounds used by callers must match the table sizes: 20 words, 5 references, 14 positions.
  int Pick(int n) { return static_cast<int>(FRandom() % static_cast<std::uint32_t>(n)); }
  const char* Position() { return kPositions[Pick(14)]; }
  // A memo text of about `words` words, with a character reference now and then.
  std::string Text(int words) {
    std::string text;
    for (int i = 0; i < words; ++i) {
      if (i) text += ' ';
      text += kWords[Pick(20)];
      // The reference and the number follow the word without a space, so one word can become
      // "Итого&#60;512".
      if (Pick(6) == 0) text += kReferences[Pick(5)];
      if (Pick(4) == 0) text += std::to_string(Pick(100000));
    }
    return text;
  }

private:
  std::mt19937 FRandom;
};

// prefix + decimal number, built by appending (GCC 12 warns falsely on "literal" + std::string).
std::string Numbered(const char* prefix, int number) {
  std::string text(prefix);
  text += std::to_string(number);
  return text;
}

// One element: "<" name [" " attributes] ("/>" or ">").
void Element(Output& out, GeneratedFile& file, std::string_view name, const std::string& attributes,
             bool selfClosing, std::string_view lineStart = {}, std::string_view lineEnd = {}) {
  out.Write(lineStart);
  out.Write("<");
  out.Write(name);
  if (!attributes.empty()) {
    out.Write(" ");
    out.Write(attributes);
    // Leaves out the space before the attributes, which belongs to the markup.
    file.attributeBytes += attributes.size();
  }
  out.Write(selfClosing ? "/>" : ">");
  out.Write(lineEnd);
  ++file.elements;
}

}  // namespace

GeneratedFile WritePreparedReport(const std::string& path, std::uint64_t targetBytes,
                                  bool markPages) {
  GeneratedFile file{path};
  Output out(path);
  Generator random(20240601);
  out.Write(kDeclaration);
  Element(out, file, "preparedreport", {}, false);
  Element(out, file, "previewpages", {}, false);
  // Each page adds 109 elements: itself and 12 bands with 8 memos each. A target of 0 gives no
  // pages, only the frame and the dictionary, 303 elements in all.
  for (int page = 0; out.Size() < targetBytes; ++page) {
    // Page names repeat in a cycle from page0 to page3.
    const std::string pageName = Numbered("page", page % 4);
    Element(out, file, pageName, markPages ? " ld=\"0\"" : "", false);
    for (int band = 0; band < 12; ++band) {
      Element(out, file, Numbered("b", band + 1),
              std::string("t=\"") + random.Position() + "\" h=\"" + random.Position() + "\"", true);
      for (int memo = 0; memo < 8; ++memo) {
        std::string attributes = std::string("l=\"") + random.Position() + "\" t=\"" +
                                 random.Position() + "\" w=\"" + random.Position() + "\" h=\"" +
                                 random.Position() + "\" u=\"" + random.Text(2 + random.Pick(4)) +
                                 "\"";
        if (random.Pick(5) == 0) attributes += " Font.Style=\"1\" Frame.Typ=\"15\"";
        // The range 1 to 300 matches the dictionary below, so every memo name used here has an
        // entry there.
        Element(out, file, Numbered("m", 1 + random.Pick(300)), attributes, true);
      }
    }
    out.Write("</" + pageName + ">");
  }
  out.Write("</previewpages><dictionary>");
  // The dictionary's opening tag bypassed Element, so it is counted by hand.
  ++file.elements;
  for (int alias = 1; alias <= 300; ++alias)
    Element(out, file, Numbered("m", alias), Numbered("name=\"Page0.Memo", alias) + "\"", true);
  out.Write("</dictionary></preparedreport>");
  file.bytes = out.Size();
  out.Close();
  return file;
}

GeneratedFile WriteTemplate(const std::string& path, std::uint64_t targetBytes) {
  GeneratedFile file{path};
  Output out(path);
  Generator random(19991231);
  out.Write(kDeclaration);
  out.Write("\r\n");
  Element(
      out, file, "TfrxReport",
      R"(Version="6.9.3" DotMatrixReport="False" IniFile="\Software\Zarvel Report Utility" )"
      R"(PreviewOptions.Buttons="4095" PreviewOptions.Zoom="1" PrintOptions.Printer="По умолчанию" )"
      R"(ReportOptions.CreateDate="45000,5" ReportOptions.Name="Счёт-фактура" ScriptLanguage="PascalScript" )"
      R"(ScriptText.Text="begin&#13;&#10;&#13;&#10;end.")",
      false, "", "\r\n");
  Element(out, file, "TfrxDataPage", R"(Name="Data" Height="1000" Left="0" Top="0" Width="1000")",
          true, "  ", "\r\n");
  // Runs on across bands and pages, which keeps memo names unique in the whole template.
  int memoNumber = 0;
  // Each page adds 111 elements: itself and 10 bands with 10 memos each.
  for (int page = 1; out.Size() < targetBytes; ++page) {
    Element(
        out, file, "TfrxReportPage",
        Numbered("Name=\"Page", page) +
            R"(" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" )"
            R"(TopMargin="10" BottomMargin="10" ColumnWidth="0" ColumnPositions.Text="" Frame.Typ="0")",
        false, "  ", "\r\n");
    // Ten bands per page let page * 10 + band number them without overlap: page 3, band 7 is
    // MasterData37, and page 4 starts at 40. More bands would produce duplicate names.
    for (int band = 0; band < 10; ++band) {
      Element(
          out, file, "TfrxMasterData",
          Numbered("Name=\"MasterData", page * 10 + band) + "\" FillType=\"ftBrush\" Height=\"" +
              random.Position() + "\" Left=\"0\" Top=\"" + random.Position() +
              R"(" Width="718,1107" DataSet="frxDBDataset1" DataSetName="frxDBDataset1" RowCount="0")",
          false, "    ", "\r\n");
      for (int memo = 0; memo < 10; ++memo) {
        Element(
            out, file, "TfrxMemoView",
            Numbered("Name=\"Memo", ++memoNumber) + "\" Left=\"" + random.Position() + "\" Top=\"" +
                random.Position() + "\" Width=\"" + random.Position() + "\" Height=\"" +
                random.Position() +
                R"(" DataSet="frxDBDataset1" DataSetName="frxDBDataset1" Font.Charset="204" Font.Color="0" )"
                R"(Font.Height="-13" Font.Name="Arial" Font.Style="0" Frame.Typ="15" HAlign="haCenter" )"
                R"(ParentFont="False" VAlign="vaCenter" Text="[frxDBDataset1.&#34;Name&#34;] )" +
                random.Text(1 + random.Pick(3)) + "\"",
            true, "      ", "\r\n");
      }
      out.Write("    </TfrxMasterData>\r\n");
    }
    out.Write("  </TfrxReportPage>\r\n");
  }
  out.Write("</TfrxReport>\r\n");
  file.bytes = out.Size();
  out.Close();
  return file;
}

}  // namespace zarvel::bench
