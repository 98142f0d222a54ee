/*
 * Two side panels over the same kind of page store: an outline tree and a column of page pictures.
 * Neither moves the view; a click emits GoTo and the connected code does the rest. Tree items
 * carry their target page and top in data roles, written on Reload and read back on a click. The
 * picture list asks its model, which draws a page on first request and caches it. Both show the
 * store as it was at the last Reload, so call that after its pages change.
 */
#include "kit/ui/preview/side_panels.h"

#include "base/exception.h"
#include "fp3/preview_pages.h"
#include "kit/draw/page_drawing.h"
#include "kit/ui/ui_texts.h"
#include "xml/xml_item.h"

#include <QHeaderView>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace zarvel {

namespace {

constexpr int kPageRole = Qt::UserRole;
constexpr int kTopRole = Qt::UserRole + 1;
// Thumbnails kept drawn; those out of sight longest are dropped first.
constexpr int kThumbnailCache = 200;

// A null `into` puts the items at the top level. Siblings keep their order because one pass of the
// outer loop adds every child of a node; the stack only decides whose children are filled in next.
void AddOutlineItems(const TfrxXMLItem& parent, QTreeWidgetItem* into, QTreeWidget& tree) {
  // An explicit stack keeps deep outlines off the call stack.
  std::vector<std::pair<const TfrxXMLItem*, QTreeWidgetItem*>> work{{&parent, into}};
  while (!work.empty()) {
    auto [xml, widget] = work.back();
    work.pop_back();
    for (int i = 0; i < xml->Count(); ++i) {
      const TfrxXMLItem* child = xml->GetItems(i);
      auto* item = widget ? new QTreeWidgetItem(widget) : new QTreeWidgetItem(&tree);
      item->setText(0, child->GetProp(QStringLiteral("text")));
      item->setData(0, kPageRole, child->GetProp(QStringLiteral("page")).toInt());
      item->setData(0, kTopRole, child->GetProp(QStringLiteral("top")).toDouble());
      if (child->Count() > 0) work.emplace_back(child, item);
    }
  }
}

}  // namespace

OutlinePanel::OutlinePanel(TfrxPreviewPages& pages, QWidget* parent)
    : QTreeWidget(parent), FPages(pages) {
  setObjectName(QStringLiteral("OutlineTree"));
  setHeaderHidden(true);
  setColumnCount(1);
  connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    if (item) emit GoTo(item->data(0, kPageRole).toInt(), item->data(0, kTopRole).toDouble());
  });
  connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    if (item) emit GoTo(item->data(0, kPageRole).toInt(), item->data(0, kTopRole).toDouble());
  });
}

void OutlinePanel::Reload(bool expand) {
  clear();
  if (const TfrxXMLItem* root = FPages.FindSection(QStringLiteral("outline")))
    AddOutlineItems(*root, nullptr, *this);
  if (expand) expandAll();
}

ThumbnailModel::ThumbnailModel(TfrxPreviewPages& pages, QObject* parent)
    : QAbstractListModel(parent), FPages(pages) {}

// Pictures are cached by page number alone, so they must go when other pages take those numbers.
// Row count and bounds checks use the copied FCount until the next reset.
void ThumbnailModel::Reload() {
  beginResetModel();
  FCount = FPages.Count();
  FImages.clear();
  FAges.clear();
  endResetModel();
}

int ThumbnailModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : FCount;
}

QImage ThumbnailModel::Thumbnail(int page) const {
  const auto it = FImages.constFind(page);
  if (it != FImages.cend()) {
    // FAges holds the same pages as FImages, each once. Without this removal a second entry would
    // stay behind and later evict a picture still in use.
    FAges.remove(page);
    FAges.push_front(page);
    return *it;
  }
  QPoint size;
  try {
    size = FPages.GetPageSize(page);
  } catch (const Exception&) {}
  // Also reached when GetPageSize throws, since size then stays 0 by 0. With 794 by 1123 the scale
  // is 120 / 794, about 0.151, and the picture is 120 by 170.
  if (size.x() <= 0 || size.y() <= 0) size = QPoint(794, 1123);
  const double scale = double(kWidth) / size.x();
  QImage image(kWidth, int(std::lround(size.y() * scale)), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    // The enclosing block ends the painter before the image is stored and shared.
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    DrawPageOptions options;
    options.ScaleX = options.ScaleY = scale;
    try {
      DrawPage(FPages, page, painter, options);
    } catch (const Exception&) {}
    painter.setPen(Qt::darkGray);
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
  }
  FImages.insert(page, image);
  FAges.push_front(page);
  while (static_cast<int>(FAges.size()) > kThumbnailCache) {
    FImages.remove(FAges.back());
    FAges.pop_back();
  }
  return image;
}

QVariant ThumbnailModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= FCount) return {};
  switch (role) {
    case Qt::DisplayRole: return QString::number(index.row() + 1);
    case Qt::DecorationRole: return Thumbnail(index.row());
    // A fixed 136 by 204, answered without drawing the page.
    case Qt::SizeHintRole: return QSize(kWidth + 16, int(kWidth * 1.5) + 24);
    default: return {};
  }
}

ThumbnailPanel::ThumbnailPanel(TfrxPreviewPages& pages, QWidget* parent)
    : QWidget(parent), FModel(new ThumbnailModel(pages, this)), FList(new QListView(this)) {
  setObjectName(QStringLiteral("ThumbnailPanel"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FList);
  FList->setObjectName(QStringLiteral("ThumbnailList"));
  FList->setModel(FModel);
  FList->setViewMode(QListView::IconMode);
  // Icon mode by itself flows left to right, wraps and lets items be dragged; these three settings
  // make one fixed column.
  FList->setFlow(QListView::TopToBottom);
  FList->setWrapping(false);
  FList->setMovement(QListView::Static);
  FList->setIconSize(QSize(ThumbnailModel::kWidth, int(ThumbnailModel::kWidth * 1.5)));
  // Uniform sizes: the list asks only the rows in sight for their pictures.
  FList->setUniformItemSizes(true);
  FList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(FList, &QListView::clicked, this,
          [this](const QModelIndex& index) { emit GoTo(index.row()); });
  connect(FList, &QListView::activated, this,
          [this](const QModelIndex& index) { emit GoTo(index.row()); });
}

void ThumbnailPanel::Reload() { FModel->Reload(); }

void ThumbnailPanel::SetCurrentPage(int page) {
  if (page < 0 || page >= FModel->rowCount()) return;
  const QModelIndex index = FModel->index(page);
  // Silences only the list's own signals; its selection model is a separate object, so the
  // highlight still follows.
  const QSignalBlocker blocker(FList);
  FList->setCurrentIndex(index);
  if (isVisible()) FList->scrollTo(index);
}

}  // namespace zarvel
