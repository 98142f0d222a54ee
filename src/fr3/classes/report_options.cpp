/*
 * Publishes the report's option groups as class tables and supplies the date-time number that
 * stamps new report options. A default given in a table repeats the initial value of the field in
 * the header, so the two have to be changed together.
 */
#include "fr3/classes/report_options.h"

#include "fr3/model/class_builder.h"

#include <QDateTime>

namespace zarvel {

// For example, 1 January 1900 at 18:00 is two days after the base date and three quarters into the
// day, which gives 2.75.
double CurrentDateTimeNumber() {
  // Date and time come from one reading of the clock, so a call around midnight cannot join one
  // day's number to another day's time.
  const QDateTime now = QDateTime::currentDateTime();
  const qint64 days = QDate(1899, 12, 30).daysTo(now.date());
  // The divisor is the number of milliseconds in a day, written as a floating-point value because
  // integer division would drop the fraction.
  return static_cast<double>(days) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

const TfrxClassInfo& TfrxReportOptions::StaticClass() {
  using T = TfrxReportOptions;
  // The property names are texts of their own, so renaming a field does not rename the property.
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxReportOptions", nullptr)
      .Prop<&T::Author>("Author")
      .Prop<&T::Compressed>("Compressed").Default(false)
      .Prop<&T::ConnectionName>("ConnectionName")
      .Prop<&T::CreateDate>("CreateDate")
      .Prop<&T::Description>("Description")
      .Prop<&T::InitString>("InitString")
      .Prop<&T::Name>("Name")
      .Prop<&T::LastChange>("LastChange")
      .Prop<&T::Password>("Password")
      .Prop<&T::Picture>("Picture")
      .Prop<&T::VersionBuild>("VersionBuild")
      .Prop<&T::VersionMajor>("VersionMajor")
      .Prop<&T::VersionMinor>("VersionMinor")
      .Prop<&T::VersionRelease>("VersionRelease")
      .Build();
  return info;
}

TfrxReportOptions::TfrxReportOptions(const TfrxClassInfo& info) : TfrxPersistent(info) {
  // One call serves both fields, so a new object starts with equal creation and change times.
  CreateDate = LastChange = CurrentDateTimeNumber();
}

const TfrxClassInfo& TfrxEngineOptions::StaticClass() {
  using T = TfrxEngineOptions;
  // SilentMode has no field: it is read through the getter and written through SetSilentMode,
  // which changes NewSilentMode. Assigning false therefore sets simMessageBoxes whatever mode was
  // there before, and when both properties are assigned, the later one decides.
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxEngineOptions", nullptr)
      .Prop<&T::ConvertNulls>("ConvertNulls").Default(true)
      .Prop<&T::DoublePass>("DoublePass").Default(false)
      .Prop<&T::MaxMemSize>("MaxMemSize").Default(10)
      .Prop<&T::PrintIfEmpty>("PrintIfEmpty").Default(true)
      .Prop<&T::SilentMode, &T::SetSilentMode>("SilentMode").Default(false)
      .Prop<&T::NewSilentMode>("NewSilentMode").Default(TfrxSilentMode::simMessageBoxes)
      .Prop<&T::TempDir>("TempDir")
      .Prop<&T::UseFileCache>("UseFileCache").Default(false)
      .Prop<&T::IgnoreDevByZero>("IgnoreDevByZero").Default(false)
      .Build();
  return info;
}

const TfrxClassInfo& TfrxPreviewOptions::StaticClass() {
  using T = TfrxPreviewOptions;
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxPreviewOptions", nullptr)
      .Prop<&T::AllowEdit>("AllowEdit").Default(true)
      .Prop<&T::Buttons>("Buttons")
      .Prop<&T::DoubleBuffered>("DoubleBuffered").Default(true)
      .Prop<&T::Maximized>("Maximized").Default(true)
      .Prop<&T::MDIChild>("MDIChild").Default(false)
      .Prop<&T::Modal>("Modal").Default(true)
      .Prop<&T::OutlineExpand>("OutlineExpand").Default(true)
      .Prop<&T::OutlineVisible>("OutlineVisible").Default(false)
      .Prop<&T::OutlineWidth>("OutlineWidth").Default(120)
      .Prop<&T::PagesInCache>("PagesInCache").Default(50)
      .Prop<&T::ThumbnailVisible>("ThumbnailVisible").Default(false)
      .Prop<&T::ShowCaptions>("ShowCaptions").Default(false)
      .Prop<&T::Zoom>("Zoom")
      .Prop<&T::ZoomMode>("ZoomMode").Default(TfrxZoomMode::zmDefault)
      .Prop<&T::PictureCacheInFile>("PictureCacheInFile").Default(false)
      .Build();
  return info;
}

const TfrxClassInfo& TfrxPrintOptions::StaticClass() {
  using T = TfrxPrintOptions;
  // SwapPageSize stays in the table as a named property although Never() keeps it from being
  // written.
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxPrintOptions", nullptr)
      .Prop<&T::Copies>("Copies").Default(1)
      .Prop<&T::Collate>("Collate").Default(true)
      .Prop<&T::PageNumbers>("PageNumbers")
      .Prop<&T::Printer>("Printer")
      .Prop<&T::PrintMode>("PrintMode").Default(TfrxPrintMode::pmDefault)
      .Prop<&T::PrintOnSheet>("PrintOnSheet")
      .Prop<&T::PrintPages>("PrintPages").Default(TfrxPrintPages::ppAll)
      .Prop<&T::Reverse>("Reverse").Default(false)
      .Prop<&T::ShowDialog>("ShowDialog").Default(true)
      .Prop<&T::SwapPageSize>("SwapPageSize").Never()
      .Build();
  return info;
}

}  // namespace zarvel
