#pragma once

#include "fp3/engine.h"
#include "fr3/classes/data_sets.h"
#include "fr3/classes/frx_enums.h"
#include "kit/engine/band_tree.h"
#include "kit/engine/engine_data_set.h"
#include "kit/engine/report_engine.h"
#include "kit/script/runtime/report_context.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QVariant>

#include <atomic>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <thread>
#include <unordered_map>
#include <vector>

namespace zarvel::script {
class CompiledExpression;
class Runtime;
}  // namespace zarvel::script

namespace zarvel {

class TfrxCustomMemoView;
class TfrxDataSet;
class TfrxFont;
class TfrxPreviewPages;
class TfrxReport;
class TfrxSubreport;
class TfrxView;
class TfrxXMLItem;

// The run of one PrepareReport: walks the report pages and their bands, reads the data sets and
// hands finished bands to the prepared pages store.
//
// Template objects are filled in place (texts, positions, sizes, highlight) and handed to the
// store, which writes what differs from their source objects; every change is undone right after,
// so the template is as before when the run ends.
//
// Expressions in their plain forms (fields, variables, literals, aggregate calls) are answered
// directly; everything else, the report's script and its event handlers run in the script
// runtime, which asks the engine back through the report context it implements.
class ReportEngine final : public TfrxCustomEngine, public script::ReportContext {
  struct ExpressionPlan;

public:
  ReportEngine(TfrxReport& report, TfrxPreviewPages& pages, const PrepareOptions& options);
  ~ReportEngine() override;

  PrepareResult Run();

  // TfrxCustomEngine
  bool Running() const override { return FRunning; }
  bool DoublePass() const override { return FDoublePass; }
  bool FinalPass() const override { return FFinalPass; }
  double CurY() const override { return FCurY; }
  int TotalPages() const override { return FTotalPages; }
  void Progress(int value) override;

  // What expressions read.
  QVariant SystemVariable(const QString& name, bool& found) const;
  // The value of field `field` of the data set named `dataSetName`; an error when either is
  // unknown.
  QVariant FieldValue(const QString& dataSetName, const QString& field);
  // Evaluates an expression of the report's script language for object `where`; errors go to the
  // error list and give an empty value.
  QVariant Calc(const QString& expression, const TfrxComponent* where);
  QVariant Calc(ExpressionPlan& plan, const TfrxComponent* where);
  void AddError(const TfrxComponent* where, const QString& message, const QString& expression = {});

  // script::ReportContext
  std::optional<int> FindField(QStringView dataSet, QStringView field) override;
  script::Value FieldValue(int field) override;
  void DataSetFirst(QStringView dataSet) override;
  void DataSetNext(QStringView dataSet) override;
  bool DataSetEof(QStringView dataSet) override;
  int DataSetRecNo(QStringView dataSet) override;
  std::optional<script::Value> Variable(QStringView name) override;
  void SetVariable(QStringView name, const script::Value& value) override;
  script::Value Aggregate(const script::AggregateSite& site) override;
  double CurY() override { return FCurY; }
  void SetCurY(double value) override { FCurY = value; }
  double FreeSpace() override { return PageBottom() - FCurY; }
  int PageNo() override;
  int TotalPages() override { return FTotalPages; }
  void NewPage() override;
  void ShowBand(TfrxComponent& band) override;
  void AddAnchor(const QString& text) override;

private:
  // The records a data band prints: those of its data set that pass the data set's filter, or
  // RowCount rows without a data set. An equality filter on one field of the data set is answered
  // from an index of that field, so a detail band does not read its whole data set for every
  // master record.
  struct Cursor {
    TfrxDataSet* DataSet = nullptr;
    TfrxEngineDataSet* Seekable = nullptr;  // DataSet, when it can be moved to any record
    const TfrxComponent* Band = nullptr;
    QString Filter;
    int RowCount = 0;
    int Row = 0;
    // Indexed records (when the filter is an indexed equality): record numbers and the position.
    const std::vector<int>* Records = nullptr;
    std::size_t Index = 0;
    int Previous = -1;  // the last record shown, for group footers

    bool Eof() const {
      if (Records) return Index >= Records->size();
      return DataSet ? DataSet->Eof() : Row >= RowCount;
    }
    int RecNo() const { return DataSet ? DataSet->RecNo() : Row; }
    // Goes back to (or forward to) a record seen before.
    void GoTo(int record) {
      if (!DataSet) {
        Row = record;
      } else if (Seekable) {
        Seekable->GoToRecord(record);
      } else {
        while (DataSet->RecNo() > record) DataSet->Prior();
        while (DataSet->RecNo() < record) DataSet->Next();
      }
    }
  };
  // One aggregate call of a text object: what it sums, over which band's records, and its values.
  struct AggregateState {
    const TfrxComponent* Where = nullptr;  // the text object that shows it
    QString Call;                          // the call as written, trimmed
    QString Function;
    QString Argument;
    const script::AggregateSite* Site = nullptr;  // a call inside a larger expression
    const BandInfo* DataBand = nullptr;           // whose records it takes
    const BandInfo* Container = nullptr;          // whose showing ends its range
    bool CountInvisible = false;
    bool RunningTotal = false;

    double Sum = 0;
    qint64 Count = 0;
    bool AllIntegers = true;
    double Min = std::numeric_limits<double>::max();
    double Max = std::numeric_limits<double>::lowest();

    void Reset() {
      Sum = 0;
      Count = 0;
      AllIntegers = true;
      Min = std::numeric_limits<double>::max();
      Max = std::numeric_limits<double>::lowest();
    }
    QVariant Value() const {
      const auto number = [this](double value) {
        return AllIntegers ? QVariant(static_cast<qlonglong>(value)) : QVariant(value);
      };
      if (Function == u"COUNT") return QVariant(static_cast<qlonglong>(Count));
      if (Function == u"SUM") return number(Sum);
      if (Function == u"AVG")
        return Count ? QVariant(Sum / static_cast<double>(Count)) : QVariant(0.0);
      if (Count == 0) return number(0);
      return number(Function == u"MIN" ? Min : Max);
    }
  };

  // A field of a data set as expressions read it.
  struct FieldRef {
    TfrxDataSet* DataSet = nullptr;
    QString Name;
    // The data set's column for the field, when it reads by column (else -1).
    const TfrxEngineDataSet* Columns = nullptr;
    int Column = -1;
  };
  // The form of one expression text, found once: fields are resolved on first use, literals
  // parsed, names and aggregate calls told apart from what goes to the script runtime.
  struct ExpressionPlan {
    enum class Form { Empty, Field, Literal, Aggregate, Name, Script };
    Form Kind = Form::Script;
    QString Text;  // the expression, trimmed
    QString DataSet, Field;
    bool Resolved = false;
    FieldRef Ref;      // Field, once resolved
    QVariant Literal;  // Literal
    QString Name;      // Name: a system or report variable, else a script name
  };
  // A text object's text split at its expressions: the text before each and its plan.
  struct TextPiece {
    QString Literal;
    bool HasExpression = false;  // false for the text after the last expression
    QString Expression;
    ExpressionPlan* Plan = nullptr;  // null when the plans were too many
  };

  // What a band's object looked like before the engine filled it.
  struct SavedView {
    TfrxView* View = nullptr;
    double Left = 0, Top = 0, Width = 0, Height = 0;
    bool Visible = true;
    bool HasText = false;
    QString Text;
    TColor Color = 0;
    std::unique_ptr<TfrxFont> Font;  // only when the highlight changed it
    bool ParentFont = true;
  };
  // The options of a view the engine reads for every record, read once.
  struct ViewInfo {
    int StretchMode = 0;  // TfrxStretchMode
    int ShiftMode = 1;    // TfrxShiftMode
    bool AutoWidth = false;
    bool HideZeros = false;
    bool SuppressRepeated = false;
    bool HasExpressions = false;  // the text holds an opening delimiter
    bool Formatted = false;       // a display format other than plain text
    QString OnBeforePrint, OnAfterData, OnAfterPrint;
    QString Open, Close;  // expression delimiters
    // The last text expanded, split at its expressions (shared: an expression may fill the
    // same object again before the outer fill ends).
    QString PiecesText;
    std::shared_ptr<const std::vector<TextPiece>> Pieces;
  };
  ViewInfo& InfoOf(TfrxView& view);
  struct KeepMark {
    int Position = 0;  // records of the page before the kept ones
    double Y = 0;
    int Page = 0;
    int Column = 0;
    // The outline's current item and its last child, and the last anchor, before the kept ones.
    TfrxXMLItem* OutlineParent = nullptr;
    TfrxXMLItem* OutlineLast = nullptr;
    int Anchor = -1;
  };

  // Steps and stopping.
  bool Step();
  bool Stopped() const { return FStopped; }

  // Passes and pages.
  void RunPass();
  void RunPage(PageBands& page);
  void StartPage();
  void EndPage(bool lastPage);
  void BreakPage();
  void NewColumnOrPage();
  double PageBottom() const;
  double ColumnLeft() const;

  // Bands.
  // Shows a band (and its child, unless `withChild` is false) at the current position; breaks the
  // page first when it does not fit, or splits it over pages when it may (AllowSplit).
  // Returns whether it opened an outline item for the band (the caller closes it).
  bool ShowBand(BandInfo* band, bool withChild = true);
  // Shows a filled band of `height` that does not fit in parts, each part filling what is left of
  // a page or column; returns whether it opened an outline item.
  bool ShowSplit(BandInfo& band, std::vector<SavedView>& saved, double height);
  // Runs the sub-reports of a band just shown at `bandTop`.
  void RunSubReports(BandInfo& band, double bandTop);
  PageBands* SubReportPage(const TfrxSubreport& subReport);
  // Shows a band with its child bands at the current position without breaking the page.
  void ShowFixed(BandInfo* band);
  // Shows one band at a given place (no child, no page break); returns its height, 0 when it was
  // not shown.
  double ShowBandAt(BandInfo* band, double top, double left);
  // Fills the band's objects and returns the band's height.
  double PrepareBand(BandInfo& band, std::vector<SavedView>& saved);
  void RestoreBand(BandInfo& band, std::vector<SavedView>& saved);
  void FillMemo(TfrxCustomMemoView& memo);
  QString ExpandText(TfrxCustomMemoView& memo, const QString& text);
  QString ValueText(TfrxCustomMemoView& memo, const QVariant& value);
  void ApplyHighlight(TfrxCustomMemoView& memo, SavedView& saved);
  void ReprintHeaders();
  bool AddOutline(BandInfo& band, double top);

  // Data.
  struct GroupState {
    bool Open = false;
    QVariant Value;
    int Records = 0;
    bool Keep = false;
    bool Outline = false;
    bool Collapsed = false;  // a drill-down group not expanded: its records are not printed
    bool Hidden = false;     // inside a collapsed group: nothing of it is printed
  };
  // The drill name of the header of group `group` for the current record, and whether that
  // group is expanded.
  QString DrillName(const DataNode& node, std::size_t group, const std::vector<QVariant>& values);
  bool DrillExpanded(const BandInfo& header, const QString& drillName) const;
  void RunDataNode(DataNode& node);
  void ShowGroupFooters(DataNode& node, std::vector<GroupState>& groups, std::size_t from);
  bool DetailHasRecords(DataNode& node);
  bool OpenCursor(DataNode& node, Cursor& cursor);
  void NextRecord(Cursor& cursor);
  // The records an equality filter of the cursor's data set selects ("<Lines."Order"> =
  // <Orders."Id">"), from an index of the field made on first use; null for other filters.
  // The index of the field of `dataSet` that an equality filter of it compares ("<Lines."Order">
  // = <Orders."Id">"), made on first use, and the other side's expression (`key`); null for
  // other filters.
  const QHash<QString, std::vector<int>>* FilterIndex(TfrxDataSet& dataSet, const QString& filter,
                                                      QString& key);
  // What a data band reads, found once per band: its data set, the data set's filter and, for
  // an indexed filter, the index and the expression giving the key.
  struct BandSource {
    TfrxDataSet* DataSet = nullptr;
    TfrxEngineDataSet* Seekable = nullptr;
    QString Filter;
    const QHash<QString, std::vector<int>>* Index = nullptr;
    QString Key;
  };
  BandSource& SourceOf(BandInfo& band);
  std::unordered_map<const BandInfo*, BandSource> FBandSources;
  TfrxDataSet* FindDataSet(const QString& userName);
  TfrxDataSet* BandDataSet(const BandInfo& band);
  QString DataSetFilter(const QString& userName);
  void SkipFiltered(Cursor& cursor);
  // Moves a data set's cursor to its first or next record, then runs the script handler the
  // template names for that event.
  void MoveFirst(TfrxDataSet& dataSet);
  void MoveNext(TfrxDataSet& dataSet);

  // Script handlers of the report's user data sets. OnCheckEOF and OnGetValue answer through the
  // data set's callbacks, set for the run where the host set none and taken away after it.
  void BindDataSetHandlers();
  void UnbindDataSetHandlers();
  // Calls a data set's handler with `args` (var parameters come back in them); false when it
  // failed (the error is in the list) or the run stopped.
  bool CallDataSetHandler(const TfrxDataSet& dataSet, const QString& handler,
                          std::span<script::Value> args);

  // The script runtime: made for the run, the script loaded and its main block run.
  void StartScript();
  // Evaluates an expression in the runtime (compiled once per text).
  QVariant ScriptCalc(const QString& expression, const TfrxComponent* where);
  // Calls the object's event handler named by its property `event` ("OnBeforePrint"), if any.
  void CallEvent(TfrxComponent& object, const QString& handler);
  void StartWatch();
  void StopWatch();

  // Aggregates.
  void CollectAggregates(PageBands& page);
  // An expression with aggregate calls inside: evaluated once in the runtime so that every call
  // site it reaches registers itself.
  void CollectScriptAggregates(const TfrxComponent& where, const BandInfo& container,
                               const QString& expression);
  const BandInfo* AggregateBand(const PageBands& page, const BandInfo& container,
                                const QString& bandName) const;
  void AccumulateAggregates(const BandInfo& dataBand);
  void ResetAggregates(const BandInfo& container);
  bool AggregateValue(const TfrxComponent* where, const QString& call, QVariant& value);

  // Keeping bands together across a page break.
  void PushKeep();
  void PopKeep();
  // Moves what was shown since the innermost keep mark to a new page; false when there is
  // nothing to move (the mark is at the top of its page).
  bool MoveKeptToNewPage();
  // Outline items and anchors made since `mark` follow the kept bands, moved by `delta` pixels
  // and, when they went to the next page, to that page.
  void ShiftKeptOutline(const KeepMark& mark, double delta, bool nextPage);
  void ShiftKeptAnchors(const KeepMark& mark, double delta, bool nextPage);
  // Whether a report page has data bands with data sets and none of them has a record.
  bool PageDataEmpty(PageBands& page);

  TfrxReport& FReport;
  TfrxPreviewPages& FPages;
  const PrepareOptions& FOptions;
  PrepareResult FResult;

  bool FRunning = false;
  bool FDoublePass = false;
  bool FFinalPass = true;
  bool FStopped = false;
  std::int64_t FSteps = 0;
  QElapsedTimer FClock;

  std::vector<std::unique_ptr<PageBands>> FPageBands;
  PageBands* FPage = nullptr;
  double FPageWidth = 0;   // printable width, pixels
  double FPageHeight = 0;  // printable height, pixels
  double FCurY = 0;
  int FColumn = 0;
  int FPageColumns = 1;
  std::vector<double> FColumnPositions;
  double FColumnTop = 0;  // where columns start below the page header
  int FTotalPages = 0;
  int FPageCount = 0;  // pages opened in this pass
  bool FPageOpen = false;
  bool FFirstPageOfPage = true;
  int FLine = 0;
  int FRecordsInGroup = 0;
  bool FInPageFooter = false;

  // Headers reprinted on every new page while their data runs (ReprintOnNewPage), with the left
  // offset of the sub-report they belong to.
  struct Reprinted {
    BandInfo* Band = nullptr;
    double Offset = 0;
  };
  std::vector<Reprinted> FReprinted;
  // Sub-reports: the left edge of the running one on the page, how many running ones print on
  // their parent band (no page breaks inside), and the report pages being run, outermost first.
  double FLeftOffset = 0;
  int FOnParent = 0;
  std::vector<PageBands*> FRunningPages;
  // Drill-down: the master records around the data band being run, as part of drill names.
  QString FDrillScope;
  // Records of data sets printed in the run, and whether any data band has a data set.
  std::int64_t FDataRecords = 0;
  bool FHasDataBands = false;
  std::vector<KeepMark> FKeeps;
  double FKeptShift = 0;

  // Data sets by lower-case user name; fields by "dataset\x1Ffield".
  QHash<QString, TfrxDataSet*> FDataSets;
  QHash<QString, FieldRef> FFields;
  // The field `field` of the data set named `dataSetName`, resolved once (an error when either is
  // unknown; the result then has no data set), and its value in the current record.
  const FieldRef& ResolveField(const QString& dataSetName, const QString& field);
  FieldRef MakeFieldRef(TfrxDataSet* dataSet, const QString& name) const;
  static QVariant ReadField(const FieldRef& ref);
  // The plan of an expression text, made on first use; null once the run holds kMaxPlans (texts
  // that scripts make up per record), the text then being parsed at each use.
  ExpressionPlan* PlanOf(const QString& expression);
  static ExpressionPlan MakePlan(const QString& expression);
  static constexpr std::size_t kMaxPlans = 4096;
  QHash<QString, ExpressionPlan*> FPlanIndex;
  std::vector<std::unique_ptr<ExpressionPlan>> FPlans;
  QHash<QString, QString> FFilters;
  // Indexes of data set fields: record numbers by value text.
  std::map<std::pair<const TfrxDataSet*, QString>, QHash<QString, std::vector<int>>> FIndexes;
  const std::vector<int> FNoRecords;
  std::map<const TfrxCustomMemoView*, QString> FLastTexts;  // SuppressRepeated
  std::vector<std::unique_ptr<AggregateState>> FAggregates;
  int FCalcDepth = 0;
  std::unique_ptr<script::Runtime> FScript;
  QHash<QString, std::shared_ptr<const script::CompiledExpression>> FCompiled;
  std::vector<FieldRef> FScriptFields;
  QHash<QString, QVariant> FVariableValues;  // values scripts stored in report variables
  // While aggregates are collected: the object and band whose expression is being tried.
  const TfrxComponent* FCollectingWhere = nullptr;
  const BandInfo* FCollectingBand = nullptr;
  QString FCollectingCall;
  std::atomic<bool> FCancel{false};
  std::atomic<bool> FWatchEnd{false};
  std::thread FWatch;
  std::unordered_map<const TfrxView*, ViewInfo> FViewInfo;
  struct DataSetHandlers {
    QString First, Next;                        // procedures run after the cursor moved
    bool BoundEof = false, BoundValue = false;  // callbacks the run set on the data set
  };
  std::unordered_map<TfrxDataSet*, DataSetHandlers> FDataSetHandlers;
  // Runs the procedure of `handler` (First or Next) the template names for `dataSet`, if any.
  void CallMoveHandler(TfrxDataSet& dataSet, QString DataSetHandlers::*handler);
};

}  // namespace zarvel
