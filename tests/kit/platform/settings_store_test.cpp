#include "kit/platform/settings_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace zarvel {
namespace {

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SettingsStoreTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(config_.isValid()); }
  QString ConfigPath(const QString& name) const { return QDir(config_.path()).filePath(name); }
  QTemporaryDir config_;
};

// Which file an IniFile value names: a "\Software\..." key is one INI file per root in the
// configuration folder; anything else is the INI file itself.
TEST_F(SettingsStoreTest, IniFileRuleChoosesTheFile) {
  struct Case {
    QString iniFile;
    QString expected;
  };
  const Case cases[] = {
      {"\\Software\\Zarvel Report Utility", ConfigPath("Zarvel Report Utility.ini")},
      {"\\Software\\Report Kit\\KorvaneParams\\Preview", ConfigPath("Report Kit.ini")},
      {"\\Software\\..\\..\\x", ConfigPath("_...ini")},
      {"\\Software\\a/../../x", ConfigPath("a_.._.._x.ini")},
      {"\\Software\\", ConfigPath("_.ini")},
      {ConfigPath("own.ini"), ConfigPath("own.ini")},
      // Not the store's prefix: the value names a file, even though it looks like a key.
      {"\\software\\Zarvel", QDir::current().absoluteFilePath("\\software\\Zarvel")},
  };
  for (const Case& c : cases) {
    const SettingsStore store(c.iniFile, config_.path());
    EXPECT_EQ(QFileInfo(store.FilePath()).absoluteFilePath(), c.expected)
        << c.iniFile.toStdString();
  }
  EXPECT_TRUE(SettingsStore::NamesUserStore("\\Software\\Zarvel Report Utility"));
  EXPECT_FALSE(SettingsStore::NamesUserStore("Software\\Zarvel Report Utility"));
}

// Values written by one store are read by the next one on the same file, by section and name;
// missing values and values of the wrong form read as the default.
TEST_F(SettingsStoreTest, ValuesRoundTripThroughTheFile) {
  const QString text = QStringLiteral("a, b; c=d [x] \"q\" \\ Привет");
  {
    SettingsStore store("\\Software\\Zarvel Report Utility", config_.path());
    store.WriteInteger("Form4.TfrxPreviewForm", "Left", -12);
    store.WriteBool("Form4.TfrxPreviewForm", "Maximized", true);
    store.WriteBool("Form4.TfrxPreviewForm", "Visible", false);
    store.WriteString("Form4.TfrxPreviewForm", "Dock4", "");
    store.WriteString("Texts", "Odd", text);
    store.WriteString("Texts", "NotANumber", "12px");
    ASSERT_TRUE(store.Sync());
  }
  const SettingsStore store("\\Software\\Zarvel Report Utility", config_.path());
  EXPECT_EQ(store.ReadInteger("Form4.TfrxPreviewForm", "Left", 0), -12);
  EXPECT_TRUE(store.ReadBool("Form4.TfrxPreviewForm", "Maximized", false));
  EXPECT_FALSE(store.ReadBool("Form4.TfrxPreviewForm", "Visible", true));
  EXPECT_TRUE(store.ValueExists("Form4.TfrxPreviewForm", "Dock4"));
  EXPECT_EQ(store.ReadString("Form4.TfrxPreviewForm", "Dock4", "x"), "");
  EXPECT_EQ(store.ReadString("Texts", "Odd", ""), text);
  EXPECT_EQ(store.ReadInteger("Texts", "NotANumber", 7), 7);
  EXPECT_TRUE(store.ReadBool("Texts", "NotANumber", true));
  EXPECT_EQ(store.ReadInteger("Form4.TfrxPreviewForm", "Top", 99), 99);
  EXPECT_EQ(store.ReadInteger("Other", "Left", 5), 5);
  // Sections are INI sections with the names as given.
  const QByteArray file = ReadAll(ConfigPath("Zarvel Report Utility.ini"));
  EXPECT_TRUE(file.contains("[Form4.TfrxPreviewForm]\n")) << file.toStdString();
  EXPECT_TRUE(file.contains("Left=-12\n")) << file.toStdString();
  EXPECT_TRUE(file.contains("Maximized=1\n")) << file.toStdString();
}

// Values a person writes into the file by hand: Booleans as any integer, texts unquoted.
TEST_F(SettingsStoreTest, ReadsHandWrittenValues) {
  QFile file(ConfigPath("own.ini"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[S]\nOn=2\nOff=0\nWord=true\nList=a, b\nSpaced= 42 \n");
  file.close();
  const SettingsStore store(file.fileName());
  EXPECT_TRUE(store.ReadBool("S", "On", false));
  EXPECT_FALSE(store.ReadBool("S", "Off", true));
  EXPECT_FALSE(store.ReadBool("S", "Word", false));  // not an integer: the default
  EXPECT_EQ(store.ReadString("S", "List", ""), "a, b");
  EXPECT_EQ(store.ReadInteger("S", "Spaced", 0), 42);
}

// Deeper keys below the root are groups of the root's file, so two keys of one root share it
// without mixing their values.
TEST_F(SettingsStoreTest, DeeperKeysAreGroupsOfTheRootFile) {
  {
    SettingsStore preview("\\Software\\Report Kit\\KorvaneParams\\Preview", config_.path());
    preview.WriteInteger("", "LastIndex", 3);
    SettingsStore root("\\Software\\Report Kit", config_.path());
    root.WriteInteger("", "LastIndex", 8);
    ASSERT_TRUE(preview.Sync());
    ASSERT_TRUE(root.Sync());
  }
  const SettingsStore preview("\\Software\\Report Kit\\KorvaneParams\\Preview", config_.path());
  const SettingsStore root("\\Software\\Report Kit", config_.path());
  EXPECT_EQ(preview.ReadInteger("", "LastIndex", -1), 3);
  EXPECT_EQ(root.ReadInteger("", "LastIndex", -1), 8);
  EXPECT_EQ(QDir(config_.path()).entryList(QDir::Files), QStringList{"Report Kit.ini"});
}

// A store whose file cannot be written (its folder is a file) reports it at Sync.
TEST_F(SettingsStoreTest, UnwritableFileFailsSync) {
  QFile blocker(ConfigPath("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  SettingsStore store(ConfigPath("blocker/s.ini"));
  store.WriteInteger("S", "A", 1);
  EXPECT_FALSE(store.Sync());
  EXPECT_EQ(ReadAll(blocker.fileName()), QByteArray());
}

}  // namespace
}  // namespace zarvel
