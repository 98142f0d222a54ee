#pragma once

#include <QString>

#include <vector>

namespace zarvel {

class TfrxComponent;

// The alias table of a prepared report: short names (m12, b3) that object records carry instead of
// class names, each naming a source object by its source name ("Page0.Memo1": source page index and
// object name). Aliases are kept sorted and looked up ignoring case; a second alias equal to an
// existing one, ignoring case, is not added. The dictionary owns no objects.
class TfrxDictionary {
public:
  struct Alias {
    QString Name;
    int SourceIndex;  // entry of SourceNames()
  };
  struct Source {
    QString Name;
    TfrxComponent* Object;
  };

  // Appends the source and inserts the alias in sorted position.
  void Add(const QString& name, const QString& sourceName, TfrxComponent* obj);
  // Adds the source under a new alias made by CreateUniqueName and returns that alias.
  QString AddUnique(const QString& base, const QString& sourceName, TfrxComponent* obj);
  // The object named by an alias; nullptr for an unknown alias or one whose object was not found.
  TfrxComponent* GetObject(const QString& name) const;
  // The source name of an alias, or the empty string.
  QString GetSourceName(const QString& name) const;
  bool Exists(const QString& name) const { return IndexOf(name) >= 0; }
  void Clear();

  // Base + i for the first free i, searched from the largest existing member of the series
  // 10000, 5000, 2500, ... 4, 2 (halving, rounding towards zero) or from 1, so a run of n aliases
  // costs about log n probes plus the gap.
  QString CreateUniqueName(const QString& base) const;

  // Aliases in sorted order, as the "dictionary" section lists them.
  const std::vector<Alias>& Names() const { return FNames; }
  const std::vector<Source>& SourceNames() const { return FSourceNames; }

private:
  // Position of the alias in FNames, or -1.
  int IndexOf(const QString& name) const;
  // Position where the alias is or would be inserted.
  std::size_t LowerBound(const QString& name) const;

  std::vector<Alias> FNames;
  std::vector<Source> FSourceNames;
};

}  // namespace zarvel
