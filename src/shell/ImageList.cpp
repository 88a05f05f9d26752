#include "shell/ImageList.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include "files/PictureInfo.h"

namespace {

struct Column {
    const char* heading;
    int width;   // 0: takes the remaining width
};

// "尺寸" stands beside "商品信息", which holds the file size of a parsed picture.
constexpr Column kColumns[] = {
    {"编号", 38}, {"  图片地址", 0}, {"商品信息", 60}, {"尺寸", 62}, {"网站", 53}, {"", 23},
};
enum ColumnIndex { kCaptionColumn, kAddressColumn, kInfoColumn, kPixelsColumn, kSiteColumn };

} // namespace

ImageList::ImageList(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    // A narrow address keeps its end, the picture's own name, which tells rows apart.
    setTextElideMode(Qt::ElideMiddle);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Grid lines between the cells, as a report view draws them.
    setStyleSheet(QStringLiteral(
        "QTreeView::item { padding: 0px 1px; border-right: 1px solid #c8d3e6;"
        " border-bottom: 1px solid #c8d3e6; }"));

    // Small text, so that a caption such as "NO.100" fits the narrow first column.
    QFont small = font();
    small.setPointSizeF(7.5);
    setFont(small);

    QStringList headings;
    for (const Column& c : kColumns) headings << QString::fromUtf8(c.heading);
    setColumnCount(int(headings.size()));
    setHeaderLabels(headings);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(16);
    header()->setSectionsMovable(false);
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        header()->setSectionResizeMode(i, QHeaderView::Interactive);
        if (kColumns[i].width > 0) setColumnWidth(i, kColumns[i].width);
    }
    fitAddressColumn();

    connect(model(), &QAbstractItemModel::rowsRemoved, this, &ImageList::checkPictureRow);
    connect(model(), &QAbstractItemModel::modelReset, this, &ImageList::checkPictureRow);
}

// The model, a child, is emptied after this part of the list is gone: it must not call back.
ImageList::~ImageList()
{
    disconnect(model(), nullptr, this, nullptr);
}

void ImageList::addRow(const ImageRow& row)
{
    auto* item = new QTreeWidgetItem;
    item->setText(kCaptionColumn, row.caption);
    item->setText(kAddressColumn, row.address);
    item->setToolTip(kAddressColumn, row.address);   // whole, however narrow the column
    item->setText(kInfoColumn, row.info);
    item->setToolTip(kInfoColumn, row.info);
    item->setText(kPixelsColumn, sizeText(row.pixels));
    item->setData(kPixelsColumn, Qt::UserRole, row.pixels);
    item->setText(kSiteColumn, row.site);
    addTopLevelItem(item);
    fitInfoColumn(item);
}

ImageRow ImageList::rowAt(int index) const
{
    const QTreeWidgetItem* item = topLevelItem(index);
    if (!item) return {};
    return {item->text(kCaptionColumn), item->text(kAddressColumn), item->text(kInfoColumn),
            item->text(kSiteColumn), item->data(kPixelsColumn, Qt::UserRole).toSize()};
}

int ImageList::selectedRow() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void ImageList::deleteRow(int index)
{
    delete takeTopLevelItem(index);
}

void ImageList::setPictureRow(int index)
{
    m_pictureRow = QPersistentModelIndex(indexFromItem(topLevelItem(index)));
    m_pictureShown = m_pictureRow.isValid();
}

void ImageList::checkPictureRow()
{
    if (!m_pictureShown || m_pictureRow.isValid()) return;
    m_pictureShown = false;
    emit pictureRowGone();
}

int ImageList::pictureRow() const { return m_pictureRow.isValid() ? m_pictureRow.row() : -1; }

void ImageList::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && viewport()->rect().contains(event->position().toPoint()))
        emit listClicked();
}

void ImageList::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_popup) m_popup->popup(event->globalPos());
}

void ImageList::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    fitAddressColumn();
}

void ImageList::fitInfoColumn(QTreeWidgetItem* item)
{
    // A size with where the picture was found ("234K（背景图）") is wider than a size alone:
    // the column grows to show it whole, but leaves the address most of the room.
    const int wanted = sizeHintForIndex(indexFromItem(item, kInfoColumn)).width();
    const int widest = qMax(kColumns[kInfoColumn].width, viewport()->width() / 3);
    if (wanted <= columnWidth(kInfoColumn)) return;
    setColumnWidth(kInfoColumn, qMin(wanted, widest));
    fitAddressColumn();
}

void ImageList::fitAddressColumn()
{
    int fixed = 0;
    for (int i = 0; i < int(std::size(kColumns)); ++i)
        if (i != kAddressColumn) fixed += columnWidth(i);
    setColumnWidth(kAddressColumn, qMax(40, viewport()->width() - fixed));
}
