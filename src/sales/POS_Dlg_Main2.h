// The sales screen: the one window that stays open from a successful login until the process ends.
// It is shown full screen, grabs the keyboard while it is active (so that a barcode scanner that
// types like a keyboard reaches it wherever the focus is), and holds the goods area: the
// top-category and sub-category strips and the paged grid of goods tiles read from the local
// catalogue.
#pragma once

#include "api/APITest.h"
#include "devices/RFID_EPC.h"
#include "orders/SaleState.h"
#include "records/LoginRecords.h"
#include "records/MemberRecords.h"
#include "records/OrderRecords.h"
#include "sales/BackgroundDuties.h"
#include "sales/OrderUploadQueue.h"
#include "storage/goodsrow.h"

#include <QDialog>
#include <QFont>
#include <QJsonArray>
#include <QMargins>
#include <QPointer>
#include <QTimer>
#include <memory>

class TakeawayLink;

class CartView;
class ItemScanner;
class RfidScan;
class QListWidget;
class SalesScreenServices;
class QListWidgetItem;
class QMenu;
class QTableWidgetItem;
class QTreeWidgetItem;

namespace Ui {
class POS_Dlg_Main2_Class;
}

class POS_Dlg_Main2 : public QDialog
{
    Q_OBJECT

public:
    // The shift code: "EARLY", "SWING", "NIGHT" or "NONE". The caller shows the window.
    explicit POS_Dlg_Main2(const QString &shiftType);
    ~POS_Dlg_Main2() override;

    // The held-order badge over btn_edit_order, made on first use; hidden for 0.
    void showHeldOrderCount(int count);

    // Shows the rows as one page of the goods grid.
    void showItemPage(const GoodsRows &rows);

    // Size of the goods grid in cells and the number of category cells that fit in a strip, as
    // the last resize set them.
    int gridRows() const { return m_gridRows; }
    int gridColumns() const { return m_gridColumns; }
    int categoryCapacity() const { return m_categoryCapacity; }
    // The upload queue: its rows, its rounds (syncNextOrder) and its counter (countUnsyncOrders).
    OrderUploadQueue &orderUploads() { return m_uploads; }
    BackgroundDuties &backgroundDuties() { return m_duties; }
    // The link with the takeaway aggregator: made (a child of the window) when there is none;
    // null until then.
    TakeawayLink *createFM();
    TakeawayLink *getFM() const;
    // The upload counter's animation ("同步中") is running.
    bool isUploadAnimating() const { return m_syncStatusTimer.isActive(); }

    // The sale being rung up: its cart (the model owns the order lines; the cart tree only shows
    // them), its order head (a "promotionObjectId" locks the cart), member and clerk (empty records
    // for none). The window only shows it.
    SaleState &sale() { return m_sale; }
    // Adds a line to the cart (merged into an equal row unless newRow), refreshes the totals and
    // selects the line's row when select is set; the input line returns to scan mode, empty.
    void refreshOrderTree(OrderLineCreateRequest line, bool newRow, bool select);
    // Stores a changed line in its cart row (lowest discount price applied) and redraws the row.
    void refreshOrderLine(QTreeWidgetItem *item, OrderLineCreateRequest line);
    // Recomputes and shows the totals and mirrors them on the customer and LED displays.
    void refreshOrderAmount();
    // The return keys: the cart's goods are brought back, the whole order (part false) or a
    // part of it, after the right, the refunds and the return dialog; the screen is made ready
    // for the next customer once the return is stored (CartReturnHandOver).
    void returnOrder(bool part);
    // The whole-order discount (F5, the order popup's 整单折扣): every line at the typed
    // percentage of its list price; refused while a line is bought with points.
    void orderDiscount();
    // Holds the cart under a number, or takes a held order back when the cart is empty (F6, the
    // order popup's 挂单; HeldOrders); the held-order badge follows.
    void holdOrder();

    // Goods search (search mode) and scan (scan mode) of the input line.
    // Shows the goods the text finds on the goods grid; while a just started till reads the
    // search texts, the rows come a moment later.
    void searchItems(const QString &text);
    void showSearchResult(const QJsonArray &rows);
    void scanItem(const QString &code);
    // The cart line of a goods row for the current member, or a refused line with its reason.
    OrderLineCreateRequest addOrderLine(const QJsonObject &row) const;

    // A member record completed with the cloud's figures, level and point rule (MemberLogin),
    // through this screen's waiting dialogs.
    NativeMember getMemberExtendInf(const NativeMember &member);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

protected slots:
    void on_listWidget_subclass_itemClicked(QListWidgetItem *item);
    void on_treeWidget_itemClicked(QTreeWidgetItem *pItem, int column);
    void on_treeWidget_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void on_treeWidget_itemSelectionChanged();
    void slot_tablewg_item_Clicked(QTableWidgetItem *item);
    void slot_order_line_deleted();
    void on_btn_edit_order_clicked();
    void on_btn_member_login_clicked();
    void on_btn_member_create_clicked();
    void on_btn_member_logout_clicked();
    void on_btn_jiezhang_clicked();
    void slot_tableWidget_next();
    void slot_tableWidget_pre();
    void on_btn_clerk_clear_clicked();
    void on_btn_clerk_login_clicked();
    void on_btn_more_clicked();
    void on_ldt_input_textChanged(QString text);
    void on_ldt_input_returnPressed();
    void on_btn_minimum_clicked();
    void on_btn_close_clicked();
    void slot_OrderSyncStatus();
    void slot_api_test_result(int milliseconds);
    // The more menu's entries (buildMoreMenu).
    void slot_menu_sync_order();
    void slot_menu_sync_data();
    void slot_menu_order_recent();
    void slot_menu_shop_jiesuan();
    void slot_menu_bank_jiesuan();
    void slot_menu_ordersReport();
    void slot_menu_query_inventory();
    void slot_menu_printLabel();
    void slot_menu_member_search();
    void slot_menu_setting();
    void slot_menu_close();
    void on_btn_member_recharge_clicked();
    void on_btn_input_clicked();
    void on_btn_parent_left_clicked();
    void on_btn_parent_right_clicked();
    void on_btn_subclass_left_clicked();
    void on_btn_subclass_right_clicked();
    void on_listWidget_parent_itemClicked(QListWidgetItem *item);
    void on_btn_separate_clicked();
    void on_btn_rfid_scan_clicked();
    // One reading of the RFID reader (blocking queued from its thread).
    void slot_rfidItem(RFIDItem item);

private:
    void openCustomerDisplay();
    // After a stored sale or return: the walk-in member panel, empty totals, and the customer
    // display showing the empty sale.
    void showNextCustomer();
    void showEmptyTotals();
    void showSaleOnCustomerDisplay();
    // The member panel and the customer display show the sale's member.
    void showMember();
    // The clerk button shows the sale's clerk, the clear button only while there is one.
    void showClerk();
    // The bottom bar's blocks for the screen's size; the clerk button shows the clerk anew.
    void layOutBottomBar();
    void showInputHint();
    void showInputStatus(const QString &text);
    void loadWalletPaymentLibrary();
    void buildMoreMenu();
    void connectTakeawayBridge();
    // The minute's duty: the link is made and connected anew while "isEnableFM" is on, and
    // disconnected (no orders taken) while it is off.
    void refreshTakeawayBridge();
    void useMarketLayout();
    void refreshClock();
    // Runs one timer duty; true when it goes on in the background (see BackgroundDuties).
    bool runDuty(BackgroundDuties::Duty duty);
    void quickNetworkTest();
    void showNetworkIcon(int milliseconds);
    void showUploadCounter(bool uploading, int pendingCount);
    void narrowGoodsArea();
    void pageStrip(QListWidget *strip, int direction);
    void turnGoodsPage(int direction);
    // Goods per page: every cell but the last, which holds the page buttons.
    int goodsPerPage() const;
    GoodsRows queryGoodsPage(qint64 categoryId, int page) const;
    bool orderUsesCoupon() const;
    // The order popup's other operations (POS_Dlg_Main2_cart.cpp).
    void runOrderOperation(int code);
    void clearOrderAfterQuestion();
    void applyOrderCoupon();
    void refreshHeldOrderCount();
    void addGoodsRow(const QJsonObject &row);

    // Cart keys, input line and scan results (POS_Dlg_Main2_cart.cpp).
    // Shows the coupon message and returns true when the order's coupon forbids changing it.
    bool refuseCartEdit();
    void editLineQuantity(int row);
    void editLinePrice(int row);
    void editLineDiscount(int row);
    void removeCartLine(int row);
    void moveCartRow(bool down);
    void feedInputLine(const QString &keyText);
    void setInputTextColour(const QColor &colour);
    // Copies the POS settings' split-order switch, as it is now, into the cart and returns it.
    bool applySplitOrdersSetting();
    void makeRfidScan();

    int m_categoryCapacity = 0;
    bool m_narrowingPending = false;
    QMenu *m_moreMenu = nullptr;
    QTimer m_syncStatusTimer;
    APITest m_apiTest; // the network quality test of the background duties
    OrderUploadQueue m_uploads;
    BackgroundDuties m_duties;
    std::unique_ptr<Ui::POS_Dlg_Main2_Class> ui;
    int m_gridRows = 0;
    int m_gridColumns = 0;
    int m_tileSide = 0;
    QString m_shiftType;
    QString m_shopName; // as the top bar shows it
    // The services this window offers to the parts below it, registered while it lives.
    std::unique_ptr<SalesScreenServices> m_services;
    SaleState m_sale;
    CartView *m_cartView = nullptr; // a child of the cart tree
    std::unique_ptr<ItemScanner> m_scanner;
    quint64 m_searches = 0; // searches started, the last one's rows are shown
    std::unique_ptr<RfidScan> m_rfidScan; // ends a running scan before the window goes
    QPointer<TakeawayLink> m_fm;
    // The bottom bar as the form lays it out: the widths and margins a large screen keeps, the
    // fonts its texts are fitted from (layOutBottomBar, showInputHint, showClerk).
    struct BarForm
    {
        int clerkMinimumWidth = 0;
        int syncWidth = 0;
        QMargins syncMargins;
        QFont inputFont;
        QFont clerkFont;
    };
    BarForm m_barForm;
};
