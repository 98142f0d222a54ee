// Report objects in scripts (every stored property through the property tables, text lists, data
// sets, report variables) and what the runtime asks of the report context (fields, variables,
// aggregates, the engine object), with a context that answers from fixed rows.

#include "runtime_test_util.h"

#include "kit/script/runtime/report_context.h"

#include "fr3/classes/bands.h"
#include "fr3/classes/data_sets.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "fr3/classes/report_data.h"
#include "fr3/classes/views.h"
#include "fr3/model/class_registry.h"

#include <map>

namespace zarvel::script::testing {
namespace {

// A report with Page1 > MasterData1 > Memo1 and a user data set Items.
struct SmallReport {
  // Add() takes each object as a unique_ptr, so the report tree owns them all and the pointers
  // below only borrow from it. They are good as long as this struct lives.
  TfrxReport report;
  TfrxReportPage* page;
  TfrxComponent* band;
  TfrxMemoView* memo;
  TfrxUserDataSet* items;

  SmallReport() {
    page = report.Add(std::make_unique<TfrxReportPage>());
    page->SetName(QStringLiteral("Page1"));
    // The registry creates by class name and returns a base pointer, which a unique_ptr will not
    // narrow by itself. Hence the release() and static_cast, with the new unique_ptr taking
    // ownership at once. The cast is unchecked and relies on TfrxMasterData being a component.
    auto created = TfrxClassRegistry::Instance().Find("TfrxMasterData")->Create();
    band =
        page->Add(std::unique_ptr<TfrxComponent>(static_cast<TfrxComponent*>(created.release())));
    band->SetName(QStringLiteral("MasterData1"));
    memo = band->Add(std::make_unique<TfrxMemoView>());
    memo->SetName(QStringLiteral("Memo1"));
    // Two lines parted by CR LF. The tests count on this: Lines.Count is 2 and Lines[1] is
    // "second".
    memo->SetText(QStringLiteral("first\r\nsecond"));
    items = page->Add(std::make_unique<TfrxUserDataSet>());
    items->SetName(QStringLiteral("Items"));
    items->SetUserName(QStringLiteral("Items"));
  }
};

// Answers fields of two data rows, a few variables, aggregates over the rows, and the engine.
class RowsContext : public ReportContext {
public:
  // The numbers are picked so that each row gives a different result: Price * Count is 10 in the
  // first row and 3 in the second, and the Counts add up to 6. Note is null in the first row only,
  // which the ConvertNulls checks need.
  std::vector<std::map<QString, Value>> rows{
      {{"Price", Value(2.5)}, {"Count", Value(std::int64_t{4})}, {"Note", Value::Null()}},
      {{"Price", Value(1.5)},
       {"Count", Value(std::int64_t{2})},
       {"Note", Value(QStringLiteral("x"))}}};
  // A field's position here is the number FindField hands out and FieldValue takes back. The
  // spelling must equal the map keys above, since operator[] on a map would quietly add an empty
  // value for a key it lacks.
  std::vector<QString> fieldNames{"Price", "Count", "Note"};
  // The one cursor shared by field reads, navigation and Aggregate; tests also set it directly. A
  // value of rows.size() means the end was passed, and FieldValue must not be called then because
  // the vector access is unchecked.
  int row = 0;
  std::map<QString, Value> variables{{"Title", Value(QStringLiteral("Sales"))},
                                     {"Page#", Value(std::int64_t{3})}};
  std::vector<QString> log;
  double curY = 10;

  // Data set and field names match in any letter case. An empty optional stands for both another
  // data set and an unknown field, and the test expects a script error from it.
  std::optional<int> FindField(QStringView dataSet, QStringView field) override {
    if (dataSet.compare(u"Items", Qt::CaseInsensitive) != 0) return std::nullopt;
    for (std::size_t i = 0; i < fieldNames.size(); ++i)
      if (field.compare(fieldNames[i], Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return std::nullopt;
  }
  Value FieldValue(int field) override {
    return rows[static_cast<std::size_t>(row)][fieldNames[static_cast<std::size_t>(field)]];
  }
  void DataSetFirst(QStringView) override { row = 0; }
  void DataSetNext(QStringView) override { ++row; }
  bool DataSetEof(QStringView) override { return row >= static_cast<int>(rows.size()); }
  int DataSetRecNo(QStringView) override { return row; }
  // An empty optional means there is no such variable, which is different from a variable holding
  // null. Unlike field names, variable names must match in case here.
  std::optional<Value> Variable(QStringView name) override {
    const auto it = variables.find(name.toString());
    if (it == variables.end()) return std::nullopt;
    return it->second;
  }
  void SetVariable(QStringView name, const Value& value) override {
    variables[name.toString()] = value;
  }
  // Walks the member row rather than a local counter, because evaluating the argument reads its
  // fields through this same context at the current row. SUM(<Items."Price"> * 2, ...) thus adds 5
  // and 3 to give 8. The cursor ends at the first row, wherever it stood before.
  Value Aggregate(const AggregateSite& site) override {
    log.push_back(
        QStringLiteral("%1(%2,%3)").arg(site.Function(), site.BandName()).arg(site.Flags()));
    double total = 0;
    for (row = 0; row < static_cast<int>(rows.size()); ++row)
      total += site.EvaluateArgument().ToDouble();
    row = 0;
    return Value(total);
  }
  double CurY() override { return curY; }
  void SetCurY(double value) override { curY = value; }
  // Falls as curY grows: with curY at 15 it gives 485, which is below the 1000 the engine script
  // compares with, so that script does reach NewPage.
  double FreeSpace() override { return 500 - curY; }
  int PageNo() override { return 1; }
  int TotalPages() override { return 2; }
  void NewPage() override { log.push_back(QStringLiteral("NewPage")); }
  void ShowBand(TfrxComponent& band) override { log.push_back("ShowBand " + band.Name()); }
  void AddAnchor(const QString& text) override { log.push_back("Anchor " + text); }
};

// Stored properties are read and written by name with no code per class: enumerations, sets,
// colours, Booleans, floats and sub-objects, in every language.
TEST(ScriptReportObjectsTest, PropertiesThroughThePropertyTables) {
  // All four scripts make the same changes, so one set of checks serves them. Basic has no set
  // brackets here and builds Font.Style as a number, adding a power of two for each style.
  struct Case {
    ScriptLanguage language;
    const char* script;
  } cases[] = {
      {ScriptLanguage::Pascal,
       "begin\n  Memo1.Font.Color := clRed;\n  Memo1.Font.Style := [fsBold, fsItalic];\n"
       "  MasterData1.Visible := False;\n  Memo1.HAlign := haCenter;\n  Memo1.Left := "
       "Page1.PaperWidth / 10;\n"
       "  with Memo1.Lines do begin Add('third'); Delete(0); end;\nend."},
      {ScriptLanguage::Cpp,
       "{\n  Memo1.Font.Color = clRed;\n  Memo1.Font.Style = [fsBold, fsItalic];\n  "
       "MasterData1.Visible = false;\n"
       "  Memo1.HAlign = haCenter;\n  Memo1.Left = Page1.PaperWidth / 10;\n  "
       "Memo1.Lines.Add(\"third\");\n"
       "  Memo1.Lines.Delete(0);\n}"},
      {ScriptLanguage::Basic,
       "Memo1.Font.Color = clRed\nMemo1.Font.Style = 2 ^ fsBold + 2 ^ "
       "fsItalic\nMasterData1.Visible = False\n"
       "Memo1.HAlign = haCenter\nMemo1.Left = Page1.PaperWidth / "
       "10\nMemo1.Lines.Add(\"third\")\nMemo1.Lines.Delete(0)"},
      {ScriptLanguage::JScript,
       "Memo1.Font.Color = clRed;\nMemo1.Font.Style = [fsBold, fsItalic];\nMasterData1.Visible = "
       "false;\n"
       "Memo1.HAlign = haCenter;\nMemo1.Left = Page1.PaperWidth / "
       "10;\nMemo1.Lines.Add('third');\nMemo1.Lines.Delete(0);"},
  };
  for (const Case& c : cases) {
    // A fresh report for each language, so a property set by one script cannot make the next one
    // pass. It is declared before the runtime that is bound to it and so is destroyed after it.
    SmallReport r;
    Runtime runtime(c.language);
    runtime.BindReport(&r.report);
    try {
      runtime.Load(QString::fromUtf8(c.script));
      runtime.RunMain();
    } catch (const ScriptError& e) {
      ADD_FAILURE() << c.language << ": " << e.what();
      // The properties may be half set after an error, so checking them would only add noise to
      // the failure already recorded.
      continue;
    }
    EXPECT_EQ(r.memo->Font().Color(), clRed) << c.language;
    EXPECT_EQ(r.memo->Font().Style(), (TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic}))
        << c.language;
    EXPECT_FALSE(r.band->Visible()) << c.language;
    EXPECT_EQ(r.memo->HAlign(), TfrxHAlign::haCenter) << c.language;
    // Nothing sets PaperWidth, so the expected value rests on the page's default width: 210 / 10 =
    // 21.
    EXPECT_DOUBLE_EQ(r.memo->Left(), 21) << c.language;
    // Adding "third" gives three lines and Delete(0) then drops "first". The text must come back
    // joined with CR LF and with no line end after the last line.
    EXPECT_EQ(r.memo->Text(), QStringLiteral("second\r\nthird")) << c.language;
  }
}

// Reading back what the object model holds, and the errors for what it does not have.
TEST(ScriptReportObjectsTest, ReadsAndErrors) {
  SmallReport r;
  r.memo->Font().SetStyle(TFontStyles{TFontStyle::fsBold});
  Runtime runtime(ScriptLanguage::Pascal);
  runtime.BindReport(&r.report);
  EXPECT_EQ(EvalText(runtime, "Memo1.Lines.Count"), QStringLiteral("2"));
  EXPECT_EQ(EvalText(runtime, "Memo1.Lines[1]"), QStringLiteral("second"));
  EXPECT_EQ(
      EvalText(runtime, "(fsBold in Memo1.Font.Style) and not (fsItalic in Memo1.Font.Style)"),
      QStringLiteral("True"));
  // FindObject is given 'memo1' on purpose: object names are found whatever their letter case.
  EXPECT_EQ(EvalText(runtime, "Memo1.Parent.Name + ' ' + Report.FindObject('memo1').ClassName"),
            QStringLiteral("MasterData1 TfrxMemoView"));
  EXPECT_EQ(EvalText(runtime, "MasterData1.Visible"), QStringLiteral("True"));
  // Column 12 is the opening bracket, so an index error points at the indexing and not at the
  // start of the expression. In the next check column 6 is the dot before the unknown name.
  EXPECT_EQ(EvalText(runtime, "Memo1.Lines[5]"),
            QStringLiteral("error: 1:12: List index out of bounds (5)"));
  EXPECT_EQ(EvalText(runtime, "Memo1.NoSuchThing"),
            QStringLiteral("error: 1:6: Undeclared identifier: 'NoSuchThing'"));
  try {
    // A plain number is accepted where an enumeration is expected, but its range is still checked,
    // so nothing outside the declared values gets stored.
    runtime.Load(QStringLiteral("begin\n  Memo1.HAlign := 99;\nend."));
    runtime.RunMain();
    ADD_FAILURE() << "no error";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.Text(), QStringLiteral("Value 99 is out of range for property 'HAlign'"));
    EXPECT_EQ(e.Line(), 2);
  }
  // an event handler gets its sender as an object
  runtime.Load(
      QStringLiteral("procedure Memo1OnBeforePrint(Sender: TfrxComponent);\n"
                     "begin if Sender is TfrxMemoView then TfrxMemoView(Sender).Text := 'printed ' "
                     "+ Sender.Name; end;\n"
                     "begin end."));
  // The same runtime takes a new script and keeps its report binding. The handler is called
  // straight after Load, without RunMain, and PersistentOf must unwrap the very pointer that
  // ObjectValue wrapped.
  const Value sender[] = {runtime.ObjectValue(r.memo)};
  runtime.Call(u"Memo1OnBeforePrint", sender);
  EXPECT_EQ(r.memo->Text(), QStringLiteral("printed Memo1"));
  EXPECT_EQ(Runtime::PersistentOf(sender[0]), r.memo);
}

// Field reads, variables, aggregates and the engine object go through the report context; the
// memo expression multiplying two fields is compiled once and read on each row.
TEST(ScriptReportObjectsTest, ContextFieldsVariablesAggregatesEngine) {
  SmallReport r;
  RowsContext context;
  Runtime runtime(ScriptLanguage::Pascal);
  runtime.BindReport(&r.report);
  runtime.SetContext(&context);
  // The first row gives 2.5 * 4 + 1 = 11. After the cursor moves, the same compiled expression
  // must give 1.5 * 2 + 1 = 4, so field values may not be kept from one evaluation to the next.
  const auto total = runtime.Compile(u"<Items.\"Price\"> * <Items.\"Count\"> + 1");
  EXPECT_EQ(runtime.Evaluate(*total).ToText(), QStringLiteral("11"));
  context.row = 1;
  EXPECT_EQ(runtime.Evaluate(*total).ToText(), QStringLiteral("4"));
  // The checks below expect the first row: its Count of 4 read in two ways makes 8, and its Note
  // is the null one.
  context.row = 0;
  EXPECT_EQ(EvalText(runtime, "<Items.\"Missing\">"),
            QStringLiteral("error: 1:1: Unknown data set field: Items.\"Missing\""));
  EXPECT_EQ(EvalText(runtime, "Items.Value['Count'] + Get('Items.\"Count\"')"),
            QStringLiteral("8"));
  // ConvertNulls: a null field reads as an empty value (0 or "")
  EXPECT_EQ(EvalText(runtime, "<Items.\"Note\"> + 1"), QStringLiteral("1"));
  runtime.SetConvertNulls(false);
  EXPECT_EQ(runtime.Evaluate(u"<Items.\"Note\">").Type(), ValueType::Null);
  // Conversion is on by default, as the check before SetConvertNulls(false) shows, so this puts
  // the runtime back as it was.
  runtime.SetConvertNulls(true);
  // variables
  EXPECT_EQ(EvalText(runtime, "Page#"), QStringLiteral("3"));
  EXPECT_EQ(EvalText(runtime, "Report.Variables['Title'] + Title"), QStringLiteral("SalesSales"));
  EXPECT_EQ(EvalText(runtime, "NoVariable"),
            QStringLiteral("error: 1:1: Undeclared identifier: 'NoVariable'"));
  // Set reaches SetVariable, so the new text is looked up in the context itself and not read back
  // through the runtime.
  runtime.Evaluate(u"Set('Title', 'New')");
  EXPECT_EQ(context.variables["Title"].ToText(), QStringLiteral("New"));
  // aggregates: the engine gets the function, band and flags and evaluates the argument per row
  EXPECT_EQ(EvalText(runtime, "SUM(<Items.\"Price\"> * 2, MasterData1, 3)"), QStringLiteral("8"));
  EXPECT_EQ(context.log.back(), QStringLiteral("SUM(MasterData1,3)"));
  // With two plain numbers Max is an ordinary function. Had it gone to the context's Aggregate,
  // the argument 2 would have been added once per row, giving 4.
  EXPECT_EQ(EvalText(runtime, "Max(2, 5)"), QStringLiteral("5"));
  // data set navigation from a script
  runtime.Load(
      QStringLiteral("var n: Integer;\nbegin\n  Items.First;\n  while not Items.Eof do\n  begin\n"
                     "    n := n + <Items.\"Count\">;\n    Items.Next;\n  end;\nend."));
  runtime.RunMain();
  // The loop reads Count as 4 and then 2 before Eof turns true. The cursor is left past the last
  // row, so a later check that reads fields must first move it back.
  EXPECT_EQ(runtime.Global(u"n").ToInt64(), 6);
  // the engine object
  runtime.Load(
      QStringLiteral("begin\n  Engine.CurY := Engine.CurY + 5;\n  if Engine.FreeSpace < 1000 then "
                     "Engine.NewPage;\n"
                     "  Engine.ShowBand(MasterData1);\n  Engine.AddAnchor('here');\nend."));
  runtime.RunMain();
  EXPECT_DOUBLE_EQ(context.curY, 15);
  const std::vector<QString> expected{"NewPage", "ShowBand MasterData1", "Anchor here"};
  // Only the last three entries are compared, as the log still holds the SUM call from above.
  // Their order must follow the script's statements.
  EXPECT_EQ(std::vector<QString>(context.log.end() - 3, context.log.end()), expected);
}

}  // namespace
}  // namespace zarvel::script::testing
