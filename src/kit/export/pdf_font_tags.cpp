#include "kit/export/pdf_font_tags.h"

#include <QCryptographicHash>
#include <QFile>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFXRefEntry.hh>

#include <stdexcept>
#include <string>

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

// The embedded font program of a font descriptor; a null handle when the font is not embedded.
QPDFObjectHandle FontProgram(QPDFObjectHandle descriptor) {
  if (!descriptor.isDictionary()) return QPDFObjectHandle::newNull();
  for (const char* key : {"/FontFile2", "/FontFile3", "/FontFile"}) {
    QPDFObjectHandle program = descriptor.getKey(key);
    if (program.isStream()) return program;
  }
  return QPDFObjectHandle::newNull();
}

std::string TagOf(QPDFObjectHandle program) {
  const std::shared_ptr<Buffer> data = program.getStreamData(qpdf_dl_generalized);
  const QByteArray digest =
      QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char*>(data->getBuffer()),
                                              static_cast<qsizetype>(data->getSize())),
                               QCryptographicHash::Sha256);
  std::string tag;
  for (std::size_t i = 0; i < kTagLength; ++i)
    tag += static_cast<char>('A' + static_cast<unsigned char>(digest[static_cast<int>(i)]) % 26);
  return tag;
}

// Puts `tag` in front of the name under `key` of `dictionary`, in place of a tag it has.
void TagName(QPDFObjectHandle dictionary, const char* key, const std::string& tag,
             std::vector<QPDFObjectHandle>& changed) {
  std::string name = NameText(dictionary.getKey(key));
  if (HasSubsetTag(name)) name.erase(0, kTagLength + 1);
  if (name.empty()) return;
  dictionary.replaceKey(key, QPDFObjectHandle::newName("/" + tag + "+" + name));
  changed.push_back(dictionary);
}

// Whether the object at `offset` of the file may be a font: its dictionary, read up to its stream
// data or its end, names a font descriptor or descendant fonts.
bool MayBeFont(QFile& file, qint64 offset) {
  constexpr qint64 kChunk = 512;
  constexpr qint64 kLongest = 1 << 20;
  if (!file.seek(offset)) return false;
  QByteArray head;
  while (head.size() < kLongest) {
    const QByteArray chunk = file.read(kChunk);
    if (chunk.isEmpty()) break;
    head += chunk;
    // Keys are looked for only before the object's end and its stream data.
    qsizetype end = head.indexOf("endobj");
    const qsizetype stream = head.indexOf("stream");
    if (stream >= 0 && (end < 0 || stream < end)) end = stream;
    if (end >= 0) head.truncate(end);
    if (head.contains("/FontDescriptor") || head.contains("/DescendantFonts")) return true;
    if (end >= 0) return false;
  }
  return false;
}

void TagFont(QPDFObjectHandle font, std::vector<QPDFObjectHandle>& changed) {
  if (!font.isDictionary()) return;
  // A composite font keeps its glyphs in its one descendant font.
  QPDFObjectHandle glyphFont = font;
  QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
  if (descendants.isArray() && descendants.getArrayNItems() == 1)
    glyphFont = descendants.getArrayItem(0);
  if (!glyphFont.isDictionary()) return;
  QPDFObjectHandle descriptor = glyphFont.getKey("/FontDescriptor");
  QPDFObjectHandle program = FontProgram(descriptor);
  if (program.isNull()) return;
  const std::string tag = TagOf(program);
  TagName(descriptor, "/FontName", tag, changed);
  TagName(glyphFont, "/BaseFont", tag, changed);
  if (glyphFont.getObjGen() != font.getObjGen()) TagName(font, "/BaseFont", tag, changed);
}

}  // namespace

std::vector<QPDFObjectHandle> TagEmbeddedFontSubsets(QPDF& pdf, const QString& fileName) {
  std::vector<QPDFObjectHandle> changed;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read the PDF file: " + file.errorString().toStdString());
  for (const auto& [id, entry] : pdf.getXRefTable()) {
    // Objects inside object streams have no bytes of their own in the file: asked directly.
    if (entry.getType() == 1 && !MayBeFont(file, entry.getOffset())) continue;
    if (entry.getType() != 1 && entry.getType() != 2) continue;
    QPDFObjectHandle object = pdf.getObjectByObjGen(id);
    if (object.isDictionary() &&
        (object.hasKey("/FontDescriptor") || object.hasKey("/DescendantFonts")))
      TagFont(object, changed);
  }
  return changed;
}

}  // namespace zarvel
