#pragma once

#include "fr3/classes/frx_enums.h"
#include "fr3/classes/strings.h"
#include "fr3/classes/sub_objects.h"
#include "fr3/model/persistent.h"

namespace zarvel {

// Days since 30 December 1899, the fraction being the local time of day: the report options'
// date-time numbers.
double CurrentDateTimeNumber();

// The report's descriptive options (ReportOptions.…).
class TfrxReportOptions : public TfrxPersistent {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxReportOptions(const TfrxClassInfo& info = StaticClass());

  QString Author;
  bool Compressed = false;
  QString ConnectionName;
  double CreateDate = 0;
  TfrxStrings Description;
  QString InitString;
  QString Name;
  double LastChange = 0;
  QString Password;
  TfrxPicture Picture;
  QString VersionBuild;
  QString VersionMajor;
  QString VersionMinor;
  QString VersionRelease;
  // Not stored: the last password accepted or saved, and one the host knows.
  QString PrevPassword;
  QString HiddenPassword;
};

// How the engine runs (EngineOptions.…). SilentMode and NewSilentMode are two views of one
// setting: SilentMode is true exactly when NewSilentMode is simSilent.
class TfrxEngineOptions : public TfrxPersistent {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxEngineOptions(const TfrxClassInfo& info = StaticClass()) : TfrxPersistent(info) {}

  bool SilentMode() const { return NewSilentMode == TfrxSilentMode::simSilent; }
  void SetSilentMode(bool value) {
    NewSilentMode = value ? TfrxSilentMode::simSilent : TfrxSilentMode::simMessageBoxes;
  }

  bool ConvertNulls = true;
  bool DoublePass = false;
  std::int32_t MaxMemSize = 10;
  bool PrintIfEmpty = true;
  TfrxSilentMode NewSilentMode = TfrxSilentMode::simMessageBoxes;
  QString TempDir;
  bool UseFileCache = false;
  bool IgnoreDevByZero = false;
  // Not stored.
  bool EnableThreadSafe = false;
  bool UseGlobalDataSetList = true;
};

// The preview window's options (PreviewOptions.…).
class TfrxPreviewOptions : public TfrxPersistent {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxPreviewOptions(const TfrxClassInfo& info = StaticClass()) : TfrxPersistent(info) {}

  bool AllowEdit = true;
  // Every working button; none of the pbNo… restrictions.
  TfrxPreviewButtons Buttons = TfrxPreviewButtons::FromMask(0x0FFF);
  bool DoubleBuffered = true;
  bool Maximized = true;
  bool MDIChild = false;
  bool Modal = true;
  bool OutlineExpand = true;
  bool OutlineVisible = false;
  std::int32_t OutlineWidth = 120;
  std::int32_t PagesInCache = 50;
  bool ThumbnailVisible = false;
  bool ShowCaptions = false;
  double Zoom = 1;
  TfrxZoomMode ZoomMode = TfrxZoomMode::zmDefault;
  bool PictureCacheInFile = false;
};

// Printing options (PrintOptions.…); SwapPageSize is never stored.
class TfrxPrintOptions : public TfrxPersistent {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxPrintOptions(const TfrxClassInfo& info = StaticClass()) : TfrxPersistent(info) {}

  std::int32_t Copies = 1;
  bool Collate = true;
  QString PageNumbers;
  QString Printer;
  TfrxPrintMode PrintMode = TfrxPrintMode::pmDefault;
  std::int32_t PrintOnSheet = 0;
  TfrxPrintPages PrintPages = TfrxPrintPages::ppAll;
  bool Reverse = false;
  bool ShowDialog = true;
  bool SwapPageSize = false;
};

}  // namespace zarvel
