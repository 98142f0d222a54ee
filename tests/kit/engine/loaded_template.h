#pragma once

// For the in-process engine tests (they link the template and prepared-pages libraries, which
// the command-line tests of this folder do not).

#include "fp3/preview_pages.h"
#include "fr3/classes/report.h"
#include "fr3/io/report_file.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>

namespace zarvel::test {

// A report loaded in process from template bytes, in silent mode, with an empty store for the
// engine to fill; the load must leave no errors.
struct LoadedTemplate {
  explicit LoadedTemplate(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Report.EngineOptions().SetSilentMode(true);
    File.LoadFromStream(buffer);
    EXPECT_TRUE(File.Errors().isEmpty()) << File.Errors().join(u'\n').toStdString();
  }
  TfrxReport Report;
  TfrxReportFile File{Report};
  TfrxPreviewPages Pages{Report};
};

}  // namespace zarvel::test
