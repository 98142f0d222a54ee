/*
 * Produces the program's information pages by running an embedded template through the ordinary
 * report engine. TInfoDataModule ties the template to a one-record data set whose callbacks return
 * to the module: InfoDataFirst gathers the values, and InfoDataGetValue then hands them out by
 * field name. BuildInfoPages prepares that report into temporary pages and passes them to the
 * caller through a memory stream, so the caller's pages do not depend on the short-lived module.
 */
#include "app/info/info_report.h"

#include "base/exception.h"
#include "base/file_naming.h"
#include "fp3/preview_pages.h"
#include "fr3/classes/data_sets.h"
#include "fr3/classes/report.h"
#include "fr3/classes/views.h"
#include "fr3/io/defined_properties.h"
#include "fr3/io/graphic_data.h"
#include "fr3/io/report_file.h"
#include "kit/engine/engine_data_set.h"
#include "kit/engine/report_engine.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace zarvel {

namespace {

void PutLogo(TfrxReport& report, const char* pictureName, const QString& resource) {
  TfrxComponent* object = report.FindObject(QString::fromLatin1(pictureName));
  // The class check makes the static_cast below valid. A missing object, another class or an
  // unreadable image leaves the template as it was loaded.
  if (!object || !object->InheritsFrom(TfrxPictureView::StaticClass())) return;
  const QImage image(resource);
  if (image.isNull()) return;
  SetPictureGraphic(static_cast<TfrxPictureView*>(object)->Picture(),
                    TfrxGraphic::FromImage(image));
}

}  // namespace

// Initialisation follows the declaration order in the class, so the report exists before
// InfoReportFile takes a reference to it.
TInfoDataModule::TInfoDataModule()
    : InfoData(std::make_unique<TfrxEngineDataSet>()),
      InfoReport(std::make_unique<TfrxReport>()),
      InfoReportFile(std::make_unique<TfrxReportFile>(*InfoReport)) {
  InfoData->SetName(QStringLiteral("InfoData"));
  InfoData->SetUserName(QStringLiteral("InfoData"));
  InfoData->SetRangeEnd(TfrxRangeEnd::reCount);
  InfoData->SetRangeEndCount(1);
  for (const char* field : {"FileName", "FileVersion", "FileDate", "FileDescription", "FrVersion"})
    InfoData->Fields().Add(QString::fromLatin1(field));
  // Both callbacks capture this, which stays valid because the module cannot be copied and owns
  // the data set that holds them.
  InfoData->OnFirst = [this](TfrxEngineDataSet&) { InfoDataFirst(); };
  InfoData->OnGetValue = [this](const QString& name, QVariant& value) {
    InfoDataGetValue(name, value);
  };

  QFile file(QStringLiteral(":/info/info_report.fr3"));
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("The information report is missing"));
  InfoReport->EngineOptions().SetSilentMode(true);
  InfoReportFile->LoadFromStream(file);
  // Done after the load, so whatever the load put in this list is dropped and InfoData is the sole
  // entry.
  InfoReport->EnabledDataSets().Clear();
  InfoReport->EnabledDataSets().Add(InfoData.get());
  InfoReport->SetShowProgress(false);
  PutLogo(*InfoReport, "Picture2", QStringLiteral(":/info/zarvel_logo.png"));
  PutLogo(*InfoReport, "Picture1", QStringLiteral(":/info/kit_logo.png"));
}

// Defined here because the header only forward-declares the owned classes, and unique_ptr needs
// the complete types to delete them.
TInfoDataModule::~TInfoDataModule() {
  // The report's store of references goes before the data set it names.
  InfoReportFile.reset();
  InfoReport.reset();
}

void TInfoDataModule::InfoDataFirst() {
  fFileName = QCoreApplication::applicationFilePath();
  const QFileInfo info(fFileName);
  fFileDate = info.lastModified().toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
  fFrVersion = TfrxReport::CurrentVersion();
  // Cleared first so that a repeated call cannot keep old values; both stay empty when the file
  // has no version.
  fFileVersion.clear();
  fFileDescription.clear();
  const QString version = FileVersionText(fFileName);
  // Our executables carry their version; another file (a test runner) carries none.
  if (version != u"0.0.0.0") {
    fFileVersion = version;
    fFileDescription = QStringLiteral("Zarvel Report Utility");
  }
}

void TInfoDataModule::InfoDataGetValue(const QString& VarName, QVariant& Value) const {
  QString name = VarName;
  // Lower and upper case ASCII letters lie 32 apart, so a (97) becomes A (65) and FileName matches
  // FILENAME. Other characters pass unchanged.
  for (QChar& c : name)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
  if (name == u"FILENAME")
    Value = fFileName;
  else if (name == u"FILEVERSION")
    Value = fFileVersion;
  else if (name == u"FILEDATE")
    Value = fFileDate;
  else if (name == u"FILEDESCRIPTION")
    Value = fFileDescription;
  else if (name == u"FRVERSION")
    Value = QStringLiteral("4.15.4");
  else
    Value = QStringLiteral("Error");
}

bool BuildInfoPages(TfrxPreviewPages& pages) {
  TInfoDataModule module;
  TfrxPreviewPages infoPages(module.Report());
  const PrepareResult result = PrepareReport(module.Report(), infoPages);
  // Thrown before the caller's pages are touched, so a failed preparation leaves them as they
  // were.
  if (!result.Prepared)
    throw Exception(QStringLiteral("The information report could not be prepared: ") +
                    result.Errors.join(QStringLiteral("; ")));
  QBuffer stream;
  stream.open(QIODevice::ReadWrite);
  infoPages.SaveToStream(stream);
  // Saving leaves the position at the end of the buffer; without the rewind the load would find
  // nothing to read.
  stream.seek(0);
  pages.LoadFromStream(stream);
  return true;
}

}  // namespace zarvel
