#include "xml/xml_document.h"

#include "base/file_save.h"

#include "xml/xml_arena.h"
#include "xml/xml_item_layout.h"
#include "xml/xml_reader.h"
#include "xml/xml_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace zarvel {

// What unloaded elements are re-read from, and the memory readers fill. An element's
// kParkedInTempFlag says which store its Offset refers to, so elements left unloaded by a lazy
// load stay loadable from the source while UnloadItem parks others in the temporary file.
struct TfrxXMLDocument::Stores {
  detail::XmlArena arena;
  std::unique_ptr<QIODevice> source;  // kept from a lazy load
  bool sourceOldFormat = false;
  std::unique_ptr<QTemporaryFile> temp;
};

namespace {

[[noreturn]] void RaiseFileError(const char* what, const QString& fileName, const QString& reason) {
  throw Exception(QStringLiteral("%1 \"%2\". %3")
                      .arg(QLatin1String(what), QDir::toNativeSeparators(fileName), reason));
}

}  // namespace

TfrxXMLDocument::TfrxXMLDocument()
    : FRoot(std::make_unique<TfrxXMLItem>()), FStores(std::make_unique<Stores>()) {}

TfrxXMLDocument::~TfrxXMLDocument() { DeleteTempFile(); }

void TfrxXMLDocument::Clear() {
  FRoot->Clear();
  DeleteTempFile();
}

void TfrxXMLDocument::DeleteTempFile() {
  FStores->temp.reset();  // removes the file
  FTempFileName.clear();
  FStores->source.reset();
  FStores->sourceOldFormat = false;
}

QIODevice& TfrxXMLDocument::CreateTempFile() {
  const QString folder =
      !FTempDir.isEmpty() && QFileInfo(FTempDir).isDir() ? FTempDir : QDir::tempPath();
  auto file = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral("frXXXXXX")));
  if (!file->open())
    RaiseFileError("Cannot create file", file->fileTemplate(), file->errorString());
  // Asking for the name gives the file its "fr..." name in the folder (Qt may otherwise keep it
  // unnamed until then); it is deleted with the document.
  FTempFileName = file->fileName();
  FStores->temp = std::move(file);
  return *FStores->temp;
}

void TfrxXMLDocument::Load(QIODevice& stream, bool readChildren) {
  TfrxXMLReader reader(stream, FStores->arena);
  // The root is read anew: whatever a previous lazy load left of its state goes.
  FRoot->Clear();
  FRoot->SetOffset(0);
  FRoot->SetUnloadable(false);
  FRoot->SetLoaded(true);
  FRoot->SetFlag(TfrxXMLItem::kParkedInTempFlag, false);
  reader.ReadHeader();
  FOldVersion = reader.OldFormat();
  reader.ReadRootItem(FRoot.get(), readChildren);
}

void TfrxXMLDocument::LoadFromStream(QIODevice& stream) {
  DeleteTempFile();
  Load(stream, true);
}

void TfrxXMLDocument::LoadFromStream(std::unique_ptr<QIODevice> stream, bool allowPartialLoading) {
  DeleteTempFile();
  if (!allowPartialLoading) {
    Load(*stream, true);
    return;
  }
  // Kept before reading: a load that fails half way may already have parked elements in it.
  FStores->source = std::move(stream);
  Load(*FStores->source, false);
  FStores->sourceOldFormat = FOldVersion;
}

void TfrxXMLDocument::LoadFromFile(const QString& fileName) {
  auto file = std::make_unique<QFile>(fileName);
  if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    RaiseFileError("Cannot open file", fileName, file->errorString());
  LoadFromStream(std::move(file), true);
}

void TfrxXMLDocument::SaveToStream(QIODevice& stream) {
  TfrxXMLWriter writer(stream, FStores->arena);
  writer.SetAutoIndent(FAutoIndent);
  writer.SetTempStream(FStores->temp.get());
  writer.SetSourceStream(FStores->source.get(), FStores->sourceOldFormat);
  writer.WriteHeader();
  writer.WriteRootItem(FRoot.get());
}

void TfrxXMLDocument::SaveToFile(const QString& fileName) {
  // The kept source may be the target itself: it is read while the temporary is written and only
  // replaced afterwards.
  SaveFileAtomically(fileName, [this](QIODevice& file) { SaveToStream(file); });
  // Unloaded elements now refer to the new file.
  DeleteTempFile();
  LoadFromFile(fileName);
}

void TfrxXMLDocument::LoadItem(TfrxXMLItem* item) {
  if (!item || !item->Unloadable() || item->Loaded()) return;
  const bool parkedInTemp = (item->FFlags & TfrxXMLItem::kParkedInTempFlag) != 0;
  QIODevice* store = parkedInTemp ? FStores->temp.get() : FStores->source.get();
  if (!store) return;
  // Name and text as they are now win over the stored ones (they may have changed meanwhile).
  const std::string name(item->NameUtf8());
  const std::string text(item->TextUtf8());
  {
    TfrxXMLReader reader(*store, FStores->arena);
    reader.SetOldFormat(!parkedInTemp && FStores->sourceOldFormat);
    reader.SetPosition(static_cast<std::int64_t>(item->Offset()));
    reader.ReadRootItem(item, true);
  }
  item->AssignBytes(name, text);
  item->SetLoaded(true);
}

void TfrxXMLDocument::UnloadItem(TfrxXMLItem* item) {
  if (!item || !item->Loaded() || !item->Unloadable()) return;
  QIODevice& temp = FStores->temp ? *FStores->temp : CreateTempFile();
  const qint64 offset = temp.size();
  temp.seek(offset);
  {
    TfrxXMLWriter writer(temp, FStores->arena);
    writer.SetTempStream(&temp);
    writer.SetSourceStream(FStores->source.get(), FStores->sourceOldFormat);
    writer.WriteRootItem(item);
  }
  item->Clear();
  item->SetOffset(static_cast<std::uint64_t>(offset));
  item->SetFlag(TfrxXMLItem::kParkedInTempFlag, true);
}

}  // namespace zarvel
