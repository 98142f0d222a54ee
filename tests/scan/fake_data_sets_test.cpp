/*
 * Checks how uses of data fields are turned into fake data sets in a report, and how such data
 * sets are found through the process-wide registry. The first tests feed field, component name and
 * user name to NoteFieldUse and compare its result, then read the report back as text of the form
 * "Name/UserName: fields". The later ones create data sets through an owner or register them by
 * hand, and look them up by user name on behalf of different reports. Since the registry is shared
 * by the whole process, each test has to leave it without its own entries.
 */
#include "scan/fake_data_sets.h"

#include "fr3/classes/data_set_registry.h"
#include "fr3/classes/data_sets.h"
#include "fr3/classes/report.h"
#include "scan_fixture.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

using testing::DescribeDataSets;

// The member order matters: Fakes is built from references to Report and Owner, so both must come
// before it. Destruction runs the other way, so Owner goes last and its data sets outlast the
// report that lists them.
struct Builder {
  FakeDataSetOwner Owner;
  TfrxReport Report;
  FakeDataSetBuilder Fakes{Report, Owner};
};

// Case rules: Latin-only folding finds the data set, any-alphabet folding finds the field.
TEST(NoteFieldUse, CaseRules) {
  Builder b;
  EXPECT_TRUE(b.Fakes.NoteFieldUse(QStringLiteral("Name"), QStringLiteral("Customers"),
                                   QStringLiteral("Customers")));
  // False means nothing new was recorded: "CUSTOMERS" folds to the existing data set and "name" to
  // its field "Name".
  EXPECT_FALSE(b.Fakes.NoteFieldUse(QStringLiteral("name"), QStringLiteral("CUSTOMERS"),
                                    QStringLiteral("CUSTOMERS")));
  EXPECT_FALSE(b.Fakes.NoteFieldUse(QStringLiteral("NAME"), QStringLiteral("customers"),
                                    QStringLiteral("customers")));
  EXPECT_TRUE(b.Fakes.NoteFieldUse(QStringLiteral("Сумма"), QStringLiteral("Заказы"),
                                   QStringLiteral("Заказы")));
  EXPECT_FALSE(b.Fakes.NoteFieldUse(QStringLiteral("сумма"), QStringLiteral("Заказы"),
                                    QStringLiteral("Заказы")));
  // Cyrillic case is not folded for data sets, so "заказы" misses "Заказы" and gets a data set of
  // its own, while "сумма" just above was matched to the field "Сумма".
  EXPECT_TRUE(b.Fakes.NoteFieldUse(QStringLiteral("Сумма"), QStringLiteral("заказы"),
                                   QStringLiteral("заказы")));
  EXPECT_EQ(
      DescribeDataSets(b.Report),
      QStringList({"Customers/Customers: Name", "Заказы/Заказы: Сумма", "заказы/заказы: Сумма"}));
}

// Names that are no identifiers record nothing; the field name is never checked.
TEST(NoteFieldUse, NameChecks) {
  Builder b;
  // A leading digit, a dot, nothing at all, a blank and a hyphen each rule a name out.
  for (const char* name : {"1st", "my.data", "", "a b", "x-y"}) {
    EXPECT_FALSE(
        b.Fakes.NoteFieldUse(QStringLiteral("F"), QString::fromUtf8(name), QString::fromUtf8(name)))
        << name;
    // Both names must pass: here only the user name is bad, in the next call only the component
    // name.
    EXPECT_FALSE(
        b.Fakes.NoteFieldUse(QStringLiteral("F"), QStringLiteral("Good"), QString::fromUtf8(name)))
        << name;
    EXPECT_FALSE(
        b.Fakes.NoteFieldUse(QStringLiteral("F"), QString::fromUtf8(name), QStringLiteral("Good")))
        << name;
  }
  // The refused calls must not leave a "Good" data set behind either.
  EXPECT_EQ(b.Report.EnabledDataSets().Count(), 0);
  EXPECT_TRUE(b.Fakes.NoteFieldUse(QStringLiteral("a \"b\" c"), QStringLiteral("_T1"),
                                   QStringLiteral("_T1")));
  EXPECT_EQ(DescribeDataSets(b.Report), QStringList({"_T1/_T1: a \"b\" c"}));
}

// A data set found by user name keeps its Name; an empty field makes the data set only.
TEST(NoteFieldUse, ExistingDataSetAndEmptyField) {
  Builder b;
  EXPECT_TRUE(b.Fakes.NoteFieldUse(QString(), QStringLiteral("frxDBDataset1"),
                                   QStringLiteral("Customers")));
  // The user name alone decides the match, so the different component name neither renames the
  // data set nor makes a second one; with no field to add, the result is false.
  EXPECT_FALSE(
      b.Fakes.NoteFieldUse(QString(), QStringLiteral("Customers"), QStringLiteral("Customers")));
  EXPECT_TRUE(b.Fakes.NoteFieldUse(QStringLiteral("City"), QStringLiteral("Customers"),
                                   QStringLiteral("Customers")));
  EXPECT_EQ(DescribeDataSets(b.Report), QStringList({"frxDBDataset1/Customers: City"}));
}

// Native data set names (any-alphabet case) count as recorded and make no fake data set, unless a
// fake data set of that user name already exists.
TEST(NoteFieldUse, NativeDataSetNames) {
  Builder b;
  EXPECT_TRUE(b.Fakes.NoteFieldUse(QStringLiteral("Sum"), QStringLiteral("Orders"),
                                   QStringLiteral("Orders")));
  b.Fakes.AddNativeDataSetName(QStringLiteral("orders"));
  b.Fakes.AddNativeDataSetName(QStringLiteral("ЗАКАЗЫ"));
  // The fake "Orders" was made before its name became native, so it still collects fields.
  EXPECT_TRUE(b.Fakes.NoteFieldUse(QStringLiteral("Tax"), QStringLiteral("Orders"),
                                   QStringLiteral("Orders")));
  EXPECT_TRUE(b.Fakes.NoteFieldUse(QStringLiteral("Сумма"), QStringLiteral("Заказы"),
                                   QStringLiteral("Заказы")));
  // Repeating a native use gives true again, whereas a repeated field of a fake data set gives
  // false.
  EXPECT_TRUE(b.Fakes.NoteFieldUse(QStringLiteral("Сумма"), QStringLiteral("Заказы"),
                                   QStringLiteral("Заказы")));
  EXPECT_EQ(DescribeDataSets(b.Report), QStringList({"Orders/Orders: Sum, Tax"}));
}

// A fake data set: ten records, registered under its user name while its owner lives.
TEST(FakeDataSetOwner, DataSetSetupAndLifetime) {
  TfrxReport otherReport;
  // Declared outside the block so that the address can still be looked up once the owner is gone;
  // it must not be dereferenced then.
  TfrxDataSet* found = nullptr;
  {
    FakeDataSetOwner owner;
    TfrxUserDataSet* dataSet =
        owner.Create(QStringLiteral("frxDBDataset1"), QStringLiteral("Customers"));
    EXPECT_EQ(dataSet->Name(), u"frxDBDataset1");
    EXPECT_EQ(dataSet->UserName(), u"Customers");
    EXPECT_EQ(dataSet->RangeBegin(), TfrxRangeBegin::rbFirst);
    EXPECT_EQ(dataSet->RangeEnd(), TfrxRangeEnd::reCount);
    EXPECT_EQ(dataSet->RangeEndCount(), 10);
    EXPECT_TRUE(dataSet->Enabled());
    EXPECT_FALSE(dataSet->OnGetValue);
    EXPECT_EQ(dataSet->Report(), nullptr);
    int records = 0;
    // The range runs from the first record to a count of 10, so the loop ends by itself with no
    // value handler set.
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) ++records;
    EXPECT_EQ(records, 10);

    // The data set belongs to no report, so a search for any report may return it.
    found = TfrxDataSetRegistry::Instance().Find(QStringLiteral("CUSTOMERS"), &otherReport);
    EXPECT_EQ(found, dataSet);
  }
  EXPECT_FALSE(TfrxDataSetRegistry::Instance().IsRegistered(found));
  EXPECT_EQ(TfrxDataSetRegistry::Instance().Find(QStringLiteral("Customers"), &otherReport),
            nullptr);
}

// The registry: first in registration order, any-alphabet case, data sets of other reports skipped.
TEST(TfrxDataSetRegistry, FindRules) {
  TfrxDataSetRegistry& registry = TfrxDataSetRegistry::Instance();
  TfrxReport reportA;
  TfrxReport reportB;
  // The report takes ownership and hands back a plain pointer, which makes this the one data set
  // here that is tied to a report.
  auto* ownedByA = reportA.Add(std::make_unique<TfrxUserDataSet>());
  ownedByA->SetUserName(QStringLiteral("Склад"));
  TfrxUserDataSet free1;
  free1.SetUserName(QStringLiteral("СКЛАД"));
  TfrxUserDataSet free2;
  free2.SetUserName(QStringLiteral("склад"));
  // Registration order decides between names that differ only in case: ownedByA, then free1, then
  // free2.
  registry.Register(ownedByA);
  registry.Register(&free1);
  registry.Register(&free2);
  registry.Register(&free1);  // no second entry

  EXPECT_EQ(registry.Find(QStringLiteral("склад"), &reportA), ownedByA);
  // For reportB, and for no report at all, the entry of reportA is passed over and free1 is next
  // in line.
  EXPECT_EQ(registry.Find(QStringLiteral("склад"), &reportB), &free1);
  EXPECT_EQ(registry.Find(QStringLiteral("склад"), nullptr), &free1);
  registry.Unregister(&free1);
  // Finding free2 after one Unregister also proves that registering free1 twice left a single
  // entry.
  EXPECT_EQ(registry.Find(QStringLiteral("Склад"), &reportB), &free2);
  registry.Unregister(&free2);
  EXPECT_EQ(registry.Find(QStringLiteral("Склад"), &reportB), nullptr);
  registry.Unregister(ownedByA);
  registry.Unregister(ownedByA);  // no effect
  // Asked for reportA, the one report that could still see ownedByA, so a leftover entry would
  // show.
  EXPECT_EQ(registry.Find(QStringLiteral("Склад"), &reportA), nullptr);
}

}  // namespace
}  // namespace zarvel
