#include "xml/xml_document.h"
#include "xml/xml_writer.h"
#include "xml_test_util.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace zarvel {
namespace {

using test::kDeclaration;

// report(page0(memo, memo with value), page1 unloadable without text, empty leaf)
void Fill(TfrxXMLItem* root) {
  root->SetName(QStringLiteral("TfrxReport"));
  root->SetProp(QStringLiteral("Version"), QStringLiteral("1"));
  TfrxXMLItem* page = root->Add(QStringLiteral("page0"));
  page->SetProp(QStringLiteral("Name"), QStringLiteral("Стр<1>"));
  page->Add(QStringLiteral("m"))->SetProp(QStringLiteral("u"), QStringLiteral("a\r\nb"));
  TfrxXMLItem* withValue = page->Add(QStringLiteral("v"));
  withValue->SetValue(QStringLiteral("<raw/>"));
  TfrxXMLItem* unloadable = root->Add(QStringLiteral("page1"));
  unloadable->SetUnloadable(true);
  unloadable->Add(QStringLiteral("m"));
  root->Add(QStringLiteral("e"))->SetText(QStringLiteral(" x=\"1\""));
}

// Guards the exact bytes without indentation: one line, markers, values, leading blanks kept.
TEST(TfrxXMLWriter, OneLineWithoutIndentation) {
  TfrxXMLDocument doc;
  Fill(doc.Root());
  EXPECT_EQ(
      test::SaveBytes(doc),
      kDeclaration +
          R"(<TfrxReport Version="1"><page0 Name="Стр&#60;1&#62;"><m u="a&#13;&#10;b"/><v><raw/></v></page0>)"
          R"(<page1  ld="0"><m/></page1><e x="1"/></TfrxReport>)");
}

// Guards the exact bytes with indentation: CR LF after every line, two blanks per level.
TEST(TfrxXMLWriter, IndentedLines) {
  TfrxXMLDocument doc;
  doc.SetAutoIndent(true);
  Fill(doc.Root());
  EXPECT_EQ(test::SaveBytes(doc), kDeclaration +
                                      "\r\n"
                                      "<TfrxReport Version=\"1\">\r\n"
                                      "  <page0 Name=\"Стр&#60;1&#62;\">\r\n"
                                      "    <m u=\"a&#13;&#10;b\"/>\r\n"
                                      "    <v><raw/></v>\r\n"
                                      "  </page0>\r\n"
                                      "  <page1  ld=\"0\">\r\n"
                                      "    <m/>\r\n"
                                      "  </page1>\r\n"
                                      "  <e x=\"1\"/>\r\n"
                                      "</TfrxReport>\r\n");
}

// Guards that a value is written but never read back, and names go out in the ANSI code page.
TEST(TfrxXMLWriter, ValuesAreNotReadBackAndNamesAreAnsi) {
  TfrxXMLDocument doc;
  doc.Root()->SetName(QStringLiteral("Отчёт"));
  doc.Root()->SetValue(QStringLiteral("text"));
  const QByteArray bytes = test::SaveBytes(doc);
  EXPECT_EQ(bytes, kDeclaration + "<\xCE\xF2\xF7\xB8\xF2>text</\xCE\xF2\xF7\xB8\xF2>");
  TfrxXMLDocument again;
  test::LoadBytes(again, bytes);
  EXPECT_EQ(again.Root()->Name(), QStringLiteral("Отчёт"));
  EXPECT_EQ(again.Root()->Value(), QString());
  EXPECT_EQ(again.Root()->Count(), 0);
}

// Guards the writer on its own: header, subtree, and a failing device reported as an error.
TEST(TfrxXMLWriter, StandaloneAndFailingDevice) {
  TfrxXMLItem root;
  root.SetName(QStringLiteral("r"));
  root.Add(QStringLiteral("c"));
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    TfrxXMLWriter writer(buffer);
    writer.SetAutoIndent(true);
    writer.WriteHeader();
    writer.WriteRootItem(&root);
  }
  EXPECT_EQ(buffer.data(), kDeclaration + "\r\n<r>\r\n  <c/>\r\n</r>\r\n");

  QBuffer readOnly;
  readOnly.open(QIODevice::ReadOnly);
  TfrxXMLWriter writer(readOnly);
  writer.WriteHeader();
  EXPECT_THROW(writer.WriteRootItem(&root), Exception);
}

}  // namespace
}  // namespace zarvel
