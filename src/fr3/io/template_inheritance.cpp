// InheritFromTemplate: the report takes a template file as its parent and keeps its own objects
// and script on top of the template's.

#include "fr3/io/report_file.h"

#include "fr3/classes/data_set_registry.h"
#include "fr3/classes/data_sets.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "fr3/classes/report_data.h"
#include "fr3/classes/strings.h"
#include "fr3/io/inherited_script.h"
#include "fr3/io/template_paths.h"
#include "fr3/io/xml_serializer.h"
#include "fr3/model/component.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <unordered_map>
#include <utility>
#include <vector>

namespace zarvel {

namespace {

bool IsPage(const TfrxComponent& c) { return c.InheritsFrom(TfrxPage::StaticClass()); }

TfrxComponent* FindPage(const TfrxReport& report, const QString& name) {
  for (TfrxComponent* page : report.Objects())
    if (IsPage(*page) && page->Name().compare(name, Qt::CaseInsensitive) == 0) return page;
  return nullptr;
}

// The data sets the report's list enabled before the command, by name with the object each named.
using EnabledDataSets = std::vector<std::pair<QString, TfrxRef<TfrxDataSet>>>;

EnabledDataSets EnabledDataSetsOf(TfrxReport& report) {
  EnabledDataSets enabled;
  for (int i = 0; i < report.EnabledDataSets().Count(); ++i) {
    const TfrxDataSetItem& item = report.EnabledDataSets().Items(i);
    enabled.emplace_back(item.DataSetName(), TfrxRef<TfrxDataSet>(item.DataSet()));
  }
  return enabled;
}

// Objects of the copy (pages aside) whose names the report, now holding the template, uses too.
QSet<TfrxComponent*> CollidingObjects(const std::vector<TfrxComponent*>& copied,
                                      const TfrxReport& report) {
  QSet<TfrxComponent*> colliding;
  for (TfrxComponent* c : copied)
    if (!IsPage(*c) && !c->Name().isEmpty() && report.FindObject(c->Name())) colliding.insert(c);
  return colliding;
}

// The objects of the former report, each written attribute by attribute and read into its
// counterpart: a page into the template's page of that name, every other object into a new one.
// A colliding object is left out under imDelete and renamed under imRename. The reader keeps the
// references it could not resolve yet.
class CopiedObjectsMerge {
public:
  CopiedObjectsMerge(TfrxReport& report, TfrxReport& copy, TfrxXMLSerializer& reader)
      : FReport(report), FCopy(copy), FReader(reader) {}

  void Run(const std::vector<TfrxComponent*>& copied, const QSet<TfrxComponent*>& colliding,
           TfrxInheriteMode mode) {
    TfrxXMLSerializer writer;
    writer.SetOwner(&FCopy);
    std::unordered_map<TfrxComponent*, TfrxComponent*> counterpart{{&FCopy, &FReport}};
    for (TfrxComponent* source : copied) {
      const auto parent = counterpart.find(source->Parent());
      if (parent == counterpart.end()) continue;  // inside a dropped object
      TfrxComponent* target = nullptr;
      if (IsPage(*source) && source->Parent() == &FCopy) target = FindPage(FReport, source->Name());
      if (!target) {
        const bool collides = colliding.contains(source);
        if (collides && mode == TfrxInheriteMode::imDelete) continue;
        target = NewCounterpart(*source, *parent->second, collides);
        if (!target) continue;
      }
      FReader.XMLToObj(writer.ObjToXML(source), target);
      counterpart.emplace(source, target);
    }
  }

  // Old name (case-folded) -> new name of the renamed objects.
  const QHash<QString, QString>& Renamed() const { return FRenamed; }

private:
  TfrxComponent* NewCounterpart(TfrxComponent& source, TfrxComponent& parent, bool collides) {
    auto created = source.ClassInfo().Create();
    if (!created) return nullptr;
    TfrxComponent* target =
        parent.Add(std::unique_ptr<TfrxComponent>(static_cast<TfrxComponent*>(created.release())));
    if (!collides) {
      target->SetName(source.Name());
      return target;
    }
    target->CreateUniqueName();
    FRenamed.insert(source.Name().toCaseFolded(), target->Name());
    if (target->InheritsFrom(TfrxDataSet::StaticClass()))
      FReport.EnabledDataSets().Add(static_cast<TfrxDataSet*>(target));
    return target;
  }

  TfrxReport& FReport;
  TfrxReport& FCopy;
  TfrxXMLSerializer& FReader;
  QHash<QString, QString> FRenamed;
};

// The report's data set list keeps the data sets it had, each linked to the data set of its name:
// one in the report, else the one it named before, else a registered one.
void RelinkEnabledDataSets(TfrxReport& report, const EnabledDataSets& enabled) {
  for (const auto& [name, dataSet] : enabled)
    if (!report.EnabledDataSets().Find(name)) report.EnabledDataSets().Add().SetDataSetName(name);
  for (int i = 0; i < report.EnabledDataSets().Count(); ++i) {
    TfrxDataSetItem& item = report.EnabledDataSets().Items(i);
    const QString name = item.DataSetName();
    TfrxDataSet* found = nullptr;
    report.ForEachDescendant([&](TfrxComponent* c) {
      if (!found && c->InheritsFrom(TfrxDataSet::StaticClass()) &&
          static_cast<TfrxDataSet*>(c)->UserName().compare(name, Qt::CaseInsensitive) == 0)
        found = static_cast<TfrxDataSet*>(c);
    });
    for (const auto& [enabledName, dataSet] : enabled)
      if (!found && dataSet.Get() && enabledName.compare(name, Qt::CaseInsensitive) == 0)
        found = dataSet.Get();
    if (!found) found = TfrxDataSetRegistry::Instance().Find(name, &report);
    if (found) item.SetDataSet(found);
  }
}

// Resolves the references the reader kept, those to renamed objects under their new names.
void ResolveMergedReferences(TfrxReport& report, TfrxXMLSerializer& reader,
                             const QHash<QString, QString>& renamed) {
  std::vector<TfrxFixupItem> fixups;
  reader.CopyFixupList(fixups);
  reader.ClearFixups();
  for (TfrxFixupItem& fixup : fixups) {
    if (const auto it = renamed.constFind(fixup.Value.toCaseFolded()); it != renamed.constEnd())
      fixup.Value = *it;
    if (fixup.Value == QLatin1StringView("nil")) {
      fixup.PropInfo->SetRef(*fixup.Obj, nullptr);
      continue;
    }
    TfrxComponent* found = report.FindObject(fixup.Value);
    if (found && found->InheritsFrom(fixup.PropInfo->PropClass()))
      fixup.PropInfo->SetRef(*fixup.Obj, found);
  }
  reader.ResolveFixups();
}

}  // namespace

// What InheritFromTemplate restores when it is cancelled, beside the copy of the report's objects
// and published properties.
struct TfrxReportFile::InheritUndo {
  QStringList Errors;
  QString ParentReport;
  std::unique_ptr<TfrxReport> ParentObject;
  QStringList InheritedNames;  // objects marked as inherited, by name
  QString Password, PrevPassword;
};

std::optional<QString> TfrxReportFile::InheritedParentValue(const QString& templName) const {
  const QString own = ExpandTemplatePath(NormalizeTemplatePath(FFileName));
  const QString templ = ExpandTemplatePath(NormalizeTemplatePath(templName));
  if (templ.isEmpty()) return std::nullopt;
  if (own == templ || (!own.isEmpty() && TemplateFileKey(own) == TemplateFileKey(templ)))
    return std::nullopt;
  const QString parentValue =
      FFileName.isEmpty() ? templ : RelativeParentTemplatePath(templ, FFileName);
  // A template that is not there would leave an empty report behind: nothing to inherit from.
  if (!FCallbacks.OnLoadTemplate &&
      !QFileInfo(ResolveParentTemplatePath(parentValue, FFileName, FApplicationDir)).isFile())
    return std::nullopt;
  return parentValue;
}

TfrxReportFile::InheritUndo TfrxReportFile::TakeInheritUndo() {
  InheritUndo undo;
  undo.Errors = FErrors;
  undo.ParentReport = FReport.ParentReport();
  undo.ParentObject = std::move(FParentReport);
  FReport.ForEachDescendant([&undo](TfrxComponent* c) {
    if (c->IsAncestor()) undo.InheritedNames.append(c->Name());
  });
  undo.Password = FReport.ReportOptions().Password;
  undo.PrevPassword = FReport.ReportOptions().PrevPassword;
  return undo;
}

void TfrxReportFile::UndoInherit(TfrxReport& copy, InheritUndo& undo) {
  FParentReport.reset();
  AssignAll(FReport, copy, true);
  FReport.SetParentReport(undo.ParentReport);
  FParentReport = std::move(undo.ParentObject);
  for (const QString& name : undo.InheritedNames)
    if (TfrxComponent* c = FReport.FindObject(name)) c->SetIsAncestor(true);
  FReport.SetIsAncestor(FParentReport != nullptr);
  FReport.ReportOptions().Password = undo.Password;
  FReport.ReportOptions().PrevPassword = undo.PrevPassword;
  FErrors = undo.Errors;
}

bool TfrxReportFile::InheritFromTemplate(const QString& templName, TfrxInheriteMode mode) {
  const std::optional<QString> parentValue = InheritedParentValue(templName);
  if (!parentValue) return false;

  // The copy: the report's objects and published properties, and what lives beside them.
  TfrxReport copy;
  AssignAll(copy, FReport, true);
  InheritUndo undo = TakeInheritUndo();
  const EnabledDataSets enabled = EnabledDataSetsOf(FReport);
  const QStringList formerScript = copy.ScriptText().Lines();

  // The template replaces the report's content; a previous parent's objects go with the rest.
  MarkInherited(FReport, false);
  SetParentReport(*parentValue);

  std::vector<TfrxComponent*> copied;
  copy.ForEachDescendant([&copied](TfrxComponent* c) { copied.push_back(c); });
  const QSet<TfrxComponent*> colliding = CollidingObjects(copied, FReport);
  if (!colliding.isEmpty() && mode == TfrxInheriteMode::imDefault)
    mode = FCallbacks.AskDuplicates ? FCallbacks.AskDuplicates() : TfrxInheriteMode::imDefault;
  if (!colliding.isEmpty() && mode == TfrxInheriteMode::imDefault) {  // cancelled
    UndoInherit(copy, undo);
    return false;
  }

  TfrxXMLSerializer reader;
  reader.SetOwner(&FReport);
  CopiedObjectsMerge merge(FReport, copy, reader);
  merge.Run(copied, colliding, mode);
  FReport.ScriptText().SetLines(
      MergeInheritedScript(FReport.ScriptText().Lines(), FReport.ScriptLanguage(), formerScript));
  RelinkEnabledDataSets(FReport, enabled);
  ResolveMergedReferences(FReport, reader, merge.Renamed());
  return true;
}

}  // namespace zarvel
