#pragma once
#include <QPersistentModelIndex>
#include <QTreeWidget>

#include "run/Job.h"

class QMenu;

// lv1: the image list in report style. A row is its caption ("NO." + number) and four
// sub-items (address, information, pixel size, site); the last, untitled column stays
// empty. Rows are never renumbered.
class ImageList : public QTreeWidget {
    Q_OBJECT
public:
    explicit ImageList(QWidget* parent = nullptr);
    ~ImageList() override;

    void addRow(const ImageRow& row);
    ImageRow rowAt(int index) const;
    int rowCount() const { return topLevelItemCount(); }
    int selectedRow() const;   // -1 when no row is selected
    void deleteRow(int index);

    // The row whose picture the single-picture browser shows (-1: none). It follows its
    // row while other rows are deleted, and is gone with it: deleted, or the list emptied
    // or filled anew (pictureRowGone).
    void setPictureRow(int index);
    int pictureRow() const;

    // The pop-up menu shown on a right click (pm1).
    void setPopupMenu(QMenu* menu) { m_popup = menu; }

signals:
    // Any click with the left button, on a row or on the empty area below the rows.
    void listClicked();
    // The row whose picture is shown has left the list.
    void pictureRowGone();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitAddressColumn();
    void fitInfoColumn(QTreeWidgetItem* item);
    void checkPictureRow();   // emits pictureRowGone when the shown row has gone
    QMenu* m_popup = nullptr;
    QPersistentModelIndex m_pictureRow;
    bool m_pictureShown = false;
};
