#pragma once

#include <QString>
#include <QVariant>

#include <memory>

namespace zarvel {

class TfrxPreviewPages;
class TfrxReport;
class TfrxReportFile;
class TfrxEngineDataSet;

// The information report about the program: a one-page template kept in the program's resources
// and a one-record data set that supplies the version values when the report is prepared.
class TInfoDataModule {
public:
  // Builds InfoData and InfoReport: the template is loaded from the resources through the normal
  // template loader, and the two logos are put into its pictures.
  TInfoDataModule();
  ~TInfoDataModule();
  TInfoDataModule(const TInfoDataModule&) = delete;
  TInfoDataModule& operator=(const TInfoDataModule&) = delete;

  TfrxReport& Report() { return *InfoReport; }
  TfrxEngineDataSet& Data() { return *InfoData; }

  // OnFirst of InfoData: the running executable's path, its last-write time as local
  // "dd.mm.yyyy hh:nn:ss", the kit version "4.15.4", and the file version (four numbers) with
  // the file description when the executable carries them.
  void InfoDataFirst();
  // OnGetValue of InfoData: FILENAME, FILEVERSION, FILEDATE, FILEDESCRIPTION or FRVERSION (Latin
  // letters compared without case); "Error" for any other name.
  void InfoDataGetValue(const QString& VarName, QVariant& Value) const;

  QString fFileName;
  QString fFileVersion;
  QString fFileDate;
  QString fFileDescription;
  QString fFrVersion;

private:
  std::unique_ptr<TfrxEngineDataSet> InfoData;
  std::unique_ptr<TfrxReport> InfoReport;
  std::unique_ptr<TfrxReportFile> InfoReportFile;
};

// Prepares the information report and loads its pages into `pages` (through the prepared-report
// format, as a file would bring them). Always true; what goes wrong while preparing raises.
bool BuildInfoPages(TfrxPreviewPages& pages);

}  // namespace zarvel
