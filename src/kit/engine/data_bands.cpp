// Data bands: records of their data sets, groups, headers and footers, details.

#include "kit/engine/engine_core.h"

#include "fp3/outline.h"
#include "fp3/preview_pages.h"
#include "fp3/property_access.h"
#include "fr3/classes/bands.h"
#include "fr3/classes/data_set_registry.h"
#include "fr3/classes/report.h"

#include <algorithm>

namespace zarvel {

// Looks by name, ignoring case, in the run's options, then the report's enabled data sets, then
// the global registry, so a set passed in the options takes the place of the report's own. A miss
// is cached as well: later calls with that name return null without searching again.
TfrxDataSet* ReportEngine::FindDataSet(const QString& userName) {
  if (userName.isEmpty()) return nullptr;
  const QString key = userName.toLower();
  if (const auto found = FDataSets.constFind(key); found != FDataSets.constEnd()) return *found;
  TfrxDataSet* result = nullptr;
  for (TfrxDataSet* dataSet : FOptions.DataSets)
    if (dataSet && dataSet->UserName().compare(userName, Qt::CaseInsensitive) == 0) {
      result = dataSet;
      break;
    }
  if (!result)
    if (TfrxDataSetItem* item = FReport.EnabledDataSets().Find(userName)) result = item->DataSet();
  if (!result) result = TfrxDataSetRegistry::Instance().Find(userName, &FReport);
  FDataSets.insert(key, result);
  return result;
}

// A data set of the options replaces even one bound directly to the band if the user names match.
// The band's DataSetName counts when nothing is bound.
TfrxDataSet* ReportEngine::BandDataSet(const BandInfo& band) {
  if (!band.Band->InheritsFrom(TfrxDataBand::StaticClass())) return nullptr;
  auto& dataBand = static_cast<TfrxDataBand&>(*band.Band);
  if (TfrxDataSet* bound = dataBand.DataSet()) {
    for (TfrxDataSet* dataSet : FOptions.DataSets)
      if (dataSet && dataSet->UserName().compare(bound->UserName(), Qt::CaseInsensitive) == 0)
        return dataSet;
    return bound;
  }
  return FindDataSet(band.DataSetName);
}

QString ReportEngine::DataSetFilter(const QString& userName) {
  const QString key = userName.toLower();
  if (const auto found = FFilters.constFind(key); found != FFilters.constEnd()) return *found;
  QString filter;
  FReport.ForEachDescendant([&](TfrxComponent* object) {
    // The walk cannot be stopped from here, so once a filter is found the remaining objects are
    // passed over.
    if (!filter.isEmpty() || !object->InheritsFrom(TfrxDataSet::StaticClass())) return;
    if (static_cast<TfrxDataSet*>(object)->UserName().compare(userName, Qt::CaseInsensitive) != 0)
      return;
    if (OrdProp(*object, "Filtered") != 0) filter = StrProp(*object, "Filter").trimmed();
  });
  FFilters.insert(key, filter);
  return filter;
}

// Leaves the cursor on the current record if it passes, else on the next one that does, or at the
// end. A cursor with a record list needs none of this, as its list is already filtered.
void ReportEngine::SkipFiltered(Cursor& cursor) {
  if (cursor.Filter.isEmpty() || cursor.Records) return;
  while (!cursor.Eof() && Step()) {
    const QVariant pass = Calc(cursor.Filter, cursor.Band);
    // A Boolean result is taken as it is; anything else passes when its number is not 0, so text
    // that is no number fails.
    if (pass.typeId() == QMetaType::Bool ? pass.toBool() : pass.toDouble() != 0) return;
    MoveNext(*cursor.DataSet);
  }
}

// Finds a band's data set and filter once and keeps them, because a detail band is opened again
// for each record of its master.
ReportEngine::BandSource& ReportEngine::SourceOf(BandInfo& band) {
  const auto found = FBandSources.find(&band);
  if (found != FBandSources.end()) return found->second;
  BandSource source;
  source.DataSet = BandDataSet(band);
  if (source.DataSet) {
    // Null for other kinds of data set. Those cannot jump to a record by number here, so they get
    // no index and are scanned with the filter.
    source.Seekable = dynamic_cast<TfrxEngineDataSet*>(source.DataSet);
    source.Filter = DataSetFilter(source.DataSet->UserName());
    if (!source.Filter.isEmpty() && source.Seekable)
      source.Index = FilterIndex(*source.DataSet, source.Filter, source.Key);
  }
  return FBandSources.emplace(&band, std::move(source)).first->second;
}

// Prepares one of three walks: counted rows without a data set, a list of record numbers from the
// filter index, or a scan from the first record. False means the data set was not found; an empty
// one still returns true, so callers must test Eof as well.
bool ReportEngine::OpenCursor(DataNode& node, Cursor& cursor) {
  BandInfo& band = *node.Band;
  cursor.Band = band.Band;
  const bool bound =
      band.Band->InheritsFrom(TfrxDataBand::StaticClass()) &&
      (static_cast<TfrxDataBand*>(band.Band)->DataSet() || !band.DataSetName.isEmpty());
  if (!bound) {
    // A negative RowCount prints no rows.
    cursor.RowCount = std::max(0, band.RowCount);
    cursor.Row = 0;
    return true;
  }
  const BandSource& source = SourceOf(band);
  cursor.DataSet = source.DataSet;
  if (!cursor.DataSet) {
    AddError(band.Band, QStringLiteral("data set not found"), band.DataSetName);
    return false;
  }
  cursor.Seekable = source.Seekable;
  cursor.Filter = source.Filter;
  if (source.Index) {
    // The key is calculated at each opening, so a detail gets the records that match its master's
    // current record.
    const auto found = source.Index->constFind(Calc(source.Key, cursor.Band).toString());
    // A key without matches points at an empty list, not null, since null Records would mean that
    // the cursor has no index.
    cursor.Records = found == source.Index->constEnd() ? &FNoRecords : &*found;
    cursor.Index = 0;
    if (!cursor.Eof()) cursor.Seekable->GoToRecord((*cursor.Records)[0]);
    return true;
  }
  MoveFirst(*cursor.DataSet);
  SkipFiltered(cursor);
  return true;
}

void ReportEngine::NextRecord(Cursor& cursor) {
  // Noted before the move, because RunDataNode goes back to this record to print group footers.
  cursor.Previous = cursor.RecNo();
  if (cursor.Records) {
    // Past the last entry the data set is not moved; Index alone marks the end.
    if (++cursor.Index < cursor.Records->size())
      cursor.Seekable->GoToRecord((*cursor.Records)[cursor.Index]);
    return;
  }
  if (!cursor.DataSet) {
    ++cursor.Row;
    return;
  }
  MoveNext(*cursor.DataSet);
  SkipFiltered(cursor);
}

// True when at least one top data band is bound to a data set and none of those has a record. A
// data set that is not found counts as empty. The check opens real cursors and so moves the data
// sets.
bool ReportEngine::PageDataEmpty(PageBands& page) {
  bool bound = false;
  for (DataNode* master : page.Masters) {
    Cursor cursor;
    const bool opened = OpenCursor(*master, cursor);
    if (opened && !cursor.DataSet) continue;  // rows without a data set
    bound = true;
    if (opened && !cursor.Eof()) return false;
  }
  return bound;
}

// Builds a name unique to one printed group from the header, the records around it and the values
// of the groups down to this one. Header G under record 2 with group values A and B gives
// "G.2/A/B" for the inner group.
QString ReportEngine::DrillName(const DataNode& node, std::size_t group,
                                const std::vector<QVariant>& values) {
  const BandInfo& header = *node.Groups[group].Header;
  QString name = header.DrillName.isEmpty() ? header.Band->Name() : header.DrillName;
  name += u'.';
  name += FDrillScope;
  for (std::size_t g = 0; g <= group; ++g) {
    if (g > 0) name += u'/';
    name += values[g].toString();
  }
  return name;
}

bool ReportEngine::DrillExpanded(const BandInfo& header, const QString& drillName) const {
  const bool toggled = FOptions.DrillState && FOptions.DrillState->contains(drillName);
  // A name in DrillState flips the header's default: a group that starts expanded is then
  // collapsed, and the other way round.
  return header.ExpandDrillDown != toggled;
}

// True if one detail has a record, and also if there are no details, so a plain data band is not
// taken for one with empty details.
bool ReportEngine::DetailHasRecords(DataNode& node) {
  for (DataNode* detail : node.Details) {
    Cursor cursor;
    if (OpenCursor(*detail, cursor) && !cursor.Eof()) return true;
  }
  return node.Details.empty();
}

// Closes the open groups from the innermost out to `from`. The caller must first put the data set
// on the group's last record, since the footers read their values from it.
void ReportEngine::ShowGroupFooters(DataNode& node, std::vector<GroupState>& groups,
                                    std::size_t from) {
  for (std::size_t g = groups.size(); g-- > from;) {
    GroupState& state = groups[g];
    if (!state.Open) continue;
    const GroupNode& group = node.Groups[g];
    // A footer that hides for a single record is skipped when the group had exactly one.
    const bool footerShown =
        !state.Hidden && (!state.Collapsed || group.Header->ShowFooterIfDrillDown) &&
        !(group.Footer && group.Footer->HideIfSingleDataRecord && state.Records == 1);
    if (group.Footer && footerShown) ShowBand(group.Footer);
    // Done even when the footer was not shown, or its totals would run on into the next group.
    if (group.Footer) ResetAggregates(*group.Footer);
    std::erase_if(FReprinted, [&](const Reprinted& r) { return r.Band == group.Header; });
    if (state.Outline) FPages.Outline().LevelUp();
    // Released after the footer, so that the footer is kept together with its group.
    if (state.Keep) PopKeep();
    if (group.Header->ResetPageNumbers) FPages.ResetLogicalPageNumber();
    // Clears Open, which makes RunDataNode open the group again at the next record.
    state = GroupState{};
  }
}

// Prints one data band for all its records: header, then for each record the group changes, the
// band and, by recursion, its details, and last the remaining group footers and the footer.
// Nothing is printed, not even the header, when there are no records. Each PushKeep here is paired
// with a later PopKeep.
void ReportEngine::RunDataNode(DataNode& node) {
  if (FStopped) return;
  Cursor cursor;
  if (!OpenCursor(node, cursor) || cursor.Eof()) return;
  BandInfo& band = *node.Band;

  bool keepHeader = false;
  if (node.Header) {
    // This hold lasts until the first record has been printed with its details, so the header is
    // not left alone at the bottom of a page.
    keepHeader = band.KeepHeader;
    if (keepHeader) PushKeep();
    ShowBand(node.Header);
    if (node.Header->ReprintOnNewPage) FReprinted.push_back({node.Header, FLeftOffset});
  }
  std::vector<GroupState> groups(node.Groups.size());
  int line = 0;
  int column = 0;
  double rowTop = 0;
  double rowHeight = 0;
  bool keepFooter = false;
  while (!cursor.Eof() && Step()) {
    // Groups: the outermost group whose value changed closes with every group inside it.
    std::size_t changed = groups.size();
    std::vector<QVariant> values(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
      values[g] = Calc(node.Groups[g].Header->Condition, node.Groups[g].Header->Band);
      // A closed group counts as changed, so the first record opens them all. The loop goes on
      // after a change because the values of the inner groups are needed below.
      if (changed == groups.size() && (!groups[g].Open || values[g] != groups[g].Value))
        changed = g;
    }
    if (changed < groups.size()) {
      if (groups[changed].Open) {
        // Footers show the values of the group's last record.
        const int current = cursor.RecNo();
        cursor.GoTo(cursor.Previous);
        // A row of columns that is not full must be passed first, or the footer would print over
        // it.
        if (column > 0) {
          FCurY = rowTop + rowHeight;
          column = 0;
        }
        ShowGroupFooters(node, groups, changed);
        cursor.GoTo(current);
      }
      for (std::size_t g = changed; g < groups.size(); ++g) {
        BandInfo* header = node.Groups[g].Header;
        GroupState& state = groups[g];
        state.Open = true;
        state.Value = values[g];
        // Groups inside a collapsed drill-down group print nothing.
        state.Hidden = g > 0 && (groups[g - 1].Collapsed || groups[g - 1].Hidden);
        // A hidden group stays open with its value, so a later change is still noticed, but it
        // holds no keep and no outline level to undo.
        if (state.Hidden) continue;
        state.Keep = header->KeepTogether;
        if (state.Keep) PushKeep();
        if (header->DrillDown) {
          // Each printed header carries the name a click on it toggles.
          const QString name = DrillName(node, g, values);
          state.Collapsed = !DrillExpanded(*header, name);
          const QString templateName = header->DrillName;
          // The name is set on the band itself just while it is shown; the template's name is put
          // back afterwards.
          SetStrProp(*header->Band, "DrillName", name);
          state.Outline = ShowBand(header, !state.Collapsed || header->ShowChildIfDrillDown);
          SetStrProp(*header->Band, "DrillName", templateName);
        } else {
          state.Outline = ShowBand(header);
        }
        if (header->ReprintOnNewPage) FReprinted.push_back({header, FLeftOffset});
      }
    }

    // The innermost group is enough to ask, as hiding is passed down from each group to the next.
    const bool hidden = !groups.empty() && (groups.back().Collapsed || groups.back().Hidden);
    if (hidden && (band.PrintIfDetailEmpty || DetailHasRecords(node))) {
      // A record of a collapsed group counts in the totals without being printed.
      AccumulateAggregates(band);
      for (GroupState& state : groups) ++state.Records;
      if (cursor.DataSet) ++FDataRecords;
    } else if (band.PrintIfDetailEmpty || DetailHasRecords(node)) {
      // Numbers the printed records from 1; records of collapsed groups take no number.
      FLine = ++line;
      if (cursor.DataSet) ++FDataRecords;
      // Drill names of groups below this record name it.
      const QString scope = FDrillScope;
      FDrillScope += QString::number(cursor.RecNo()) + u'/';
      if (band.KeepFooter && node.Footer) {
        // The hold moves from record to record, so in the end the last one stays together with the
        // footer.
        if (keepFooter) PopKeep();
        PushKeep();
        keepFooter = true;
      }
      bool outline = false;
      if (band.Columns > 1) {
        // Records go across the columns; the position moves down after the last one.
        const double width = band.ColumnWidth > 0 ? band.ColumnWidth : band.Band->Width();
        if (column == 0) {
          // A row that does not fit starts on a new column or page, unless it is already at the
          // top, where moving on would gain no room.
          if (band.Band->Height() > FreeSpace() && FCurY > FColumnTop + 0.01) NewColumnOrPage();
          rowTop = FCurY;
          rowHeight = 0;
        }
        // The row is as tall as its tallest cell. With a width of 100 and a gap of 10, the third
        // column starts 220 to the right of the first.
        rowHeight = std::max(
            rowHeight, ShowBandAt(&band, rowTop, ColumnLeft() + column * (width + band.ColumnGap)));
        if (++column == band.Columns) {
          column = 0;
          FCurY = rowTop + rowHeight;
        }
      } else {
        if (band.KeepTogether) PushKeep();
        outline = ShowBand(&band);
      }
      AccumulateAggregates(band);
      for (GroupState& state : groups) ++state.Records;
      for (DataNode* detail : node.Details) {
        RunDataNode(*detail);
        // The details count their own lines in FLine, so this band's number is put back after
        // each.
        FLine = line;
      }
      if (band.Columns <= 1 && band.KeepTogether) PopKeep();
      // Left open until now so that the outline entries of the details come under this record.
      if (outline) FPages.Outline().LevelUp();
      if (band.FooterAfterEach && node.Footer) {
        ShowBand(node.Footer);
        ResetAggregates(*node.Footer);
      }
      if (keepHeader) {
        PopKeep();
        keepHeader = false;
      }
      FDrillScope = scope;
    }
    NextRecord(cursor);
  }
  // Seven records in three columns leave one in the last row; the position still has to move below
  // it.
  if (column > 0) FCurY = rowTop + rowHeight;
  if (keepHeader) PopKeep();
  if (!groups.empty() && cursor.Previous >= 0) {
    // The loop ended past the data, so the last groups close on the last record, as they do at a
    // change of group.
    cursor.GoTo(cursor.Previous);
    ShowGroupFooters(node, groups, 0);
  }
  // Taken off before the footer is shown, so the header is no longer listed for reprinting if the
  // footer starts a new page.
  std::erase_if(FReprinted, [&](const Reprinted& r) { return r.Band == node.Header; });
  if (node.Footer && !band.FooterAfterEach) {
    ShowBand(node.Footer);
    ResetAggregates(*node.Footer);
  }
  if (keepFooter) PopKeep();
}

}  // namespace zarvel
