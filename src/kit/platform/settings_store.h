#pragma once

#include <QString>

#include <memory>

class QSettings;

namespace zarvel {

// The report's settings store, chosen by the report's IniFile the way the kit chooses it:
// - a value beginning with "\Software\" names a key of the user's own store. The first key below
//   "\Software\" is the store's root and has one INI file, "<root>.ini", in the user's
//   configuration folder ($XDG_CONFIG_HOME, else ~/.config); deeper keys become nested groups in
//   that file ("\Software\Kit\Params\Preview", section "Form" is the group "Params/Preview/Form"
//   of Kit.ini). A root that would step out of the folder ("/", "..") is made harmless.
// - anything else names that INI file itself (a relative path against the current folder).
// Values are read and written by section and name. Integers and texts are stored as text,
// Booleans as "1" and "0"; a value missing or not of the asked form reads as the default.
// Writes reach the file at Sync() or when the store is destroyed; the file is replaced atomically.
class SettingsStore {
public:
  // `configFolder` replaces the user's configuration folder (tests point it at a temporary one).
  explicit SettingsStore(const QString& iniFile, const QString& configFolder = QString());
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // True when `iniFile` names the user's store rather than an INI file.
  static bool NamesUserStore(const QString& iniFile);
  // The INI file this store reads and writes.
  QString FilePath() const;

  int ReadInteger(const QString& section, const QString& name, int defaultValue) const;
  // Any integer other than 0 reads as true, as the kit reads Booleans.
  bool ReadBool(const QString& section, const QString& name, bool defaultValue) const;
  QString ReadString(const QString& section, const QString& name,
                     const QString& defaultValue) const;
  bool ValueExists(const QString& section, const QString& name) const;

  void WriteInteger(const QString& section, const QString& name, int value);
  void WriteBool(const QString& section, const QString& name, bool value);
  void WriteString(const QString& section, const QString& name, const QString& value);

  // Writes pending changes; false when the file could not be written (or could not be read as
  // INI text, in which case it is left alone).
  bool Sync();

private:
  QString Key(const QString& section, const QString& name) const;

  QString FGroupPrefix;  // deeper keys of a "\Software\..." value, ending with "/" when present
  std::unique_ptr<QSettings> FSettings;
};

}  // namespace zarvel
