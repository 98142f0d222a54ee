#include "scan/template_scan.h"

#include "fr3/classes/report.h"
#include "kit/script/script_language.h"
#include "scan/fake_data_sets.h"
#include "scan/scan_actions.h"
#include "scan/script_scanner.h"
#include "scan/template_walker.h"
#include "xml/xml_document.h"
#include "xml/xml_item.h"

#include <QFileInfo>

#include <string_view>

namespace zarvel {

namespace {

// The state one scan shares between the object walk, the script scanner and the fake data sets.
class TemplateScanContext : public ScanActions {
public:
  TemplateScanContext(TfrxReport& report, FakeDataSetOwner& owner, QString scriptLanguage)
      : FFakeDataSets(report, owner),
        FScriptLanguage(std::move(scriptLanguage)),
        FExpressionLanguage(script::FindScriptLanguage(FScriptLanguage)) {}

  bool NoteFieldUse(QStringView field, QStringView dataSetName, QStringView userName) override {
    return FFakeDataSets.NoteFieldUse(field, dataSetName, userName);
  }
  bool CheckExpressionReferences(const QString& expression) override {
    return zarvel::CheckExpressionReferences(expression, FExpressionLanguage, *this);
  }
  void AddNativeDataSetName(const QString& userName) override {
    FFakeDataSets.AddNativeDataSetName(userName);
  }

  // The template's own script, scanned after all objects whatever its language: a language the
  // script engine does not have raises the engine's error.
  void ScanTemplateScript(const TfrxXMLItem& root) {
    CompileAndWalkScript(root.GetProp(QStringLiteral("ScriptText.Text")), true, FScriptLanguage,
                         *this);
  }

private:
  FakeDataSetBuilder FFakeDataSets;
  QString FScriptLanguage;
  std::optional<script::ScriptLanguage> FExpressionLanguage;  // none: expressions are not scanned
};

}  // namespace

bool CreateFakeDataSets(TfrxReport& report, const QString& fileName, QIODevice* stream,
                        FakeDataSetOwner& owner) {
  report.EnabledDataSets().Clear();
  TfrxXMLDocument document;
  if (!fileName.isEmpty() && QFileInfo(fileName).isFile())
    document.LoadFromFile(fileName);
  else if (stream)
    document.LoadFromStream(*stream);
  const TfrxXMLItem& root = *document.Root();
  if (root.NameUtf8() != std::string_view("TfrxReport")) return false;
  TemplateScanContext context(report, owner, root.GetProp(QStringLiteral("ScriptLanguage")));
  WalkTemplateObjects(root, context);
  context.ScanTemplateScript(root);
  return true;
}

bool CreateFakeDataSets(TfrxReport& report, const QString& fileName, QIODevice* stream) {
  return CreateFakeDataSets(report, fileName, stream, FakeDataSetOwner::ProcessWide());
}

}  // namespace zarvel
