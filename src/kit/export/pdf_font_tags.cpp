#include "kit/export/pdf_font_tags.h"

#include <QCryptographicHash>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <set>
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

std::vector<QPDFObjectHandle> TagEmbeddedFontSubsets(QPDF& pdf) {
  std::vector<QPDFObjectHandle> changed;
  std::set<QPDFObjGen> done;
  for (QPDFObjectHandle page : pdf.getAllPages()) {
    // Resources may be inherited from the page tree.
    QPDFObjectHandle resources = QPDFPageObjectHelper(page).getAttribute("/Resources", false);
    QPDFObjectHandle fonts =
        resources.isDictionary() ? resources.getKey("/Font") : QPDFObjectHandle::newNull();
    if (!fonts.isDictionary()) continue;
    for (const std::string& key : fonts.getKeys()) {
      QPDFObjectHandle font = fonts.getKey(key);
      // Fonts shared by pages are tagged once; direct ones each time they appear.
      if (font.isIndirect() && !done.insert(font.getObjGen()).second) continue;
      TagFont(font, changed);
    }
  }
  return changed;
}

}  // namespace zarvel
