#include "kit/export/pdf_font_tags.h"

#include "kit/export/pdf_object_file.h"

#include <QByteArrayView>
#include <QCryptographicHash>

#include <qpdf/QPDFObjectHandle.hh>

#include <optional>

namespace zarvel {

namespace {

constexpr std::size_t kTagLength = 6;

// A PDF name without its slash, or empty when `object` is no name.
std::string NameText(QPDFObjectHandle object) {
  if (!object.isName()) return {};
  const std::string name = object.getName();
  return name.empty() ? name : name.substr(1);
}

bool HasSubsetTag(const std::string& name) {
  if (name.size() <= kTagLength || name[kTagLength] != '+') return false;
  for (std::size_t i = 0; i < kTagLength; ++i)
    if (name[i] < 'A' || name[i] > 'Z') return false;
  return true;
}

std::string TagOf(const std::string& program) {
  const QByteArray digest = QCryptographicHash::hash(
      QByteArrayView(program.data(), static_cast<qsizetype>(program.size())),
      QCryptographicHash::Sha256);
  std::string tag;
  for (std::size_t i = 0; i < kTagLength; ++i)
    tag += static_cast<char>('A' + static_cast<unsigned char>(digest[static_cast<int>(i)]) % 26);
  return tag;
}

// Whether an object whose head is `head` may be a font: its dictionary names a font descriptor or
// descendant fonts.
bool MayBeFont(const QByteArray& head) {
  return head.contains("/FontDescriptor") || head.contains("/DescendantFonts");
}

// An indirect dictionary of the file with its number.
struct Part {
  QPDFObjGen Id;
  QPDFObjectHandle Dictionary;
};

// The dictionary `reference` leads to; nothing unless it is a reference to a dictionary.
std::optional<Part> Follow(PdfObjectFile& file, QPDFObjectHandle reference) {
  if (!reference.isIndirect()) return std::nullopt;
  QPDFObjectHandle object = file.Object(reference.getObjGen());
  if (!object.isDictionary()) return std::nullopt;
  return Part{reference.getObjGen(), object};
}

// The embedded font program of a font descriptor; nothing when the font is not embedded.
std::optional<std::string> FontProgram(PdfObjectFile& file, Part descriptor) {
  for (const char* key : {"/FontFile2", "/FontFile3", "/FontFile"}) {
    QPDFObjectHandle program = descriptor.Dictionary.getKey(key);
    if (!program.isIndirect()) continue;
    if (std::optional<std::string> data = file.StreamData(program.getObjGen())) return data;
  }
  return std::nullopt;
}

// Puts `tag` in front of the name under `key` of `part`, in place of a tag it has.
void TagName(Part part, const char* key, const std::string& tag,
             std::vector<PdfNameChange>& changes) {
  std::string name = NameText(part.Dictionary.getKey(key));
  if (HasSubsetTag(name)) name.erase(0, kTagLength + 1);
  if (name.empty()) return;
  changes.push_back({part.Id, key, "/" + tag + "+" + name});
}

void TagFont(PdfObjectFile& file, Part font, std::vector<PdfNameChange>& changes) {
  // A composite font keeps its glyphs in its one descendant font.
  Part glyphFont = font;
  QPDFObjectHandle descendants = font.Dictionary.getKey("/DescendantFonts");
  if (descendants.isArray()) {
    if (descendants.getArrayNItems() != 1) return;
    const std::optional<Part> descendant = Follow(file, descendants.getArrayItem(0));
    if (!descendant) return;
    glyphFont = *descendant;
  }
  const std::optional<Part> descriptor =
      Follow(file, glyphFont.Dictionary.getKey("/FontDescriptor"));
  if (!descriptor) return;
  const std::optional<std::string> program = FontProgram(file, *descriptor);
  if (!program) return;
  const std::string tag = TagOf(*program);
  TagName(*descriptor, "/FontName", tag, changes);
  TagName(glyphFont, "/BaseFont", tag, changes);
  if (glyphFont.Id != font.Id) TagName(font, "/BaseFont", tag, changes);
}

}  // namespace

std::vector<PdfNameChange> FindSubsetTags(PdfObjectFile& file) {
  std::vector<PdfNameChange> changes;
  file.ForEachObject([&](QPDFObjGen id, qint64 offset) {
    if (!MayBeFont(file.Head(offset))) return;
    QPDFObjectHandle object = file.Object(id);
    if (object.isDictionary()) TagFont(file, Part{id, object}, changes);
  });
  return changes;
}

}  // namespace zarvel
