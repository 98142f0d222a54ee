/*
 * Loads a report template from XML, merges it with the parent templates it inherits from, and
 * writes it back. The load methods share one path: the report is cleared, a named parent is loaded
 * into the same report and marked inherited, then the template's own elements are read over it.
 * Around that read, settings of the running report are saved and put back, and the password is
 * checked last. Errors gather in FErrors while loading and go to the error handler at the end.
 * Saving compares the report with the copy of its parent that was taken while loading.
 */
#include "fr3/io/report_file.h"

#include "base/ascii_text.h"
#include "base/file_save.h"
#include "fr3/classes/data_set_registry.h"
#include "fr3/classes/data_sets.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "fr3/classes/report_data.h"
#include "fr3/classes/strings.h"
#include "fr3/io/defined_properties.h"
#include "fr3/io/template_paths.h"
#include "fr3/io/xml_serializer.h"
#include "fr3/model/class_info.h"
#include "fr3/model/class_registry.h"
#include "fr3/model/component.h"

#include "xml/xml_document.h"
#include "xml/xml_item.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <initializer_list>
#include <mutex>

namespace zarvel {

namespace {

bool Among(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::any_of(names.begin(), names.end(), [name](std::string_view n) { return n == name; });
}

// Copies every published property of `from` to `to` (objects of one class), sub-objects
// included, except the names in `keep`.
void CopyPublished(const TfrxPersistent& from, TfrxPersistent& to,
                   std::initializer_list<std::string_view> keep = {}) {
  // The names in `keep` count at this level only: the recursive call passes none, so a sub-object
  // that is not itself kept is copied whole.
  for (const TfrxPropInfo& prop : from.ClassInfo().Props()) {
    if (Among(prop.Name, keep)) continue;
    switch (prop.Kind) {
      case TfrxPropKind::SubObject: {
        const TfrxPersistent* source = prop.ReadObj(from);
        TfrxPersistent* target = prop.GetObj(to);
        if (!source || !target) break;
        // The lines of a string list are copied directly, and the class flag is what makes the
        // casts to TfrxStrings valid.
        if (source->ClassInfo().HasFlag(frxStringListClass))
          static_cast<TfrxStrings*>(target)->SetLines(
              static_cast<const TfrxStrings*>(source)->Lines());
        else
          CopyPublished(*source, *target);
        break;
      }
      default:
        // A property without a setter is left as it is in the target.
        if (!prop.HasSetter()) break;
        if (prop.IsOrdinal())
          prop.SetOrd(to, prop.GetOrd(from));
        else if (prop.Kind == TfrxPropKind::Float)
          prop.SetFloat(to, prop.GetFloat(from));
        else if (prop.Kind == TfrxPropKind::String)
          prop.SetStr(to, prop.GetStr(from));
        else if (prop.Kind == TfrxPropKind::Variant)
          prop.SetVar(to, prop.GetVar(from));
        else if (prop.Kind == TfrxPropKind::Reference)
          prop.SetRef(to, prop.GetRef(from));
        break;
    }
  }
}

// Sets a published string or flag of the report that has no setter of its own in the C++ API.
void SetStringProp(TfrxPersistent& obj, std::string_view name, const QString& value) {
  // An unknown name, or a property without a string setter, is passed over silently, so a misspelt
  // name shows no error.
  if (const TfrxPropInfo* prop = obj.ClassInfo().FindProp(name); prop && prop->SetStr)
    prop->SetStr(obj, value);
}
void SetOrdProp(TfrxPersistent& obj, std::string_view name, std::int64_t value) {
  if (const TfrxPropInfo* prop = obj.ClassInfo().FindProp(name); prop && prop->SetOrd)
    prop->SetOrd(obj, value);
}
// Gives 0 both for a stored 0 and for a property that is missing or has no getter.
std::int64_t OrdProp(const TfrxPersistent& obj, std::string_view name) {
  const TfrxPropInfo* prop = obj.ClassInfo().FindProp(name);
  return prop && prop->GetOrd ? prop->GetOrd(obj) : 0;
}

// Destroys the children of `parent` except inherited ones, whose own children are cleared in turn.
void ClearExceptInherited(TfrxComponent& parent) {
  // Works on a copy of the child list, because deleting a child changes the parent's own list
  // during the loop.
  const std::vector<TfrxComponent*> children = parent.Objects();
  for (TfrxComponent* child : children) {
    if (child->IsAncestor())
      ClearExceptInherited(*child);
    else
      delete child;
  }
}

// Walks from the class itself up through its parents, comparing names, so a class also counts as
// deriving from itself.
bool DerivesFrom(const TfrxClassInfo& info, std::string_view className) {
  for (const TfrxClassInfo* c = &info; c; c = c->Parent())
    if (EqualBytes(c->ClassNameUtf8(), className)) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TfrxReportFile::TfrxReportFile(TfrxReport& report)
    : FReport(report),
      FApplicationDir(QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                   : QString()) {}

TfrxReportFile::~TfrxReportFile() = default;

// Inherited objects survive the first step. SetParentReport with an empty name then takes their
// mark away, so they stay as ordinary objects and the next Clear deletes them. The order matters:
// unmarking first would delete them here.
void TfrxReportFile::Clear() {
  ClearExceptInherited(FReport);
  FReport.EnabledDataSets().Clear();
  FReport.Variables().Clear();
  FReport.Styles().Clear();

  // A new report supplies the default values, so they need not be repeated here.
  TfrxReport fresh;
  CopyPublished(fresh.EngineOptions(), FReport.EngineOptions());
  CopyPublished(fresh.PreviewOptions(), FReport.PreviewOptions());
  CopyPublished(fresh.PrintOptions(), FReport.PrintOptions());
  CopyPublished(fresh.ReportOptions(), FReport.ReportOptions());
  // The graphic is a defined property, not a published one, so CopyPublished does not reach it.
  SetPictureGraphic(FReport.ReportOptions().Picture, {});
  FReport.ReportOptions().Password.clear();
  FReport.ReportOptions().PrevPassword.clear();

  FReport.SetDataSet(nullptr);
  FReport.SetDataSetName(QString());
  FReport.SetDotMatrixReport(false);
  SetParentReport(QString());
  FReport.SetScriptLanguage(QStringLiteral("PascalScript"));
  FReport.ScriptText().SetLines({QStringLiteral("begin"), QString(), QStringLiteral("end.")});
  for (std::string_view event : {"OnRunDialogs", "OnStartReport", "OnStopReport"})
    SetStringProp(FReport, event, QString());
}

// The report is cleared before the file is looked for, so a missing file leaves it empty. With
// `exceptionIfNotFound` false that gives false; with true the failed open raises the exception.
bool TfrxReportFile::LoadFromFile(const QString& fileName, bool exceptionIfNotFound) {
  Clear();
  FFileName.clear();
  const bool exists = QFileInfo::exists(fileName) && QFileInfo(fileName).isFile();
  if (!exists && !exceptionIfNotFound) return false;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Cannot open file \"%1\". %2")
                        .arg(QFileInfo(fileName).absoluteFilePath(), file.errorString()));
  // Set before reading, because a relative parent template is resolved against this name.
  FFileName = fileName;
  LoadFromStream(file);
  return exists;
}

void TfrxReportFile::LoadFromOpenFile(QIODevice& file, const QString& fileName) {
  Clear();
  FFileName = fileName;
  LoadFromStream(file);
}

// An Exception from the read is recorded and does not leave at once: the steps after it still run,
// so the saved settings return after a failed load too.
void TfrxReportFile::LoadFromStream(QIODevice& stream) {
  FErrors.clear();
  // The outermost load starts afresh; a nested load of a parent template only adds its failure.
  if (FLoadChain.isEmpty()) FLoadFailed = false;

  // What a template must not change.
  TfrxReport saved;
  TfrxEngineOptions& savedEngine = saved.EngineOptions();
  TfrxPreviewOptions& savedPreview = saved.PreviewOptions();
  CopyPublished(FReport.EngineOptions(), savedEngine);
  CopyPublished(FReport.PreviewOptions(), savedPreview);
  const QString iniFile = FReport.IniFile();
  TfrxComponent* const preview = FReport.Preview();
  const std::int64_t oldStyleProgress = OrdProp(FReport, "OldStyleProgress");
  const bool showProgress = FReport.ShowProgress();
  const bool storeInDFM = FReport.StoreInDFM();

  try {
    LoadComponent(stream);
  } catch (const Exception& error) {
    FErrors.append(error.Message());
    FLoadFailed = true;
  }

  CheckDataPage();
  // The listed options keep what the template gave them; the others return to their values on
  // entry to this method.
  CopyPublished(savedEngine, FReport.EngineOptions(),
                {"ConvertNulls", "IgnoreDevByZero", "DoublePass", "PrintIfEmpty"});
  CopyPublished(
      savedPreview, FReport.PreviewOptions(),
      {"OutlineVisible", "OutlineWidth", "OutlineExpand", "PagesInCache", "ThumbnailVisible"});
  FReport.SetIniFile(iniFile);
  FReport.SetPreview(preview);
  SetOrdProp(FReport, "OldStyleProgress", oldStyleProgress);
  FReport.SetShowProgress(showProgress);
  SetOrdProp(FReport, "StoreInDFM", storeInDFM);
  // SaveToStream stores the password scrambled; from here on the report holds it in plain form, as
  // CheckPassword expects.
  FReport.ReportOptions().Password = UnscramblePassword(FReport.ReportOptions().Password);

  // The saved engine options are already back, so EnableThreadSafe here is the report's own and
  // not the template's. When CheckPassword fails it has reported the errors itself, so they are
  // not reported twice.
  if (FReloading || FReport.EngineOptions().EnableThreadSafe || CheckPassword()) {
    if (!FErrors.isEmpty()) ReportErrorHandler(LoadErrorsText(FErrors));
  }
}

void TfrxReportFile::LoadComponent(QIODevice& stream) {
  Clear();
  TfrxXMLDocument document;
  document.LoadFromStream(stream);
  TfrxXMLItem* root = document.Root();

  // A parent template is loaded first, so the elements of this one update its objects.
  const QString parent = root->GetProp(QStringLiteral("ParentReport"));
  if (!parent.isEmpty()) SetParentReport(parent);

  TfrxXMLSerializer serializer(&stream);
  serializer.SetOwner(&FReport);
  serializer.SetOldFormat(document.OldVersion());
  serializer.SetConsumesItems(true);
  // The serializer is local, so the report must get its former one back on both ways out, or it
  // would keep a pointer to a destroyed object.
  TfrxXMLSerializer* const outer = FReport.XMLSerializer();
  FReport.SetXMLSerializer(&serializer);
  try {
    if (FReport.EngineOptions().EnableThreadSafe) {
      // Only the reading of the components is locked. The parent was loaded above, outside the
      // lock, because its load takes the same mutex and a std::mutex must not be locked twice by
      // one thread.
      const std::lock_guard lock(TemplateLoadLock());
      serializer.ReadRootComponent(&FReport, root);
    } else {
      serializer.ReadRootComponent(&FReport, root);
    }
  } catch (...) {
    FErrors.append(serializer.Errors());
    FReport.SetXMLSerializer(outer);
    throw;
  }
  FErrors.append(serializer.Errors());
  FReport.SetXMLSerializer(outer);
}

bool TfrxReportFile::CheckPassword() {
  TfrxReportOptions& options = FReport.ReportOptions();
  if (CheckTemplatePassword(options.Password, options.PrevPassword, options.HiddenPassword,
                            FCallbacks.AskPassword))
    return true;
  // The protected content goes before anything is shown, so even an error that is raised
  // (simReThrow) leaves nothing of it in the report.
  FErrors.append(QStringLiteral("Invalid password"));
  const QStringList errors = FErrors;
  Clear();
  ReportErrorHandler(LoadErrorsText(errors));
  return false;
}

void TfrxReportFile::ReportErrorHandler(const QString& text) {
  switch (FReport.EngineOptions().NewSilentMode) {
    case TfrxSilentMode::simMessageBoxes:
      if (FCallbacks.ShowError) FCallbacks.ShowError(QStringLiteral("Ошибка"), text);
      break;
    case TfrxSilentMode::simSilent: break;
    case TfrxSilentMode::simReThrow: throw Exception(text);
  }
}

void TfrxReportFile::SaveToFile(const QString& fileName) {
  // The relative path is set on the report itself and stays there after the save.
  if (IsAbsoluteTemplatePath(FReport.ParentReport()))
    FReport.SetParentReport(RelativeParentTemplatePath(FReport.ParentReport(), fileName));
  SaveFileAtomically(fileName, [this](QIODevice& file) { SaveToStream(file); });
}

void TfrxReportFile::SaveToStream(QIODevice& stream, bool saveChildren, bool saveDefaultValues) {
  TfrxReportOptions& options = FReport.ReportOptions();
  const QString password = options.Password;
  options.PrevPassword = password;
  options.Password = ScramblePassword(password);
  TfrxComponent* const preview = FReport.Preview();
  FReport.SetPreview(nullptr);
  // The serializer reads the live report, so password and preview are changed in place; the
  // destructor puts them back even when writing throws.
  struct Restore {
    TfrxReport& Report;
    QString Password;
    TfrxComponent* Preview;
    ~Restore() {
      Report.ReportOptions().Password = Password;
      Report.SetPreview(Preview);
    }
  } restore{FReport, password, preview};

  TfrxXMLSerializer serializer(&stream);
  serializer.SetOwner(&FReport);
  serializer.SetSerializeDefaultValues(saveDefaultValues);
  TfrxReport* const parent = FParentReport.get();
  if (parent) {
    // The report's own name, in any letter case, stands for the parent copy itself; other names
    // are searched within it. The lambda holds a plain pointer, so FParentReport must not be
    // replaced during the write.
    serializer.SetOnGetAncestor([this, parent](const QString& name) -> TfrxPersistent* {
      if (name.compare(FReport.Name(), Qt::CaseInsensitive) == 0) return parent;
      return parent->FindObject(name);
    });
  }
  serializer.WriteRootComponent(&FReport, saveChildren, nullptr, false);
}

// Adds ADO queries and tables missing from the enabled data sets. When the report has no data
// page, it also creates one in front and moves the dialog components onto it.
void TfrxReportFile::CheckDataPage() {
  // Collected before anything moves, so the loops below do not walk a tree that is changing.
  std::vector<TfrxComponent*> all;
  FReport.ForEachDescendant([&all](TfrxComponent* c) { all.push_back(c); });

  for (TfrxComponent* c : all) {
    if (!DerivesFrom(c->ClassInfo(), "TfrxADOQuery") &&
        !DerivesFrom(c->ClassInfo(), "TfrxADOTable"))
      continue;
    auto* dataSet = static_cast<TfrxDataSet*>(c);
    bool listed = false;
    for (int i = 0; i < FReport.EnabledDataSets().Count(); ++i)
      listed = listed || FReport.EnabledDataSets().Items(i).DataSet() == dataSet;
    if (!listed) FReport.EnabledDataSets().Add(dataSet);
  }

  for (TfrxComponent* page : FReport.Objects())
    if (DerivesFrom(page->ClassInfo(), "TfrxDataPage")) return;

  const std::vector<TfrxComponent*> pages = FReport.Objects();
  auto* dataPage = FReport.Add(std::make_unique<TfrxDataPage>());
  dataPage->CreateUniqueName();
  for (TfrxComponent* page : pages) {  // behind the data page, in their order
    // Detached first, so the report no longer owns the page when the unique_ptr takes it. With
    // pages A, B and new page D the order goes A B D, then B D A, then D A B.
    page->SetParent(nullptr);
    FReport.Add(std::unique_ptr<TfrxComponent>(page));
  }

  int index = 0;
  for (TfrxComponent* c : all) {
    if (!DerivesFrom(c->ClassInfo(), "TfrxDialogComponent")) continue;
    c->SetParent(dataPage);
    c->SetTop(20);
    // Lays the components out in one row: Left is 60, 124, 188 and so on.
    c->SetLeft(60 + 64 * index++);
  }
}

void TfrxReportFile::DropParentReport() { FParentReport.reset(); }

// An empty name ends the inheritance but keeps the objects. Otherwise the parent is loaded into
// this report, copied, and marked inherited, ready for the template's own elements to be read over
// it.
void TfrxReportFile::SetParentReport(const QString& value) {
  if (value.isEmpty()) {
    MarkInherited(FReport, false);
    FReport.SetParentReport(QString());
    DropParentReport();
    return;
  }
  const QString savedFileName = FFileName;
  TfrxXMLSerializer* const savedSerializer = FReport.XMLSerializer();
  // A callback takes over finding and loading the parent, so the path search and the checks for
  // repeats and depth below do not apply.
  if (FCallbacks.OnLoadTemplate) {
    FCallbacks.OnLoadTemplate(FReport, value);
  } else {
    const QString path = ResolveParentTemplatePath(value, FFileName, FApplicationDir);
    const QString key = TemplateFileKey(path);
    // A template that is, directly or through others, its own parent would load forever; the
    // repeated parent is treated like a missing file.
    if (FLoadChain.contains(key) || (!FFileName.isEmpty() && TemplateFileKey(FFileName) == key)) {
      Clear();
    } else if (FLoadChain.size() >= kMaxParentTemplates) {
      throw Exception(QStringLiteral("Too many nested parent templates"));
    } else {
      FLoadChain.append(key);
      try {
        LoadFromFile(path);
      } catch (...) {
        // Popped on failure too, since LoadFromStream takes an empty chain as the sign of an
        // outermost load.
        FLoadChain.removeLast();
        throw;
      }
      FLoadChain.removeLast();
    }
  }
  auto copy = std::make_unique<TfrxReport>();
  // Copied before the template's own elements are read, so the copy shows the parent alone. If the
  // parent has a parent, this replaces the copy made for that one.
  AssignAll(*copy, FReport, true);
  FParentReport = std::move(copy);

  FFileName = savedFileName;
  MarkInherited(FReport, true);
  // Set after the load, whose Clear empties this name.
  FReport.SetParentReport(value);
  FReport.SetXMLSerializer(savedSerializer);
}

// Copies through an in-memory XML stream. Default values are written too, so that a property at
// its default in the source also overwrites a different value in the target.
void AssignAll(TfrxComponent& target, TfrxComponent& source, bool streaming) {
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  {
    TfrxXMLSerializer writer(&buffer);
    writer.SetOwner(&source);
    writer.SetSerializeDefaultValues(true);
    writer.WriteRootComponent(&source, true, nullptr, streaming);
  }
  buffer.seek(0);
  target.ClearObjects();
  TfrxXMLSerializer reader(&buffer);
  reader.SetOwner(&target);
  reader.ReadRootComponent(&target);
}

void MarkInherited(TfrxComponent& root, bool value) {
  root.SetIsAncestor(value);
  root.ForEachDescendant([value](TfrxComponent* c) { c->SetIsAncestor(value); });
}

QString LoadErrorsText(const QStringList& errors) {
  return QStringLiteral("Были обнаружены следующие ошибки:") + QStringLiteral("\r\n") +
         errors.join(QStringLiteral("\r\n"));
}

// One lock for the whole process, created on first use, which C++ makes thread-safe for a local
// static.
std::mutex& TemplateLoadLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace zarvel
