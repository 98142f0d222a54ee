/*
 * Keeps the process-wide list of live export filters and lets callers read and change a filter's
 * settings by name. Each option holds a pointer to the member it stands for, so SetOption writes
 * straight into the filter, and OptionValue shows the member's current value even after a plain
 * setter changed it. The base constructor declares its options before a derived one can add more.
 * List and options are used without a lock, so callers keep to one thread.
 */
#include "fp3/export_filter.h"

#include <algorithm>

namespace zarvel {

namespace {

// Built on first use, so a filter that is itself a static object can register during start-up. The
// list is complete before that filter is, and is therefore destroyed after it.
std::vector<TfrxCustomExportFilter*>& FilterList() {
  static std::vector<TfrxCustomExportFilter*> list;
  return list;
}

// Leaves `value` alone when the text is none of the listed words. Case and outer spaces do not
// count: " Yes " gives true, while "2" returns false.
bool ParseSwitch(const QString& text, bool& value) {
  const QString t = text.trimmed().toLower();
  if (t == u"true" || t == u"1" || t == u"yes" || t == u"on")
    value = true;
  else if (t == u"false" || t == u"0" || t == u"no" || t == u"off")
    value = false;
  else
    return false;
  return true;
}

}  // namespace

const std::vector<TfrxCustomExportFilter*>& ExportFilters() { return FilterList(); }

TfrxCustomExportFilter::TfrxCustomExportFilter() {
  // The derived part does not exist yet, so the pure virtuals of a listed filter can be called
  // only once its own constructor has run.
  FilterList().push_back(this);
  AddOption(QStringLiteral("DataOnly"), QStringLiteral("only the objects inside data bands"),
            FDataOnly);
  AddOption(QStringLiteral("SuppressPageHeadersFooters"),
            QStringLiteral("continuous output without repeated page headers and footers"),
            FSuppressPageHeadersFooters);
  AddOption(QStringLiteral("OpenAfterExport"), QStringLiteral("open the file when written"),
            FOpenAfterExport);
}

TfrxCustomExportFilter::~TfrxCustomExportFilter() {
  auto& list = FilterList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TfrxCustomExportFilter::StartPage(TfrxReportPage& /*page*/, int /*index*/) {}

void TfrxCustomExportFilter::FinishPage(TfrxReportPage& /*page*/, int /*index*/) {}

void TfrxCustomExportFilter::AddOption(const QString& name, const QString& description,
                                       bool& target) {
  FOptions.push_back({name, description, &target, {}});
}

void TfrxCustomExportFilter::AddOption(const QString& name, const QString& description,
                                       int& target) {
  FOptions.push_back({name, description, &target, {}});
}

void TfrxCustomExportFilter::AddOption(const QString& name, const QString& description,
                                       double& target) {
  FOptions.push_back({name, description, &target, {}});
}

void TfrxCustomExportFilter::AddOption(const QString& name, const QString& description,
                                       QString& target, const QStringList& choices) {
  FOptions.push_back({name, description, &target, choices});
}

// The result points into FOptions, so a later AddOption can invalidate it. If two options share a
// name, the first one declared wins.
const TfrxExportOption* TfrxCustomExportFilter::FindOption(const QString& name) const {
  for (const TfrxExportOption& option : FOptions)
    if (option.Name.compare(name, Qt::CaseInsensitive) == 0) return &option;
  return nullptr;
}

bool TfrxCustomExportFilter::SetOption(const QString& name, const QString& value, QString* error) {
  const TfrxExportOption* option = FindOption(name);
  auto fail = [&](const QString& message) {
    if (error) *error = message;
    return false;
  };
  if (!option) return fail(QStringLiteral("unknown option \"%1\"").arg(name));
  const QString badValue =
      QStringLiteral("option %1: invalid value \"%2\"").arg(option->Name, value);
  bool ok = false;
  if (auto* b = std::get_if<bool*>(&option->Target)) {
    bool parsed = false;
    // The branches for switches and numbers parse into a local first, so a bad value leaves the
    // target as it was.
    if (!ParseSwitch(value, parsed)) return fail(badValue);
    **b = parsed;
  } else if (auto* i = std::get_if<int*>(&option->Target)) {
    // Only whole decimal numbers pass: " 300 " gives 300, "1.5" fails.
    const int parsed = value.trimmed().toInt(&ok);
    if (!ok) return fail(badValue);
    **i = parsed;
  } else if (auto* d = std::get_if<double*>(&option->Target)) {
    const double parsed = value.trimmed().toDouble(&ok);
    if (!ok) return fail(badValue);
    **d = parsed;
  } else if (auto* s = std::get_if<QString*>(&option->Target)) {
    // Free text is stored as typed, outer spaces included; only the comparison with the choices
    // trims it.
    if (option->Choices.isEmpty()) {
      **s = value;
    } else {
      const auto match = std::find_if(
          option->Choices.begin(), option->Choices.end(),
          [&](const QString& c) { return c.compare(value.trimmed(), Qt::CaseInsensitive) == 0; });
      if (match == option->Choices.end())
        return fail(
            badValue +
            QStringLiteral(" (one of: %1)").arg(option->Choices.join(QStringLiteral(", "))));
      **s = *match;
    }
  }
  return true;
}

QString TfrxCustomExportFilter::OptionValue(const QString& name) const {
  const TfrxExportOption* option = FindOption(name);
  if (!option) return {};
  return std::visit(
      [](auto* target) -> QString {
        using T = std::remove_pointer_t<decltype(target)>;
        // Switches need their own branch because number() would turn true into "1". A double comes
        // back with six significant digits: 0.1234567 reads as "0.123457".
        if constexpr (std::is_same_v<T, bool>)
          return *target ? QStringLiteral("true") : QStringLiteral("false");
        else if constexpr (std::is_same_v<T, QString>)
          return *target;
        else
          return QString::number(*target);
      },
      option->Target);
}

}  // namespace zarvel
