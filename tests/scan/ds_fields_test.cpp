#include "scan/ds_fields.h"

#include "fr3/classes/data_set_registry.h"
#include "scan_fixture.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

using testing::TemplateWith;

QString Fields(const QByteArray& bytes) {
  return DataSetFieldsText(bytes.constData(), static_cast<std::int32_t>(bytes.size()));
}

// A data set made from an object's attributes and read again in the script lists the script's
// field under its component name.
TEST(DataSetFieldsText, ScriptFieldJoinsAttributeDataSet) {
  const QByteArray bytes = TemplateWith(
      QStringLiteral("PascalScript"),
      QStringLiteral("begin\r\n  Memo1.Text := <Customers.\"City\">;\r\nend."),
      QStringLiteral(
          R"(<TfrxMemoView Name="Memo1" DataField="Name" DataSet="frxDBDataset1" DataSetName="Customers"/>)"
          R"(<TfrxMemoView Text="[Заказы.«Сумма»] [заказы.«сумма»] [Заказы.«СУММА»]"/>)"));
  EXPECT_EQ(Fields(bytes),
            QStringLiteral(u"frxDBDataset1.Name★frxDBDataset1.City★Заказы.Сумма★заказы.сумма★"));
}

// Repeated calls leave nothing behind in the process-wide registry.
TEST(DataSetFieldsText, ReleasesItsDataSets) {
  const QByteArray bytes =
      TemplateWith(QStringLiteral("PascalScript"), QString(),
                   QStringLiteral(R"(<TfrxMemoView Text="[Released.«A»] [Released.«B»]"/>)"));
  const std::size_t before = TfrxDataSetRegistry::Instance().DataSets().size();
  for (int call = 0; call < 3; ++call)
    EXPECT_EQ(Fields(bytes), QStringLiteral(u"Released.A★Released.B★"));
  EXPECT_EQ(TfrxDataSetRegistry::Instance().DataSets().size(), before);
  EXPECT_EQ(TfrxDataSetRegistry::Instance().Find(QStringLiteral("Released"), nullptr), nullptr);
}

// A template without any use gives the empty text, as does one whose root is another element.
TEST(DataSetFieldsText, NothingFound) {
  EXPECT_EQ(Fields(TemplateWith(QStringLiteral("JScript"), QString(), QString())), u"");
  EXPECT_EQ(Fields(testing::TemplateXml(
                QStringLiteral(R"(<TfrxDataPage><TfrxMemoView Text="[A.«b»]"/></TfrxDataPage>)"))),
            u"");
}

}  // namespace
}  // namespace zarvel
