#pragma once

#include "fp3/engine.h"
#include "fp3/preview_pages.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "fr3/classes/views.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

#include <memory>

namespace zarvel::test {

// Stands in for the report engine: the store reads these values.
class FakeEngine : public TfrxCustomEngine {
public:
  bool Running() const override { return IsRunning; }
  bool DoublePass() const override { return IsDoublePass; }
  bool FinalPass() const override { return IsFinalPass; }
  double CurY() const override { return Y; }
  int TotalPages() const override { return Total; }

  bool IsRunning = false;
  bool IsDoublePass = false;
  bool IsFinalPass = true;
  double Y = 0;
  int Total = 0;
};

// A new object of a registered class, appended to `parent` under `name`.
TfrxComponent* AddNew(TfrxComponent& parent, const char* className, const QString& name);

template <class T>
T* AddNew(TfrxComponent& parent, const char* className, const QString& name) {
  return static_cast<T*>(AddNew(parent, className, name));
}

// A template page: Page1 with a page header (Memo1), a master data band (Memo2, Memo3, Picture1)
// and a page footer (Memo4).
struct TemplateReport {
  TemplateReport();
  std::unique_ptr<TfrxReport> Report;
  TfrxReportPage* Page;
  TfrxComponent* Header;
  TfrxComponent* Data;
  TfrxComponent* Footer;
  TfrxMemoView* HeaderMemo;
  TfrxMemoView* Memo2;
  TfrxMemoView* Memo3;
  TfrxPictureView* Picture;
  TfrxMemoView* FooterMemo;
};

// A small PNG picture of one colour.
QImage SolidImage(QRgb color, int size = 4);

QByteArray SaveToBytes(TfrxPreviewPages& pages);
void LoadFromBytes(TfrxPreviewPages& pages, const QByteArray& bytes);

// The whole document as written, for comparisons in messages.
inline std::string Text(const QByteArray& bytes) { return bytes.toStdString(); }

}  // namespace zarvel::test

namespace zarvel::test {

// Fills `pages` as the engine would for `pageCount` pages of the template: each page gets the
// header, `rows` data rows with the row number as Memo2's text, and the footer.
void BuildPages(TemplateReport& t, TfrxPreviewPages& pages, int pageCount, int rows);

// The record texts (name and attributes) of page `index`, top level only.
std::vector<std::string> Records(TfrxPreviewPages& pages, int index);

}  // namespace zarvel::test
