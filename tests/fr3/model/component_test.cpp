#include "base/exception.h"
#include "fr3/classes/bands.h"
#include "fr3/classes/data_set_registry.h"
#include "fr3/classes/data_sets.h"
#include "fr3/classes/report.h"
#include "fr3/classes/views.h"
#include "fr3/fr3_test_util.h"
#include "fr3/model/class_registry.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarvel {
namespace {

using test::SmallReport;

template <class T = TfrxComponent>
T* AddNew(TfrxComponent& parent, const char* className, const char* name = nullptr) {
  auto obj = TfrxClassRegistry::Instance().Find(className)->Create();
  auto* c = parent.Add(std::unique_ptr<TfrxComponent>(static_cast<TfrxComponent*>(obj.release())));
  if (name) c->SetName(QString::fromLatin1(name));
  return static_cast<T*>(c);
}

// Destroying a component takes it out of its parent's list and destroys its subtree.
TEST(Component, OwnershipOfChildren) {
  SmallReport r;
  TfrxMemoView* second = r.Band->Add(std::make_unique<TfrxMemoView>());
  ASSERT_EQ(r.Band->Objects().size(), 2u);
  delete r.Memo;
  ASSERT_EQ(r.Band->Objects().size(), 1u);
  EXPECT_EQ(r.Band->Objects()[0], second);
  EXPECT_EQ(r.Report->FindObject(QStringLiteral("Memo1")), nullptr);
  r.Page->ClearObjects();
  EXPECT_TRUE(r.Page->Objects().empty());
  EXPECT_EQ(r.Report->FindObject(QStringLiteral("MasterData1")), nullptr);
}

// Names are unique in a report ignoring case; names must be identifiers; unnamed objects abound.
TEST(Component, NameRules) {
  SmallReport r;
  auto* memo2 = AddNew(*r.Band, "TfrxMemoView");
  try {
    memo2->SetName(QStringLiteral("MEMO1"));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("A component named MEMO1 already exists"));
  }
  EXPECT_TRUE(memo2->Name().isEmpty());
  for (const char* bad : {"1st", "my memo", "a\"b", "x.y", "a&b"}) {
    EXPECT_THROW(memo2->SetName(QString::fromLatin1(bad)), Exception) << bad;
  }
  try {
    memo2->SetName(QStringLiteral("a b"));
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'a b' is not a valid component name"));
  }
  memo2->SetName(QStringLiteral("Текст_2"));
  EXPECT_EQ(r.Report->FindObject(QStringLiteral("текст_2")), memo2);
  r.Memo->SetName(QStringLiteral("memo1"));  // a change of case only is no clash with itself
  EXPECT_EQ(r.Report->FindObject(QStringLiteral("Memo1")), r.Memo);
  AddNew(*r.Band, "TfrxMemoView");
  AddNew(*r.Band, "TfrxMemoView");  // several unnamed objects are fine
  r.Memo->SetName({});
  memo2->SetName(QStringLiteral("Memo1"));  // the freed name can be taken
}

// FindObject searches the subtree below an object only, ignoring case.
TEST(Component, FindObjectSearchesSubtree) {
  SmallReport r;
  auto* page2 = AddNew(*r.Report, "TfrxReportPage", "Page2");
  auto* title = AddNew(*page2, "TfrxReportTitle", "ReportTitle1");
  EXPECT_EQ(r.Report->FindObject(QStringLiteral("reporttitle1")), title);
  EXPECT_EQ(page2->FindObject(QStringLiteral("REPORTTITLE1")), title);
  EXPECT_EQ(r.Page->FindObject(QStringLiteral("ReportTitle1")), nullptr);
  EXPECT_EQ(r.Page->FindObject(QStringLiteral("memo1")), r.Memo);
  EXPECT_EQ(r.Memo->FindObject(QStringLiteral("Memo1")), nullptr);
  // Without a report at the root the subtree is walked.
  TfrxBand loose;
  auto* inner = AddNew(loose, "TfrxMemoView", "Inner");
  EXPECT_EQ(loose.FindObject(QStringLiteral("INNER")), inner);
}

// Moving a subtree into a report whose names clash raises and moves nothing.
TEST(Component, MovingIntoAnotherReportChecksNames) {
  SmallReport a;
  SmallReport b;
  try {
    a.Band->SetParent(b.Page);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("A component named MasterData1 already exists"));
  }
  EXPECT_EQ(a.Band->Parent(), a.Page);
  b.Band->SetName(QStringLiteral("Other"));
  b.Memo->SetName(QStringLiteral("OtherMemo"));
  a.Band->SetParent(b.Page);
  EXPECT_EQ(b.Report->FindObject(QStringLiteral("Memo1")), a.Memo);
  EXPECT_EQ(a.Report->FindObject(QStringLiteral("Memo1")), nullptr);
  EXPECT_THROW(b.Page->SetParent(a.Memo), Exception);  // a memo cannot hold its own page
}

// A unique name is the base name and the smallest number no object of the report uses.
TEST(Component, UniqueNames) {
  SmallReport r;
  auto* memo = AddNew(*r.Band, "TfrxMemoView");
  AddNew(*r.Band, "TfrxMemoView", "memo2");
  EXPECT_EQ(memo->UniqueName(), QStringLiteral("Memo3"));
  auto* page = AddNew(*r.Report, "TfrxReportPage");
  EXPECT_EQ(page->UniqueName(), QStringLiteral("Page2"));
  auto* dataPage = AddNew(*r.Report, "TfrxDataPage");
  dataPage->CreateUniqueName();
  EXPECT_EQ(dataPage->Name(), QStringLiteral("DataPage1"));
}

// The name index over thousands of objects, through renames (in case only and to new names),
// destruction in an order that leaves gaps all over the index, moves out of the report and back:
// every living object is found under its name in any case, no freed or former name finds one.
TEST(Component, NameIndexKeepsUpWithManyChanges) {
  SmallReport r;
  delete r.Memo;
  std::vector<TfrxComponent*> memos;
  for (int i = 0; i < 3000; ++i)
    memos.push_back(AddNew(*r.Band, "TfrxMemoView", QStringLiteral("M%1").arg(i).toLatin1()));
  std::vector<QString> gone;
  for (int i = 0; i < 3000; ++i) {
    if (i % 3 == 0) {
      delete memos[i];
      memos[i] = nullptr;
      gone.push_back(QStringLiteral("m%1").arg(i));
    } else if (i % 5 == 0) {
      memos[i]->SetName(QStringLiteral("Renamed%1").arg(i));
      gone.push_back(QStringLiteral("M%1").arg(i));
    } else if (i % 7 == 0) {
      memos[i]->SetName(QStringLiteral("m%1").arg(i));
    }
  }
  TfrxComponent* moved = memos[1];
  moved->SetParent(nullptr);
  EXPECT_EQ(r.Report->FindObject(QStringLiteral("M1")), nullptr);
  moved->SetParent(r.Band);
  for (TfrxComponent* memo : memos) {
    if (!memo) continue;
    EXPECT_EQ(r.Report->FindObject(memo->Name().toUpper()), memo) << memo->Name().toStdString();
    EXPECT_EQ(r.Report->FindObject(memo->Name().toLower()), memo) << memo->Name().toStdString();
  }
  for (const QString& name : gone)
    EXPECT_EQ(r.Report->FindObject(name), nullptr) << name.toStdString();
  EXPECT_THROW(memos[2]->SetName(QStringLiteral("RENAMED5")), Exception);
  memos[5]->SetName({});
  memos[2]->SetName(QStringLiteral("RENAMED5"));  // the freed name can be taken
  EXPECT_EQ(r.Report->FindObject(QStringLiteral("renamed5")), memos[2]);
}

// References read as none once the referenced component is destroyed.
TEST(Component, ReferencesDoNotDangle) {
  SmallReport r;
  auto* ds = AddNew<TfrxUserDataSet>(*r.Page, "TfrxUserDataSet", "Users");
  r.Memo->SetDataSet(ds);
  static_cast<TfrxDataBand*>(r.Band)->SetDataSet(ds);
  EXPECT_EQ(r.Memo->DataSet(), ds);
  delete ds;
  EXPECT_EQ(r.Memo->DataSet(), nullptr);
  EXPECT_EQ(static_cast<TfrxDataBand*>(r.Band)->DataSet(), nullptr);
}

// A new object takes its parent's font; a font of its own ends that; parents pass changes on.
TEST(Component, ParentFont) {
  SmallReport r;
  r.Band->Font().SetName(QStringLiteral("Tahoma"));
  EXPECT_FALSE(r.Band->ParentFont());
  EXPECT_TRUE(r.Memo->ParentFont());
  EXPECT_EQ(r.Memo->Font().Name(), QStringLiteral("Tahoma"));
  auto* fresh = AddNew(*r.Band, "TfrxMemoView");
  EXPECT_EQ(fresh->Font().Name(), QStringLiteral("Tahoma"));
  fresh->Font().SetHeight(-20);
  EXPECT_FALSE(fresh->ParentFont());
  r.Band->Font().SetName(QStringLiteral("Courier New"));
  EXPECT_EQ(r.Memo->Font().Name(), QStringLiteral("Courier New"));
  EXPECT_EQ(fresh->Font().Name(), QStringLiteral("Tahoma"));
  fresh->SetParentFont(true);
  EXPECT_EQ(fresh->Font().Name(), QStringLiteral("Courier New"));
  EXPECT_EQ(fresh->Font().Height(), -13);
}

// The fake data sets' shape: fields, ten records by RangeEnd reCount, values from the callback.
TEST(Component, UserDataSetRecordsAndValues) {
  TfrxUserDataSet ds;
  ds.SetName(QStringLiteral("frxDBDataset1"));
  ds.SetUserName(QStringLiteral("Customers"));
  ds.Fields().Add(QStringLiteral("Name"));
  ds.Fields().Add(QStringLiteral("City"));
  ds.SetRangeEnd(TfrxRangeEnd::reCount);
  ds.SetRangeEndCount(10);
  QStringList asked;
  ds.OnGetValue = [&](const QString& field, QVariant& value) {
    asked << field;
    value = QStringLiteral("00000000000000000000");
  };
  int records = 0;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    EXPECT_EQ(ds.RecNo(), records);
    EXPECT_EQ(ds.Value(QStringLiteral("City")).toString(), QStringLiteral("00000000000000000000"));
    ++records;
  }
  EXPECT_EQ(records, 10);
  EXPECT_EQ(asked.size(), 10);
  EXPECT_EQ(ds.FieldNames(), (QStringList{QStringLiteral("Name"), QStringLiteral("City")}));

  TfrxReport report;
  report.EnabledDataSets().Add(&ds);
  EXPECT_EQ(report.EnabledDataSets().Find(QStringLiteral("customers"))->DataSet(), &ds);
  EXPECT_EQ(report.EnabledDataSets().Items(0).DataSetName(), QStringLiteral("Customers"));
}

// Every data set is in the registry while it lives, whether made directly, by class name or inside
// a report, and is gone (never found) once destroyed, also when its report destroys it.
TEST(DataSetRegistration, LivesExactlyAsLongAsTheDataSet) {
  TfrxDataSetRegistry& registry = TfrxDataSetRegistry::Instance();
  const QString userName = QStringLiteral("RegistrationProbe");
  const TfrxDataSet* gone = nullptr;
  {
    TfrxUserDataSet direct;
    direct.SetUserName(userName);
    EXPECT_TRUE(registry.IsRegistered(&direct));
    EXPECT_EQ(registry.Find(userName, nullptr), &direct);
    registry.Register(&direct);  // a second registration adds no entry
    const auto all = registry.DataSets();
    EXPECT_EQ(std::count(all.begin(), all.end(), &direct), 1);
    gone = &direct;
  }
  EXPECT_FALSE(registry.IsRegistered(gone));
  EXPECT_EQ(registry.Find(userName, nullptr), nullptr);

  auto report = std::make_unique<TfrxReport>();
  auto* page = AddNew(*report, "TfrxDataPage", "Data");
  auto* owned = AddNew<TfrxDataSet>(*page, "TfrxUserDataSet", "Owned");
  owned->SetUserName(userName);
  EXPECT_TRUE(registry.IsRegistered(owned));
  EXPECT_EQ(registry.Find(userName, report.get()), owned);
  gone = owned;
  page->ClearObjects();
  EXPECT_FALSE(registry.IsRegistered(gone));
  auto* second = AddNew<TfrxDataSet>(*page, "TfrxUserDataSet", "Second");
  second->SetUserName(userName);
  gone = second;
  report.reset();
  EXPECT_FALSE(registry.IsRegistered(gone));
  EXPECT_EQ(registry.Find(userName, nullptr), nullptr);
}

}  // namespace
}  // namespace zarvel
