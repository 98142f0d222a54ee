// User data sets of a template whose records come from the report's script: OnFirst, OnNext,
// OnCheckEOF and OnGetValue name procedures of the script, checked through the prepared pages.

#include "engine_test_util.h"
#include "loaded_template.h"

#include "fp3/preview_pages.h"
#include "fr3/classes/data_sets.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "fr3/classes/views.h"
#include "fr3/io/report_file.h"
#include "kit/engine/report_engine.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace zarvel::test {
namespace {

// The script's lines joined as a template stores them in an attribute.
QString ScriptAttribute(const QStringList& lines) {
  return QStringLiteral("ScriptText.Text=\"%1\"")
      .arg(lines.join(QStringLiteral("\r\n"))
               .toHtmlEscaped()
               .replace(u'\r', "&#13;")
               .replace(u'\n', "&#10;"));
}

// Handlers over a counter of the script: records 1, 2, ... up to Limit, the field Square the
// counter's square and Label "row N".
QStringList CounterScript(const QString& checkEofBody, const QString& mainBody) {
  return {QStringLiteral("var I, Limit: Integer;"),
          QStringLiteral("procedure NumbersFirst(Sender: TfrxComponent);"),
          QStringLiteral("begin I := 1; end;"),
          QStringLiteral("procedure NumbersNext(Sender: TfrxComponent);"),
          QStringLiteral("begin I := I + 1; end;"),
          QStringLiteral("procedure NumbersCheckEOF(Sender: TfrxComponent; var Eof: Boolean);"),
          QStringLiteral("begin %1 end;").arg(checkEofBody),
          QStringLiteral("procedure NumbersGetValue(const VarName: String; var Value: Variant);"),
          QStringLiteral("begin"),
          QStringLiteral("  if VarName = 'Square' then Value := I * I"),
          QStringLiteral("  else Value := 'row ' + IntToStr(I);"),
          QStringLiteral("end;"),
          QStringLiteral("begin %1 end.").arg(mainBody)};
}

QString NumbersDataSet(const QString& attributes) {
  return QStringLiteral(
             "<TfrxUserDataSet Name=\"NumbersSet\" UserName=\"Numbers\" "
             "Fields.Text=\"Square&#13;&#10;Label\" %1/>")
      .arg(attributes);
}

const QString kAllHandlers = QStringLiteral(
    "OnFirst=\"NumbersFirst\" OnNext=\"NumbersNext\" OnCheckEOF=\"NumbersCheckEOF\" "
    "OnGetValue=\"NumbersGetValue\"");

// A template over the Numbers data set, loaded.
struct Loaded : LoadedTemplate {
  Loaded(const QStringList& script, const QString& dataSetAttributes)
      : LoadedTemplate(
            Template(Band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 40, 20,
                          QStringLiteral("DataSetName=\"Numbers\" RowCount=\"0\""),
                          Memo(QStringLiteral("N"),
                               QStringLiteral("[Numbers.\"Square\"] [Numbers.\"Label\"]"))),
                     ScriptAttribute(script), {}, NumbersDataSet(dataSetAttributes))) {}
  TfrxUserDataSet& Numbers() {
    return *static_cast<TfrxUserDataSet*>(Report.FindObject(QStringLiteral("NumbersSet")));
  }
  // The texts of the data band's records, in order.
  QStringList Texts() {
    QStringList texts;
    for (int i = 0; i < Pages.Count(); ++i)
      for (TfrxComponent* band : Pages.GetPage(i)->Objects())
        for (TfrxComponent* object : band->Objects())
          if (object->Name() == u"N") texts << static_cast<TfrxMemoView*>(object)->Text();
    return texts;
  }
};

TEST(EngineDataSetScript, HandlersProduceTheRecordsAndValues) {
  struct Case {
    const char* name;
    QString checkEof;  // body of NumbersCheckEOF
    QString main;      // main block
    QString attributes;
    QStringList texts;
    QString error;  // what the one error expected says, empty for none
  };
  const QString limited = QStringLiteral("Eof := I > Limit;");
  const Case cases[] = {
      {"three records",
       limited,
       QStringLiteral("Limit := 3;"),
       kAllHandlers,
       {"1 row 1", "4 row 2", "9 row 3"},
       {}},
      {"ends before the first record",
       limited,
       QStringLiteral("Limit := 0;"),
       kAllHandlers,
       {},
       {}},
      // The record count of RangeEnd reCount decides; OnCheckEOF is not asked.
      {"count wins over OnCheckEOF",
       QStringLiteral("Eof := False;"),
       {},
       kAllHandlers + QStringLiteral(" RangeEnd=\"reCount\" RangeEndCount=\"2\""),
       {"1 row 1", "4 row 2"},
       {}},
      // Without OnNext the counter stays: the cursor still moves, values repeat.
      {"no OnNext",
       QStringLiteral("Eof := Sender.RecNo >= 2;"),
       {},
       QStringLiteral("OnFirst=\"NumbersFirst\" OnCheckEOF=\"NumbersCheckEOF\" "
                      "OnGetValue=\"NumbersGetValue\""),
       {"1 row 1", "1 row 1"},
       {}},
      // Without OnGetValue fields are empty.
      {"no OnGetValue",
       limited,
       QStringLiteral("Limit := 2;"),
       QStringLiteral("OnFirst=\"NumbersFirst\" OnNext=\"NumbersNext\" "
                      "OnCheckEOF=\"NumbersCheckEOF\""),
       {" ", " "},
       {}},
      // A handler the script does not have: an error naming the data set, and no records.
      {"unknown OnCheckEOF",
       limited,
       QStringLiteral("Limit := 3;"),
       QStringLiteral("OnFirst=\"NumbersFirst\" OnCheckEOF=\"Missing\""),
       {},
       QStringLiteral("Undeclared identifier: 'Missing'")},
      // A failing OnGetValue leaves the value empty and reports once.
      {"failing OnGetValue",
       limited,
       QStringLiteral("Limit := 2;"),
       QStringLiteral("OnFirst=\"NumbersFirst\" OnNext=\"NumbersNext\" "
                      "OnCheckEOF=\"NumbersCheckEOF\" OnGetValue=\"NumbersFirst\""),
       {" ", " "},
       QStringLiteral("NumbersSet: ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded loaded(CounterScript(c.checkEof, c.main), c.attributes);
    const PrepareResult result = PrepareReport(loaded.Report, loaded.Pages);
    EXPECT_TRUE(result.Prepared);
    EXPECT_EQ(loaded.Texts(), c.texts);
    if (c.error.isEmpty()) {
      EXPECT_TRUE(result.Errors.isEmpty()) << result.Errors.join(u'\n').toStdString();
    } else {
      ASSERT_EQ(result.Errors.size(), 1) << result.Errors.join(u'\n').toStdString();
      // The error names the data set and says what went wrong.
      EXPECT_TRUE(result.Errors[0].startsWith(QStringLiteral("NumbersSet: ")) &&
                  result.Errors[0].contains(c.error))
          << result.Errors[0].toStdString();
    }
    // The run leaves no callbacks of its own on the template's data set.
    EXPECT_FALSE(loaded.Numbers().OnCheckEOF);
    EXPECT_FALSE(loaded.Numbers().OnGetValue);
  }
}

// Callbacks the host set answer instead of the script's handlers, and stay after the run.
TEST(EngineDataSetScript, HostCallbacksKeepPriority) {
  Loaded loaded(CounterScript(QStringLiteral("Eof := I > 5;"), {}), kAllHandlers);
  TfrxUserDataSet& numbers = loaded.Numbers();
  numbers.OnCheckEOF = [](const TfrxUserDataSet& set) { return set.RecNo() >= 2; };
  numbers.OnGetValue = [](const QString& field, QVariant& value) { value = field; };
  const PrepareResult result = PrepareReport(loaded.Report, loaded.Pages);
  ASSERT_TRUE(result.Prepared) << result.Errors.join(u'\n').toStdString();
  EXPECT_EQ(loaded.Texts(), (QStringList{"Square Label", "Square Label"}));
  EXPECT_TRUE(numbers.OnCheckEOF);
  EXPECT_TRUE(numbers.OnGetValue);
}

// The handler names are kept by the template: loaded, saved and loaded again.
TEST(EngineDataSetScript, HandlerNamesSurviveSaving) {
  Loaded loaded(CounterScript(QStringLiteral("Eof := True;"), {}), kAllHandlers);
  QBuffer saved;
  saved.open(QIODevice::WriteOnly);
  loaded.File.SaveToStream(saved);
  const QString text = QString::fromUtf8(saved.data());
  for (const char* attribute : {"OnFirst=\"NumbersFirst\"", "OnNext=\"NumbersNext\"",
                                "OnCheckEOF=\"NumbersCheckEOF\"", "OnGetValue=\"NumbersGetValue\""})
    EXPECT_TRUE(text.contains(QLatin1String(attribute))) << attribute;

  TfrxReport again;
  TfrxReportFile file(again);
  saved.close();
  saved.open(QIODevice::ReadOnly);
  file.LoadFromStream(saved);
  auto* numbers = static_cast<TfrxUserDataSet*>(again.FindObject(QStringLiteral("NumbersSet")));
  ASSERT_TRUE(numbers);
  EXPECT_EQ(numbers->OnFirstHandler(), QStringLiteral("NumbersFirst"));
  EXPECT_EQ(numbers->OnNextHandler(), QStringLiteral("NumbersNext"));
  EXPECT_EQ(numbers->OnCheckEOFHandler(), QStringLiteral("NumbersCheckEOF"));
  EXPECT_EQ(numbers->OnGetValueHandler(), QStringLiteral("NumbersGetValue"));
}

}  // namespace
}  // namespace zarvel::test
