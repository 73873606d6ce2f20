/*
 * Runs the customer window and the advert preview. A non-preview window stores itself in a
 * file-level pointer and registers as the till's display. It then loads the configured adverts, or
 * shows the picture it was given. Then it goes full screen on the customer screen and starts the
 * slideshow. A Qt timer drives timerEvent, which steps a counter shared by the whole process
 * through adPixmaps. startAdTimer and stopAdTimer keep adTimerId at zero whenever no timer runs,
 * so reloadAds and the wallet slot can stop and restart the slideshow in any order.
 */
#include "devices/POS_Dlg_Second_Display.h"

#include "config/DeviceConfig.h"
#include "orders/CartModel.h"
#include "platform/platform.h"
#include "ui_POS_Dlg_Second_Display.h"

#include <QHeaderView>
#include <QTimerEvent>

namespace {

// Set only by a non-preview constructor and cleared only by that same window's destructor, so a
// preview can never replace or clear it.
POS_Dlg_Second_Display *customerWindow = nullptr;
// Shared by every window and taken modulo the picture count: after 7 steps with 3 pictures, the
// next step shows picture 1.
int slideshowSteps = 0;

const int DEFAULT_AD_SECONDS = 30;
const int QR_CALL = 3;
const int QR_SIDE = 400;

} // namespace

QRect secondScreenRect(const ScreenLayout &layout)
{
    // With a single screen that is the primary one, the loop changes nothing and the desktop's own
    // size at the origin is returned.
    QRect rect(QPoint(0, 0), layout.desktop.size());
    for (int i = 0; i < layout.screens.size(); ++i) {
        if (i != layout.primary)
            rect = layout.screens.at(i);
    }
    return rect;
}

QRect getSecondScreenRect()
{
    return secondScreenRect(screenLayout());
}

bool isPresentMember(const NativeMember &member)
{
    const QJsonValue id = member.toJsonObject().value(QStringLiteral("id"));
    if (id.isNull() || id.isUndefined())
        return false;
    // A numeric id is printed without decimals, so 12345.0 reads "12345"; an id of "0", or one
    // holding a letter, counts as no member.
    const QString text = id.isString() ? id.toString() : QString::number(id.toDouble(), 'f', 0);
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    return ok && value != 0;
}

POS_Dlg_Second_Display::POS_Dlg_Second_Display(QPixmap advert, bool preview, QWidget *parent)
    : QDialog(parent)
    , isPreview(preview)
    , ui(new Ui::POS_Dlg_Second_Display_Class)
{
    // A preview never touches the shared pointer, so it cannot take the customer window's place.
    if (!preview) {
        customerWindow = this;
        registerCustomerDisplay(this);
    }
    ui->setupUi(this);
    const QRect screen = getSecondScreenRect();

    // For the customer window this path already starts the timer through reloadAds, so the later
    // startAdTimer call only shows the label and returns.
    if (advert.isNull())
        reloadAds();
    else
        showPixmap(advert);

    if (preview) {
        setFixedSize(screen.size());
    } else {
        showFullScreen();
        setGeometry(screen);
        startAdTimer();
    }

    ui->treeWidget->setColumnWidth(0, 300);
    ui->treeWidget->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    ui->treeWidget->clear();
}

POS_Dlg_Second_Display::~POS_Dlg_Second_Display()
{
    if (customerWindow == this)
        customerWindow = nullptr;
}

POS_Dlg_Second_Display *POS_Dlg_Second_Display::instance()
{
    return customerWindow;
}

int POS_Dlg_Second_Display::adCounter()
{
    return slideshowSteps;
}

QLabel *POS_Dlg_Second_Display::adLabel() const
{
    return ui->lbl_ad;
}

void POS_Dlg_Second_Display::showPixmap(const QPixmap &picture)
{
    ui->lbl_ad->setVisible(!picture.isNull());
    if (picture.isNull())
        return;
    // The free area is the window less the order panel. A picture reaching either edge takes the
    // free width and the height aspectRect gives for it; a smaller one keeps its own size.
    const int freeWidth = width() - ui->wg_order->width();
    const int freeHeight = height();
    QSize size = picture.size();
    if (picture.width() >= freeWidth || picture.height() >= freeHeight) {
        const QRect fitted
            = aspectRect(QRect(0, 0, freeWidth, 0), picture.width(), picture.height());
        size = QSize(freeWidth, fitted.height());
    }
    ui->lbl_ad->setFixedSize(size);
    ui->lbl_ad->setPixmap(picture);
}

void POS_Dlg_Second_Display::startAdTimer()
{
    if (ui->lbl_ad->isHidden())
        ui->lbl_ad->show();
    // At most one timer runs; a repeated call only shows the label again.
    if (adTimerId != 0)
        return;
    // With no period applied yet, this gives 30 × 1000 = 30000 ms.
    adTimerId = startTimer(adInterval.value_or(DEFAULT_AD_SECONDS) * 1000, Qt::CoarseTimer);
    // The next advert shows now, not a period later.
    QTimerEvent now(adTimerId);
    timerEvent(&now);
}

void POS_Dlg_Second_Display::stopAdTimer()
{
    if (adTimerId != 0)
        killTimer(adTimerId);
    // Zero marks that no timer runs, which lets the next startAdTimer create one.
    adTimerId = 0;
}

void POS_Dlg_Second_Display::hideAdvert()
{
    ui->lbl_ad->hide();
}

void POS_Dlg_Second_Display::timerEvent(QTimerEvent *event)
{
    Q_UNUSED(event)
    if (adPixmaps.isEmpty())
        return;
    showPixmap(adPixmaps.at(slideshowSteps % adPixmaps.size()));
    ++slideshowSteps;
}

void POS_Dlg_Second_Display::reloadAds()
{
    loadConfig();
    adPixmaps = secondDisplayAds();
    if (!adPixmaps.isEmpty())
        showPixmap(adPixmaps.first());

    const int seconds = secondDisplayTime();
    // An unchanged period keeps the running timer and its phase; only the pictures were replaced.
    if (adInterval && *adInterval == seconds)
        return;
    stopAdTimer();
    // A period of 0 or below becomes 30 seconds.
    adInterval = seconds < 1 ? DEFAULT_AD_SECONDS : seconds;
    startAdTimer();
}

void POS_Dlg_Second_Display::updateOrderList(const SaleState &sale, int selectedRow)
{
    QTreeWidget *tree = ui->treeWidget;
    // The tree is rebuilt on each call; a selectedRow outside the cart, such as -1, selects and
    // scrolls nothing.
    tree->clear();
    const CartModel &cart = sale.cart();
    QTreeWidgetItem *selected = nullptr;
    for (int row = 0; row < cart.count(); ++row) {
        const OrderLineCreateRequest line = cart.line(row);
        auto *item = new QTreeWidgetItem(tree);
        item->setText(0, CartModel::captionText(line));
        item->setText(1, CartModel::amountText(line, cart.lowestPriceApplied(row)));
        if (row == selectedRow) {
            item->setSelected(true);
            selected = item;
        }
    }
    ui->lbl_total_count_value->setText(sale.countText());
    ui->lbl_total_amount_value->setText(sale.receivable().text());
    if (selected)
        tree->scrollToItem(selected);
}

void POS_Dlg_Second_Display::setMemberInfo(const NativeMember &member)
{
    // Anything isPresentMember refuses shows the plain page instead of member data.
    if (!isPresentMember(member)) {
        ui->stackedWidget->setCurrentWidget(ui->page);
        return;
    }
    ui->stackedWidget->setCurrentWidget(ui->page_member);
    ui->lbl_member_balance->setText(member.getBalance().text());
    ui->lbl_member_name->setText(member.getName());
    ui->lbl_member_point->setText(QString::number(member.getPoint(), 'f', 0));
    ui->lbl_member_voucher->setText(QString::number(member.getCouponEntityList().size()));
}

void POS_Dlg_Second_Display::slot_wosaiSdkCall(int callType, const QString &reply)
{
    Q_UNUSED(reply)
    // Only the wallet dialog's own latest request reaches here, so a wallet payment is open.
    if (callType != QR_CALL)
        return;
    // Stopping the slideshow keeps the next tick from replacing the code; the slideshow runs again
    // only when startAdTimer is called once more.
    stopAdTimer();
    const QPixmap code(Platform::exeDirectory() + QStringLiteral("/temp/qrcode.bmp"));
    // A missing file gives a null pixmap, which hides the advert label through showPixmap.
    showPixmap(code.isNull()
            ? code
            : code.scaled(QR_SIDE, QR_SIDE, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void POS_Dlg_Second_Display::reject()
{
    if (isPreview)
        QDialog::reject();
}
