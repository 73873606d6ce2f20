// The customer display: a window shown full screen on the monitor that faces the customer. Its left
// part is an advert slideshow (the pictures of "pos.config"'s "second_display"), its right part
// mirrors the cart with its count and amount, above them the member's page or the walk-in caption.
// During a wallet payment the pay QR code takes the place of the adverts.
//
// There is at most one customer window; it registers itself as the instance (and as the till's
// CustomerDisplay) and unregisters when it goes. The same class shows one advert picture as a modal
// preview at the customer screen's size (an advert tile of the settings opens it); a preview is
// never registered and runs no slideshow.
//
//     auto *display = new POS_Dlg_Second_Display(QPixmap(), false, nullptr);  // the customer
//     window display->show(); POS_Dlg_Second_Display preview(picture, true, tile); // a preview
//     preview.exec();
#pragma once

#include "core/placement.h"
#include "devices/CustomerDisplay.h"

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <memory>
#include <optional>

class QLabel;
class QTreeWidget;

namespace Ui {
class POS_Dlg_Second_Display_Class;
}

// The customer screen: the desktop's rectangle at the origin, replaced by each screen that is not
// the primary one in turn (the last such wins).
QRect secondScreenRect(const ScreenLayout &layout);
// The same for the screens of this PC.
QRect getSecondScreenRect();

class POS_Dlg_Second_Display : public QDialog, public CustomerDisplay
{
    Q_OBJECT

public:
    // A null advert picture makes the customer window (preview false, no parent), which loads the
    // configured adverts; a picture with preview true makes the preview of that picture.
    POS_Dlg_Second_Display(QPixmap advert, bool preview, QWidget *parent);
    ~POS_Dlg_Second_Display() override;

    // The customer window, or null.
    static POS_Dlg_Second_Display *instance();
    // Slideshow steps taken by any window of this process; never reset.
    static int adCounter();

    // Re-reads "pos.config" and applies its adverts and period: the first picture shows at once;
    // a changed period (below 1 second: 30 seconds) restarts the slideshow, an unchanged one goes
    // on.
    void reloadAds();

    // CustomerDisplay. The cart mirror copies each line's caption and its price column; the
    // selected row is selected and scrolled into view. A null picture hides the advert label.
    void updateOrderList(const SaleState &sale, int selectedRow) override;
    void setMemberInfo(const NativeMember &member) override;
    void showPixmap(const QPixmap &picture) override;
    void startAdTimer() override;
    void stopAdTimer() override;
    void hideAdvert() override;

    // The advert label (the wallet dialog hides it when it goes).
    QLabel *adLabel() const;

public slots:
    // The wallet payment service finished a call: on its QR-code call (3) the slideshow stops and
    // the code the service wrote ("temp/qrcode.bmp") shows at 400 x 400.
    void slot_wosaiSdkCall(int callType, const QString &reply) override;
    // Escape and close requests end a preview; the customer window stays.
    void reject() override;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    std::optional<int> adInterval; // seconds, as last applied
    int adTimerId = 0;
    bool isPreview = false;
    QList<QPixmap> adPixmaps;
    std::unique_ptr<Ui::POS_Dlg_Second_Display_Class> ui;
};

// Whether a member record stands for a member: a non-null "id" reading as a non-zero unsigned
// decimal number.
bool isPresentMember(const NativeMember &member);
