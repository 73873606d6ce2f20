// A goods tile of the sales screen's goods grid: the item's name, variant (spec name) and price,
// its colour dot and corner tag, and its picture from the picture cache (downloaded once when
// missing). A press anywhere on the tile emits signal_clicked with the table item of its cell.
#pragma once

#include "storage/goodsrow.h"

#include <QWidget>

class QLabel;
class QPixmap;
class QPushButton;
class QTableWidgetItem;

class CustomTableItemWidget2 : public QWidget
{
    Q_OBJECT

public:
    // The tile of the cell of item (not owned). Without parent: the grid takes the tile over when
    // it is put into the cell.
    explicit CustomTableItemWidget2(QTableWidgetItem *item);
    ~CustomTableItemWidget2() override;

    // Shows a goods row as the grid's page look-up read it; the tile reads only the texts it shows
    // (NAME, SPEC_CODE, UNIT_PRICE, the tag and dot colours, TAGWORD, PICTURE_URL, PICTURE_ID).
    void setItemInfo(const GoodsRow &row);
    // Empties the tile.
    void clearItemInfo();

    // The row shown; an empty row on an empty tile.
    const GoodsRow &itemInfo() const { return m_row; }
    QTableWidgetItem *tableItem() const { return m_item; }

    // Side of a tile: 140 px beside a sales screen larger than 1024 x 768, else 110 px.
    static int tileSide(const QWidget *window);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void signal_clicked(QTableWidgetItem *item);

public slots:
    void slot_updateImage(int iRet, QByteArray image);
    void slot_btn_clicked();

private:
    void showPicture(const QPixmap &picture);
    void requestPicture(const QString &url, const QString &pictureId);

    QTableWidgetItem *m_item;
    GoodsRow m_row;
    int m_side;
    QPushButton *m_button;
    QLabel *m_nameLabel;
    QLabel *m_pictureLabel;
    QLabel *m_captionBand;
    QLabel *m_cornerTag;
    QLabel *m_colorDot;
};

// The corner tag: a 96 x 96 picture, the upper-left triangle in the colour with the first
// character of the word in white, turned along the diagonal.
QImage drawCornerTag(const QColor &color, const QString &word);
// A 20 x 20 transparent picture with a filled circle of the colour in its middle.
QImage drawColorDot(const QColor &color);
