// Applies arbitrary attribute texts to objects of every registered class, and reads arbitrary
// element trees into a report; whatever was read is written back. First byte: even applies the
// rest as one attribute text to an object of class number (byte / 2), odd reads the rest as a
// template.
#include "fr3/classes/report.h"
#include "fr3/classes/views.h"
#include "fr3/io/xml_serializer.h"
#include "fr3/model/class_registry.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

std::vector<const zarvel::TfrxClassInfo*> CreatableComponents() {
  std::vector<const zarvel::TfrxClassInfo*> classes;
  for (const zarvel::TfrxClassInfo* c : zarvel::TfrxClassRegistry::Instance().Classes())
    if (c->IsComponent() && c->CanCreate()) classes.push_back(c);
  return classes;
}

void WriteBack(zarvel::TfrxReport& report) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  zarvel::TfrxXMLSerializer writer(&buffer);
  writer.WriteRootComponent(&report);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<const zarvel::TfrxClassInfo*> classes = CreatableComponents();
  if (size == 0) return 0;
  const std::uint8_t selector = data[0];
  const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

  zarvel::TfrxReport report;
  auto* page = report.Add(std::make_unique<zarvel::TfrxReportPage>());
  page->SetName(QStringLiteral("Page1"));
  auto* memo = page->Add(std::make_unique<zarvel::TfrxMemoView>());
  memo->SetName(QStringLiteral("Memo1"));

  if (selector % 2 == 0) {
    const zarvel::TfrxClassInfo* cls = classes[(selector / 2) % classes.size()];
    auto obj = cls->Create();
    auto* target = static_cast<zarvel::TfrxComponent*>(obj.get());
    if (!cls->HasFlag(zarvel::frxReportClass)) {
      page->Add(std::unique_ptr<zarvel::TfrxComponent>(
          static_cast<zarvel::TfrxComponent*>(obj.release())));
    }
    zarvel::TfrxXMLSerializer serializer;
    serializer.SetOwner(&report);
    serializer.XMLToObj(std::string_view(rest.constData(), static_cast<std::size_t>(rest.size())),
                        target);
    serializer.ResolveFixups();
    (void)serializer.ObjToXML(target);
  } else {
    QByteArray copy = rest;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    zarvel::TfrxXMLSerializer reader(&buffer);
    try {
      reader.ReadRootComponent(&report);
    } catch (const zarvel::Exception&) {
      return 0;  // not a document: the reader's own error
    }
  }
  WriteBack(report);
  return 0;
}
