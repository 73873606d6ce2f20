/*
 * Builds an advert tile. The constructor sizes the picture label from the picture's proportions,
 * lays the two buttons over it and centres it. The tile keeps only the file path, which fileName
 * reduces to the bare name. The preview is handed the pixmap the label shows.
 */
#include "devices/WG_AdPixmap.h"

#include "core/placement.h"
#include "devices/POS_Dlg_Second_Display.h"
#include "ui_WG_AdPixmap.h"

#include <QFileInfo>

namespace {

const QSize TILE_SIZE(300, 200);

} // namespace

WG_AdPixmap::WG_AdPixmap(QPixmap picture, QString filePath, QGridLayout *grid, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::WG_AdPixmap_Class)
    , filePath(std::move(filePath))
{
    Q_UNUSED(grid)
    ui->setupUi(this);
    setFixedSize(TILE_SIZE);

    const int labelWidth = width();
    // The label keeps the tile's full width, and its height comes from aspectRect for that width
    // and the picture's own size.
    const QRect fitted = aspectRect(QRect(0, 0, labelWidth, 0), picture.width(), picture.height());
    ui->lbl_pixmap->setFixedSize(labelWidth, fitted.height());
    ui->lbl_pixmap->setPixmap(picture);
    // The buttons are raised so they stay above the label, which is then moved under them.
    ui->btn_delete->raise();
    ui->btn_preview->raise();
    // With the 300-pixel width the x offset is always 0. A label 150 high sits at y 25; one 260
    // high sits at y -30, so 30 pixels are cut at the top and at the bottom.
    ui->lbl_pixmap->move(
        (width() - ui->lbl_pixmap->width()) / 2, (height() - ui->lbl_pixmap->height()) / 2);
}

WG_AdPixmap::~WG_AdPixmap() = default;

QString WG_AdPixmap::fileName() const
{
    return QFileInfo(filePath).fileName();
}

void WG_AdPixmap::on_btn_preview_clicked()
{
    // The preview takes the label's pixmap rather than reading the file again, so it shows exactly
    // what the tile shows.
    POS_Dlg_Second_Display preview(ui->lbl_pixmap->pixmap(Qt::ReturnByValue), true, this);
    preview.exec();
}

void WG_AdPixmap::on_btn_delete_clicked() { }
