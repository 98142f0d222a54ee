#include "fr3/classes/report_data.h"

#include "fr3/classes/data_sets.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "fr3/io/xml_serializer.h"
#include "fr3/model/class_registry.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace zarvel {
namespace {

QStringList Names(const TfrxVariables& variables) {
  QStringList names;
  for (const auto& v : variables) names.append(v->Name());
  return names;
}

// The variable list rule: new variables go to the end of their category, existing ones only change
// value.
TEST(ReportVariables, AddVariableFollowsTheListRule) {
  TfrxVariables variables;
  variables.Add().SetName("Loose");
  variables.Add().SetName(" Mail");
  variables.Add().SetName("KorvaneMailTo");
  variables.Add().SetName(" Other");
  variables.Add().SetName("X");

  variables.AddVariable("Mail", "KorvaneMailBody", "'body'");
  EXPECT_EQ(Names(variables),
            QStringList({"Loose", " Mail", "KorvaneMailTo", "KorvaneMailBody", " Other", "X"}));

  variables.AddVariable("Other", "korvanemailto", 5);
  EXPECT_EQ(Names(variables),
            QStringList({"Loose", " Mail", "KorvaneMailTo", "KorvaneMailBody", " Other", "X"}));
  EXPECT_EQ(variables[2].Value(), QVariant(5));

  variables.AddVariable("Other", "Y", 1);
  EXPECT_EQ(Names(variables).last(), "Y");

  variables.AddVariable("Korvane", "KorvaneCountry", 3);
  EXPECT_EQ(Names(variables).mid(7), QStringList({" Korvane", "KorvaneCountry"}));
  EXPECT_EQ(variables.IndexOf(" korvane"), 7);

  EXPECT_EQ(variables.Categories(), QStringList({"Mail", "Other", "Korvane"}));
  EXPECT_EQ(variables.VariablesOf("mail"), QStringList({"KorvaneMailTo", "KorvaneMailBody"}));
  EXPECT_EQ(variables.VariablesOf(QString()), QStringList({"Loose"}));
}

// Styles are found by name ignoring case.
TEST(ReportData, StylesFoundIgnoringCase) {
  TfrxStyleItems styles;
  styles.Add().SetName("Title");
  EXPECT_EQ(styles.Find("title"), &styles[0]);
  EXPECT_EQ(styles.Find("Body"), nullptr);
}

// A serializer nobody configured writes the report's data sets and variables as binary property
// data ("Datasets", "Variables" in a PropData attribute) and reads them back into the objects,
// not as kept text.
TEST(ReportData, BareSerializerUsesBinaryPropertyData) {
  TfrxReport report;
  auto* page = report.Add(std::unique_ptr<TfrxComponent>(static_cast<TfrxComponent*>(
      TfrxClassRegistry::Instance().Find("TfrxDataPage")->Create().release())));
  page->SetName(QStringLiteral("Data"));
  auto* users = page->Add(std::make_unique<TfrxUserDataSet>());
  users->SetName(QStringLiteral("frxUsers"));
  users->SetUserName(QStringLiteral("Users"));
  report.EnabledDataSets().Add(users);
  report.Variables().AddVariable(QStringLiteral("Mail"), QStringLiteral("Sender"),
                                 QStringLiteral("'desk'"));

  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TfrxXMLSerializer writer(&buffer);
    writer.WriteRootComponent(&report);
  }
  // Both names travel inside the hexadecimal PropData text of the report.
  const QByteArray reportElement = bytes.left(bytes.indexOf("<TfrxDataPage"));
  EXPECT_TRUE(reportElement.contains(" PropData=\"")) << bytes.toStdString();
  EXPECT_TRUE(reportElement.contains(QByteArray("Datasets").toHex().toUpper()))
      << bytes.toStdString();
  EXPECT_TRUE(reportElement.contains(QByteArray("Variables").toHex().toUpper()))
      << bytes.toStdString();

  TfrxReport loaded;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TfrxXMLSerializer reader(&buffer);
    reader.ReadRootComponent(&loaded);
    EXPECT_TRUE(reader.Errors().isEmpty()) << reader.Errors().join(u'\n').toStdString();
  }
  EXPECT_TRUE(loaded.KeptPropData().empty());
  // The entry keeps the data set's name; binding it to the data set read later in the file is the
  // template loader's step (TfrxReportFile), not the serializer's.
  ASSERT_EQ(loaded.EnabledDataSets().Count(), 1);
  EXPECT_EQ(loaded.EnabledDataSets().Items(0).DataSetName(), QStringLiteral("Users"));
  EXPECT_EQ(loaded.Variables().VariablesOf(QStringLiteral("Mail")),
            QStringList({QStringLiteral("Sender")}));
  ASSERT_EQ(loaded.Variables().Count(), 2);  // the category and its variable
  EXPECT_EQ(loaded.Variables()[1].Value().toString(), QStringLiteral("'desk'"));
}

}  // namespace
}  // namespace zarvel
