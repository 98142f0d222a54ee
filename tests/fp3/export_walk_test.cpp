#include "fp3_test_util.h"

#include "base/exception.h"
#include "fp3/export_walk.h"
#include "fr3/classes/bands.h"

#include <gtest/gtest.h>

#include <functional>

namespace zarvel {
namespace {

// Writes down every call the walk makes, as "name top" for objects.
class RecordingFilter : public TfrxCustomExportFilter {
public:
  explicit RecordingFilter(QString className = QStringLiteral("TfrxRecordingExport"))
      : FClass(std::move(className)) {
    SetShowDialog(false);
    AddOption(QStringLiteral("ExportPageBreaks"), QStringLiteral("a sheet break per page"),
              PageBreaks);
  }
  QString ClassName() const override { return FClass; }
  QString DefaultExt() const override { return QStringLiteral(".rec"); }
  QString Description() const override { return QStringLiteral("recording"); }
  bool ShowModal() override {
    Calls.push_back("ShowModal");
    return DialogResult;
  }
  bool Start() override {
    Calls.push_back("Start " + FileName().toStdString());
    return StartResult;
  }
  void StartPage(TfrxReportPage& page, int index) override {
    Calls.push_back("StartPage " + std::to_string(index));
  }
  void ExportObject(TfrxComponent& obj) override {
    Calls.push_back(obj.Name().toStdString() + ' ' + QString::number(obj.Top()).toStdString());
    if (OnObject) OnObject(obj);
  }
  void FinishPage(TfrxReportPage& page, int index) override {
    Calls.push_back("FinishPage " + std::to_string(index));
    PageOrigins.push_back({page.Left(), page.Top()});
  }
  void Finish() override { Calls.push_back("Finish"); }

  // Only the calls that start with `prefix`.
  std::vector<std::string> Only(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& call : Calls)
      if (call.rfind(prefix, 0) == 0) out.push_back(call);
    return out;
  }

  QString FClass;
  bool DialogResult = true;
  bool StartResult = true;
  bool PageBreaks = true;
  std::function<void(TfrxComponent&)> OnObject;
  std::vector<std::string> Calls;
  std::vector<std::pair<double, double>> PageOrigins;
};

struct Walked {
  test::TemplateReport t;
  std::unique_ptr<TfrxPreviewPages> pages;
  explicit Walked(int pageCount, int rows = 2)
      : pages(std::make_unique<TfrxPreviewPages>(*t.Report)) {
    test::BuildPages(t, *pages, pageCount, rows);
  }
};

// The page list selects pages by 1-based number; StartPage gets the 0-based index.
TEST(ExportWalk, PageRanges) {
  const struct {
    const char* list;
    std::vector<std::string> starts;
  } cases[] = {
      {"", {"StartPage 0", "StartPage 1", "StartPage 2", "StartPage 3", "StartPage 4"}},
      {"2-3", {"StartPage 1", "StartPage 2"}},
      {"3-", {"StartPage 2", "StartPage 3", "StartPage 4"}},
      {" 1, 4 ,", {"StartPage 0", "StartPage 3"}},
      {"5,1,5", {"StartPage 0", "StartPage 4"}},
      {"4-2,9", {}},
  };
  Walked w(5, 1);
  for (const auto& c : cases) {
    RecordingFilter filter;
    filter.SetPageNumbers(QString::fromUtf8(c.list));
    TfrxExportWalk walk(*w.pages);
    EXPECT_TRUE(walk.Export(&filter)) << c.list;
    EXPECT_EQ(filter.Only("StartPage"), c.starts) << c.list;
    EXPECT_EQ(filter.Calls.back(), "Finish") << c.list;
  }
}

// A list that is not numbers fails before anything is called on the filter.
TEST(ExportWalk, BadPageListRaisesBeforeStart) {
  Walked w(3, 1);
  for (const char* list : {"a", "1-x", "2-3-4", "1;2"}) {
    RecordingFilter filter;
    filter.SetFileName(QStringLiteral("out.rec"));
    filter.SetPageNumbers(QString::fromUtf8(list));
    TfrxExportWalk walk(*w.pages);
    EXPECT_THROW(walk.Export(&filter), EConvertError) << list;
    EXPECT_TRUE(filter.Calls.empty()) << list;
    EXPECT_TRUE(filter.FileName().isEmpty());
  }
}

// One page: the background picture at the printable origin, then each band followed by its
// children; the page is moved to its margins after StartPage until FinishPage, and the cache is
// emptied afterwards.
TEST(ExportWalk, CallOrderOfOnePage) {
  Walked w(2, 2);
  RecordingFilter filter;
  filter.SetPageNumbers(QStringLiteral("2"));
  TfrxExportWalk walk(*w.pages);
  ASSERT_TRUE(walk.Export(&filter));
  const double margin = 10 * 3.77953;
  const std::vector<std::string> expected{
      "Start ",  // the report has no name: the proposed file name is empty
      "StartPage 1",      "_pagebackground " + QString::number(margin).toStdString(),
      "PageHeader1 0",    "Memo1 0",
      "MasterData1 60",   "Memo2 0",
      "Memo3 0",          "Picture1 0",
      "MasterData1 80",   "Memo2 0",
      "Memo3 0",          "Picture1 0",
      "PageFooter1 1000", "Memo4 0",
      "FinishPage 1",     "Finish"};
  EXPECT_EQ(filter.Calls, expected);
  EXPECT_EQ(filter.PageOrigins, (std::vector<std::pair<double, double>>{{margin, margin}}));
  EXPECT_TRUE(w.pages->CachedPages().empty());
  EXPECT_TRUE(filter.FileName().isEmpty());
}

// With a preview the pages stay cached and are put back at 0, 0; "current page" exports the page
// the preview shows.
TEST(ExportWalk, PreviewKeepsPagesAndGivesCurrentPage) {
  Walked w(3, 1);
  RecordingFilter filter;
  filter.SetCurPage(true);
  TfrxExportWalk walk(*w.pages);
  walk.PreviewCurrentPage = [] { return 3; };
  std::vector<bool> busy;
  walk.PreviewBusy = [&](bool b) { busy.push_back(b); };
  ASSERT_TRUE(walk.Export(&filter));
  EXPECT_EQ(filter.Only("StartPage"), std::vector<std::string>{"StartPage 2"});
  EXPECT_EQ(w.pages->CachedPages(), std::vector<int>{2});
  EXPECT_EQ(w.pages->GetPage(2)->Left(), 0);
  EXPECT_EQ(w.pages->GetPage(2)->Top(), 0);
  EXPECT_EQ(busy, (std::vector<bool>{true, false}));
}

// Continuous export: page 1 keeps its header, later pages lose it (and its child band) and move
// their bands up; footers go except on the last page, where it sits right under the last band.
TEST(ExportWalk, SuppressedHeadersAndFooters) {
  test::TemplateReport t;
  auto* child = test::AddNew<TfrxChild>(*t.Page, "TfrxChild", QStringLiteral("Child1"));
  child->SetBounds(0, 40, 718, 10);
  static_cast<TfrxBand*>(t.Header)->SetChild(child);
  TfrxPreviewPages pages(*t.Report);
  pages.Clear();
  pages.Initialize();
  pages.BeginPass();
  pages.AddSourcePage(t.Page);
  for (int p = 0; p < 3; ++p) {
    pages.AddPage(t.Page);
    pages.AddObject(t.Header);
    pages.AddObject(child);
    t.Data->SetTop(60);
    pages.AddObject(t.Data);
    pages.AddObject(t.Footer);
  }
  pages.Finish();

  RecordingFilter filter;
  filter.SetSuppressPageHeadersFooters(true);
  TfrxExportWalk walk(pages);
  ASSERT_TRUE(walk.Export(&filter));
  std::vector<std::string> tops;
  for (const std::string& call : filter.Calls)
    if (call.rfind("Page", 0) == 0 || call.rfind("Master", 0) == 0 || call.rfind("Child", 0) == 0 ||
        call.rfind("StartPage", 0) == 0)
      tops.push_back(call);
  const std::vector<std::string> expected{"StartPage 0",    "PageHeader1 0",  "Child1 40",
                                          "MasterData1 60", "StartPage 1",    "MasterData1 10",
                                          "StartPage 2",    "MasterData1 10", "PageFooter1 30"};
  EXPECT_EQ(tops, expected);

  // The page objects are back where they were (with a preview they stay cached).
  RecordingFilter again;
  TfrxExportWalk plain(pages);
  ASSERT_TRUE(plain.Export(&again));
  EXPECT_EQ(again.Only("PageFooter1"), (std::vector<std::string>(3, "PageFooter1 1000")));
}

// Data-only exports pass only what lies inside data bands.
TEST(ExportWalk, DataOnly) {
  Walked w(1, 1);
  RecordingFilter filter;
  filter.SetDataOnly(true);
  TfrxExportWalk walk(*w.pages);
  ASSERT_TRUE(walk.Export(&filter));
  EXPECT_EQ(filter.Calls, (std::vector<std::string>{"Start ", "StartPage 0", "Memo2 0", "Memo3 0",
                                                    "Picture1 0", "FinishPage 0", "Finish"}));
}

// A stop during page 2 ends the walk after that object; the page and the file are still finished
// and the export counts as done.
TEST(ExportWalk, StopMidWayFinishesAndSucceeds) {
  Walked w(4, 1);
  RecordingFilter filter;
  TfrxExportWalk walk(*w.pages);
  filter.OnObject = [&](TfrxComponent& obj) {
    if (obj.Name() == u"Memo2" && filter.Only("StartPage").size() == 2) walk.Terminate();
  };
  ASSERT_TRUE(walk.Export(&filter));
  EXPECT_EQ(filter.Only("StartPage"), (std::vector<std::string>{"StartPage 0", "StartPage 1"}));
  const std::vector<std::string> tail(filter.Calls.end() - 3, filter.Calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Memo2 0", "FinishPage 1", "Finish"}));
  EXPECT_TRUE(walk.Errors().isEmpty());
}

// An error ends the walk with false, Finish still runs, and the error reaches the handler the
// report's silent mode chooses.
TEST(ExportWalk, ErrorsBySilentMode) {
  for (const TfrxSilentMode mode :
       {TfrxSilentMode::simMessageBoxes, TfrxSilentMode::simSilent, TfrxSilentMode::simReThrow}) {
    Walked w(3, 1);
    w.t.Report->EngineOptions().NewSilentMode = mode;
    RecordingFilter filter;
    filter.OnObject = [](TfrxComponent& obj) {
      if (obj.Name() == u"Memo3") throw Exception(QStringLiteral("disk full"));
    };
    TfrxExportWalk walk(*w.pages);
    QStringList shown;
    walk.ShowError = [&](const QString& text) { shown.append(text); };
    const QString message = QStringLiteral("Были обнаружены следующие ошибки:\r\ndisk full");
    if (mode == TfrxSilentMode::simReThrow) {
      try {
        walk.Export(&filter);
        ADD_FAILURE() << "no exception";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), message);
      }
    } else {
      EXPECT_FALSE(walk.Export(&filter));
    }
    EXPECT_EQ(walk.Errors(), QStringList{QStringLiteral("disk full")});
    EXPECT_EQ(shown,
              mode == TfrxSilentMode::simMessageBoxes ? QStringList{message} : QStringList{});
    const std::vector<std::string> tail(filter.Calls.end() - 2, filter.Calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"FinishPage 0", "Finish"}));
  }
}

// A cancelled dialog writes nothing and forgets the file name; a refused Start still ends in
// Finish.
TEST(ExportWalk, DialogCancelledAndStartRefused) {
  Walked w(2, 1);
  w.t.Report->ReportOptions().Name = QStringLiteral("Sales: 2026/12");
  RecordingFilter cancelled;
  cancelled.SetShowDialog(true);
  cancelled.DialogResult = false;
  TfrxExportWalk walk(*w.pages);
  EXPECT_FALSE(walk.Export(&cancelled));
  EXPECT_EQ(cancelled.Calls, std::vector<std::string>{"ShowModal"});
  EXPECT_TRUE(cancelled.FileName().isEmpty());

  RecordingFilter refused;
  refused.StartResult = false;
  EXPECT_TRUE(walk.Export(&refused));
  EXPECT_EQ(refused.Calls, (std::vector<std::string>{"Start Sales 202612", "Finish"}));
  EXPECT_FALSE(walk.Export(nullptr));
}

// Spreadsheet filters lose their sheet break per page from 999 listed or existing pages on.
TEST(ExportWalk, SpreadsheetPageBreakLimit) {
  Walked w(3, 1);
  const struct {
    const char* className;
    const char* list;
    bool breaks;
  } cases[] = {
      {"TfrxXMLExport", "1-999", false},
      {"TfrxXMLExport", "1-998", true},
      {"TfrxXMLExport", "1-500,600-1098", false},
      {"TfrxRecordingExport", "1-999", true},
  };
  for (const auto& c : cases) {
    RecordingFilter filter(QString::fromLatin1(c.className));
    filter.SetPageNumbers(QString::fromLatin1(c.list));
    TfrxExportWalk walk(*w.pages);
    ASSERT_TRUE(walk.Export(&filter));
    EXPECT_EQ(filter.PageBreaks, c.breaks) << c.className << ' ' << c.list;
    EXPECT_EQ(filter.Only("StartPage").size(), 3u);
  }
  Walked big(999, 0);
  RecordingFilter filter(QStringLiteral("TfrxXMLExport"));
  TfrxExportWalk walk(*big.pages);
  ASSERT_TRUE(walk.Export(&filter));
  EXPECT_FALSE(filter.PageBreaks);
  EXPECT_TRUE(big.pages->CachedPages().empty());
}

// Filters join the process-wide list in creation order and leave it when freed.
TEST(ExportFilter, ProcessWideListAndOptions) {
  const std::size_t before = ExportFilters().size();
  auto a = std::make_unique<RecordingFilter>();
  auto b = std::make_unique<RecordingFilter>();
  ASSERT_EQ(ExportFilters().size(), before + 2);
  EXPECT_EQ(ExportFilters()[before], a.get());
  EXPECT_EQ(ExportFilters()[before + 1], b.get());
  a.reset();
  ASSERT_EQ(ExportFilters().size(), before + 1);
  EXPECT_EQ(ExportFilters()[before], b.get());

  QString error;
  EXPECT_TRUE(b->SetOption(QStringLiteral("dataonly"), QStringLiteral("1")));
  EXPECT_TRUE(b->DataOnly());
  EXPECT_EQ(b->OptionValue(QStringLiteral("DataOnly")), "true");
  EXPECT_FALSE(b->SetOption(QStringLiteral("DataOnly"), QStringLiteral("maybe"), &error));
  EXPECT_TRUE(b->DataOnly());
  EXPECT_TRUE(error.contains(QStringLiteral("maybe")));
  EXPECT_FALSE(b->SetOption(QStringLiteral("Nope"), QStringLiteral("1"), &error));
  EXPECT_TRUE(error.contains(QStringLiteral("Nope")));
}

TEST(ExportWalk, ExpandPageMacros) {
  EXPECT_EQ(ExpandPageMacros(QStringLiteral("Page 2 of [TotalPages#]"), 7), "Page 2 of 7");
  EXPECT_EQ(ExpandPageMacros(QStringLiteral("[totalpages#]/[TotalPages#]"), 12), "12/12");
  EXPECT_EQ(ExpandPageMacros(QStringLiteral("#5 [TotalPages]"), 3), "#5 [TotalPages]");
}

}  // namespace
}  // namespace zarvel
