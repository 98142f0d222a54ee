/*
 * Maps a report's store name to one INI file and keeps its values there as text through QSettings.
 * The constructor settles the file and the group prefix once; afterwards reads, writes and
 * existence checks build their key with Key(), so they agree on where a value lives. ReadBool
 * rests on ReadInteger, which rests on ReadString.
 */
#include "kit/platform/settings_store.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace zarvel {

namespace {

const QString kUserStorePrefix = QStringLiteral("\\Software\\");

// The file name of a store root: path separators and a leading dot would reach outside the
// configuration folder (or hide the file), so they become "_".
QString RootFileName(QString root) {
  // Examples: "a/b" becomes "a_b.ini", ".." becomes "_...ini", and an empty root becomes "_.ini".
  root.replace(u'/', u'_');
  if (root.isEmpty() || root.startsWith(u'.')) root.prepend(u'_');
  return root + QStringLiteral(".ini");
}

}  // namespace

bool SettingsStore::NamesUserStore(const QString& iniFile) {
  return iniFile.startsWith(kUserStorePrefix);
}

SettingsStore::SettingsStore(const QString& iniFile, const QString& configFolder) {
  QString path = iniFile;
  if (NamesUserStore(iniFile)) {
    // Doubled or trailing backslashes add no empty key: "\Software\Kit\\Form\" gives the root
    // "Kit" and the prefix "Form/".
    QStringList keys = iniFile.mid(kUserStorePrefix.size()).split(u'\\', Qt::SkipEmptyParts);
    const QString root = keys.isEmpty() ? QString() : keys.takeFirst();
    for (const QString& key : keys) FGroupPrefix += key + u'/';
    const QString folder =
        configFolder.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            : configFolder;
    QDir().mkpath(folder);
    path = QDir(folder).filePath(RootFileName(root));
  }
  FSettings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

// Defined here because the header only declares QSettings, and unique_ptr needs the complete type
// to delete it.
SettingsStore::~SettingsStore() = default;

QString SettingsStore::FilePath() const { return FSettings->fileName(); }

QString SettingsStore::Key(const QString& section, const QString& name) const {
  if (section.isEmpty()) return FGroupPrefix + name;
  return FGroupPrefix + section + u'/' + name;
}

// The empty text read for a missing value fails the conversion just as words or a number beyond
// the int range do, so these cases share the one way to the default. Spaces around the number are
// ignored.
int SettingsStore::ReadInteger(const QString& section, const QString& name,
                               int defaultValue) const {
  bool ok = false;
  const int value = ReadString(section, name, QString()).trimmed().toInt(&ok);
  return ok ? value : defaultValue;
}

bool SettingsStore::ReadBool(const QString& section, const QString& name, bool defaultValue) const {
  return ReadInteger(section, name, defaultValue ? 1 : 0) != 0;
}

QString SettingsStore::ReadString(const QString& section, const QString& name,
                                  const QString& defaultValue) const {
  const QVariant value = FSettings->value(Key(section, name));
  if (!value.isValid()) return defaultValue;
  // An unquoted text with commas, as a person may write it, is read back as a list.
  if (value.userType() == QMetaType::QStringList)
    return value.toStringList().join(QStringLiteral(", "));
  return value.toString();
}

bool SettingsStore::ValueExists(const QString& section, const QString& name) const {
  return FSettings->contains(Key(section, name));
}

void SettingsStore::WriteInteger(const QString& section, const QString& name, int value) {
  FSettings->setValue(Key(section, name), QString::number(value));
}

void SettingsStore::WriteBool(const QString& section, const QString& name, bool value) {
  WriteInteger(section, name, value ? 1 : 0);
}

void SettingsStore::WriteString(const QString& section, const QString& name, const QString& value) {
  FSettings->setValue(Key(section, name), value);
}

bool SettingsStore::Sync() {
  FSettings->sync();
  return FSettings->status() == QSettings::NoError;
}

}  // namespace zarvel
