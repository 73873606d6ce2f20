// One advert picture of the customer display as a 300 x 200 tile of the settings' advert grid: the
// picture fitted to the tile's width and centred (a tall picture overflows and is cut off), with
// "删除" and "预览" over it. The preview opens the picture as the customer screen shows it; the
// delete button belongs to the owner, which connects btn_delete's clicked() and treats the
// button's parent as the tile.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <memory>

class QGridLayout;

namespace Ui {
class WG_AdPixmap_Class;
}

class WG_AdPixmap : public QWidget
{
    Q_OBJECT

public:
    // filePath: the application directory + "/temp/" + the file name. grid: the owner's layout
    // that will hold the tile (not used by the tile).
    WG_AdPixmap(QPixmap picture, QString filePath, QGridLayout *grid, QWidget *parent);
    ~WG_AdPixmap() override;

    // The file name of the stored path, without its folder.
    QString fileName() const;

public slots:
    // Runs the preview of the tile's picture, modal.
    void on_btn_preview_clicked();
    // Deleting is the owner's: nothing here.
    void on_btn_delete_clicked();

private:
    std::unique_ptr<Ui::WG_AdPixmap_Class> ui;
    QString filePath;
};
