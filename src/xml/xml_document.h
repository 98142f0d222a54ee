#pragma once

#include "base/exception.h"
#include "xml/xml_item.h"

#include <QIODevice>
#include <QString>

#include <memory>

namespace zarvel {

// Raised for malformed XML, always with the message "Invalid file format".
class TfrxInvalidXMLException : public Exception {
public:
  TfrxInvalidXMLException() : Exception(QStringLiteral("Invalid file format")) {}
};

// An XML document: a root element kept for the document's whole life, the declaration, and the
// stores that unloaded elements are re-read from (the kept source of a lazy load, or the document's
// own temporary file).
class TfrxXMLDocument {
public:
  TfrxXMLDocument();
  ~TfrxXMLDocument();
  TfrxXMLDocument(const TfrxXMLDocument&) = delete;
  TfrxXMLDocument& operator=(const TfrxXMLDocument&) = delete;

  // Removes the root's children and drops any temporary file or kept source stream.
  void Clear();

  // Reads the declaration and the root element from the stream's current position, leaving the
  // stream just behind the root's end tag. Every lazy-loading marker is removed; nothing stays
  // unloaded. The caller keeps the stream.
  void LoadFromStream(QIODevice& stream);
  // As above; with partial loading allowed the document keeps the stream to load marked elements
  // from later (LoadItem) and marked elements are left unloaded.
  void LoadFromStream(std::unique_ptr<QIODevice> stream, bool allowPartialLoading);
  // Opens the file for reading and loads it with partial loading allowed; the file stays open.
  void LoadFromFile(const QString& fileName);

  // Writes the declaration and the root subtree at the stream's current position.
  void SaveToStream(QIODevice& stream);
  // Writes to "<fileName>.tmp", replaces the target with it atomically and loads the document
  // anew from the target, so unloaded elements refer to the new file. On a failed write the
  // previous target is left untouched and the error is raised.
  void SaveToFile(const QString& fileName);

  // Lazy loading of one Unloadable element (no effect on others).
  void LoadItem(TfrxXMLItem* item);
  void UnloadItem(TfrxXMLItem* item);

  TfrxXMLItem* Root() const { return FRoot.get(); }
  bool AutoIndent() const { return FAutoIndent; }
  void SetAutoIndent(bool value) { FAutoIndent = value; }
  // Folder for the temporary unload file; empty or missing means the system temporary folder.
  const QString& TempDir() const { return FTempDir; }
  void SetTempDir(const QString& value) { FTempDir = value; }
  // Name of the temporary unload file once UnloadItem has made one; empty otherwise.
  const QString& TempFileName() const { return FTempFileName; }
  // The last loaded file was in the old ANSI format.
  bool OldVersion() const { return FOldVersion; }

private:
  // Reads the declaration and the root; keeps nothing of the stream.
  void Load(QIODevice& stream, bool readChildren);
  // Drops the kept source stream and deletes the temporary file.
  void DeleteTempFile();
  QIODevice& CreateTempFile();

  std::unique_ptr<TfrxXMLItem> FRoot;
  bool FAutoIndent = false;
  bool FOldVersion = false;
  QString FTempDir;
  QString FTempFileName;
  struct Stores;
  std::unique_ptr<Stores> FStores;
};

}  // namespace zarvel
