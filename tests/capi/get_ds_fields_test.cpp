// GetDSFields through the C interface of the shared library, as a C++ caller links it.
#include "capi/zarvel.h"
#include "support/xml_text.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <thread>

namespace {

QString Text(const char16_t* text) { return QString::fromUtf16(text); }

// Calls GetDSFields; the text, or a null QString when the result was left unwritten.
QString Call(const QByteArray& bytes) {
  char16_t* result = nullptr;
  GetDSFields(bytes.constData(), static_cast<std::int32_t>(bytes.size()), &result);
  if (!result) return QString();
  const QString text = Text(result);
  ZarvelFree(result);
  return text.isNull() ? QStringLiteral("") : text;
}

QByteArray Template(const char* scriptLanguage, const char* script) {
  return zarvel::test::kXmlDeclaration +
         "\r\n<TfrxReport "
         "Version=\"4.15.4\" ScriptLanguage=\"" +
         scriptLanguage + "\" ScriptText.Text=\"" + script +
         "\"><TfrxReportPage Name=\"Page1\"><TfrxMasterData Name=\"MasterData1\" "
         "DataSet=\"frxDBDataset1\" "
         "DataSetName=\"Customers\"><TfrxMemoView Name=\"Memo1\" DataField=\"Name\" "
         "DataSet=\"frxDBDataset1\" "
         "DataSetName=\"Customers\" Text=\"[Customers.&#34;Name&#34;]\"/><TfrxMemoView "
         "Name=\"Memo2\" "
         "DataField=\"City\" DataSet=\"frxDBDataset1\" DataSetName=\"Customers\"/></TfrxMasterData>"
         "</TfrxReportPage></TfrxReport>";
}

// The documented example: component names head the entries, a star ends each, script uses last.
TEST(GetDSFields, ExampleOutputInEveryLanguage) {
  const struct {
    const char* Language;
    const char* Script;
  } cases[] = {
      {"PascalScript",
       "begin&#13;&#10;  if &lt;Orders.&#34;Total&#34;&gt; &gt; 0 then Memo1.Visible := "
       "True;&#13;&#10;end."},
      {"C++Script",
       "{&#13;&#10;  if (&lt;Orders.&#34;Total&#34;&gt; &gt; 0) { Memo1.Visible = true; "
       "}&#13;&#10;}"},
      {"BasicScript",
       "if &lt;Orders.&#34;Total&#34;&gt; &gt; 0 then&#13;&#10;  Memo1.Visible = True&#13;&#10;end "
       "if"},
      {"JScript", "if (&lt;Orders.&#34;Total&#34;&gt; &gt; 0) { Memo1.Visible = true; }"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Call(Template(c.Language, c.Script)),
              QStringLiteral(u"frxDBDataset1.Name★frxDBDataset1.City★Orders.Total★"))
        << c.Language;
}

// Empty answers: no buffer, no bytes (the buffer is then not read), a document of another kind.
TEST(GetDSFields, EmptyTextCases) {
  char16_t* result = nullptr;
  GetDSFields(nullptr, 100, &result);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result[0], u'\0');
  ZarvelFree(result);

  // An address in the never-mapped first page: any read would crash the test.
  const void* const unreadable = reinterpret_cast<const void*>(std::uintptr_t{16});
  for (const std::int32_t count : {0, -1, -2147483647 - 1}) {
    result = nullptr;
    GetDSFields(unreadable, count, &result);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result[0], u'\0');
    ZarvelFree(result);
  }

  EXPECT_EQ(Call(zarvel::test::kXmlDeclaration + "<TfrxReportPage Name=\"Page1\"/>"), u"");
  EXPECT_EQ(Text(ZarvelLastError()), u"");
}

// Errors stay on this side of the C boundary: the result is left unwritten, the message kept.
TEST(GetDSFields, ErrorsAreReportedNotThrown) {
  char16_t* const untouched = reinterpret_cast<char16_t*>(0x1234);
  const struct {
    QByteArray Bytes;
    const char16_t* Message;
  } cases[] = {
      {"not xml at all", u"Invalid file format"},
      {" ", u"Invalid file format"},
      {Template("Perl", "print 1"), u"Script language \"Perl\" not found"},
      {Template("", "begin end."), u"Script language \"\" not found"},
  };
  for (const auto& c : cases) {
    char16_t* result = untouched;
    GetDSFields(c.Bytes.constData(), static_cast<std::int32_t>(c.Bytes.size()), &result);
    EXPECT_EQ(result, untouched) << c.Bytes.constData();
    EXPECT_EQ(Text(ZarvelLastError()), QString::fromUtf16(c.Message)) << c.Bytes.constData();
  }
  // The next successful call clears the error.
  EXPECT_FALSE(Call(Template("PascalScript", "begin end.")).isNull());
  EXPECT_EQ(Text(ZarvelLastError()), u"");
}

// A null result pointer makes the call do nothing; the error text is per thread.
TEST(GetDSFields, NullResultAndPerThreadErrors) {
  const QByteArray broken = "broken";
  GetDSFields(broken.constData(), static_cast<std::int32_t>(broken.size()), nullptr);
  EXPECT_EQ(Text(ZarvelLastError()), u"");

  char16_t* result = nullptr;
  GetDSFields(broken.constData(), static_cast<std::int32_t>(broken.size()), &result);
  EXPECT_EQ(Text(ZarvelLastError()), u"Invalid file format");
  QString otherThreadError;
  std::thread([&] { otherThreadError = Text(ZarvelLastError()); }).join();
  EXPECT_EQ(otherThreadError, u"");
  ZarvelFree(nullptr);
}

// Concurrent callers each get their own complete answer.
TEST(GetDSFields, ConcurrentCallers) {
  const QByteArray bytes =
      Template("PascalScript", "begin Total := &lt;Orders.&#34;Total&#34;&gt;; end.");
  const QString expected = QStringLiteral(u"frxDBDataset1.Name★frxDBDataset1.City★Orders.Total★");
  bool allMatched[4] = {};
  std::thread threads[4];
  for (int i = 0; i < 4; ++i)
    threads[i] = std::thread([&, i] {
      bool matched = true;
      for (int round = 0; round < 10; ++round) matched = Call(bytes) == expected && matched;
      allMatched[i] = matched;
    });
  for (std::thread& thread : threads) thread.join();
  for (const bool matched : allMatched) EXPECT_TRUE(matched);
}

}  // namespace
