#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QTreeWidget>

#include <list>

class QListView;

namespace zarvel {

class TfrxPreviewPages;

// The report's outline as a tree; a click on an item asks to go to its page and position.
class OutlinePanel : public QTreeWidget {
  Q_OBJECT

public:
  explicit OutlinePanel(TfrxPreviewPages& pages, QWidget* parent = nullptr);
  // Rebuilds the tree from the store's outline (nothing is added to a store that has none);
  // `expand` opens every level.
  void Reload(bool expand);

signals:
  // 0-based page and the top in report pixels.
  void GoTo(int page, double top);

private:
  TfrxPreviewPages& FPages;
};

// Small pictures of the pages, drawn only when they come into sight and kept in a bounded cache.
class ThumbnailModel : public QAbstractListModel {
  Q_OBJECT

public:
  static constexpr int kWidth = 120;
  explicit ThumbnailModel(TfrxPreviewPages& pages, QObject* parent = nullptr);
  void Reload();
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

private:
  QImage Thumbnail(int page) const;

  TfrxPreviewPages& FPages;
  int FCount = 0;
  mutable QHash<int, QImage> FImages;
  mutable std::list<int> FAges;  // most recently used first
};

// The thumbnails as a list; a click asks to go to the page.
class ThumbnailPanel : public QWidget {
  Q_OBJECT

public:
  explicit ThumbnailPanel(TfrxPreviewPages& pages, QWidget* parent = nullptr);
  void Reload();
  // Marks the page shown in the page view.
  void SetCurrentPage(int page);

signals:
  void GoTo(int page);

private:
  ThumbnailModel* FModel;
  QListView* FList;
};

}  // namespace zarvel
