#include "sales/POS_Dlg_Main2.h"

#include "api/POS_Http.h"
#include "config/DeviceConfig.h"
#include "config/PosConfig.h"
#include "core/clock.h"
#include "core/fittedtext.h"
#include "core/helpers.h"
#include "core/logging.h"
#include "core/placement.h"
#include "devices/CustomerDisplay.h"
#include "devices/POS_Dlg_Second_Display.h"
#include "dialogs/POS_Dlg_Clerk_Login.h"
#include "dialogs/POS_Dlg_Message.h"
#include "dialogs/POS_LabelPrint.h"
#include "history/POS_Dlg_OrdersReport.h"
#include "history/POS_Dlg_Query_Inventory.h"
#include "history/POS_Dlg_Recent_Orders.h"
#include "members/MemberDialogs.h"
#include "members/POS_Dlg_VIP_Search.h"
#include "payment/WOSAIApi.h"
#include "platform/platform.h"
#include "sales/CartView.h"
#include "sales/CheckoutHandOver.h"
#include "sales/CustomTableItemWidget2.h"
#include "sales/ItemScanner.h"
#include "sales/MemberLogin.h"
#include "sales/MoreMenu.h"
#include "sales/RfidScan.h"
#include "sales/SalesMemberScreen.h"
#include "session/PosSession.h"
#include "session/SalesScreenServices.h"
#include "session/TakeawayLink.h"
#include "session/memberlevels.h"
#include "settings/POS_Dlg_Setting.h"
#include "storage/PosSettingTable.h"
#include "storage/PosTables.h"
#include "storage/SqlTable.h"
#include "storage/goodsqueries.h"
#include "takeaway/POS_FM.h"
#include "ui_POS_Dlg_Main2.h"
#include "ui_wg_tableWidget_page.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QStyleOptionFrame>

namespace {

// Item data roles of the strips and the grid cells.
const int CATEGORY_ID_ROLE = Qt::UserRole; // sub-category entries: the category id as text
// Top-category entries: the row object; grid cells: the GoodsRow, made into the cart's object
// only when its tile is pressed.
const int ROW_ROLE = Qt::UserRole + 1;

const char *const PAGE_INDEX_PROPERTY = "property_page_index";
const char *const TIMER_TIME_PROPERTY = "property_timer_time";
const char *const HELD_BADGE_NAME = "lbl_edit_order";

// The goods field's hints: what the field does now, then the Tab key's hint, which stays whole
// where the field is too narrow for both.
struct InputHint
{
    QString head;
    QString tail;
};
const InputHint SCAN_HINT { QStringLiteral("扫码商品..."), QStringLiteral("按TAB可切换搜索模式") };
const InputHint SEARCH_HINT { QStringLiteral("搜索商品..."),
    QStringLiteral("按TAB可切换扫码模式") };

const QString NO_CLERK_CAPTION = QStringLiteral("登录导购员[F10]");
const QString CLERK_ROLE = QStringLiteral(" [导购员]");

// The bottom bar's texts are made smaller, down to this size, before they are shortened.
const int SMALLEST_BAR_POINT_SIZE = 10;
// The clerk's block of the bottom bar (the clerk button and its clear key): on a large screen as
// wide as the form makes it and at most the bound, so that a long name leaves the goods field its
// room; on a small screen narrower, as is the upload block with its margins, to leave the goods
// field room for its hint.
const int CLERK_BLOCK_LARGE_MAX = 260;
const int CLERK_BLOCK_SMALL = 170;
const int SYNC_BLOCK_SMALL = 180;
const int SYNC_MARGIN_SMALL = 6;

// Width of a category cell, and of a cell with its 1-px separator.
const int CATEGORY_CELL_WIDTH = 96;
const int CATEGORY_CELL_STRIDE = 97;

// The window counts as a large screen when it is wider than 1024 or taller than 768 px.
bool isLargeScreen(const QWidget *window)
{
    return window->width() > 1024 || window->height() > 768;
}

QString shiftName(const QString &shiftType)
{
    if (shiftType == QLatin1String("EARLY"))
        return QStringLiteral("早班");
    if (shiftType == QLatin1String("SWING"))
        return QStringLiteral("中班");
    if (shiftType == QLatin1String("NIGHT"))
        return QStringLiteral("晚班");
    return QString();
}

// The width a line edit gives its text and hint: inside its style's padding and its text margins,
// less the 2 px it keeps on each side for the cursor.
int inputTextWidth(const QLineEdit *line)
{
    QStyleOptionFrame option;
    option.initFrom(line);
    option.lineWidth = line->hasFrame()
        ? line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, line)
        : 0;
    const QRect contents
        = line->style()->subElementRect(QStyle::SE_LineEditContents, &option, line);
    return contents.marginsRemoved(line->textMargins()).width() - 4;
}

void addStripEntry(QListWidget *strip, const QString &text, int role, const QVariant &data)
{
    auto *item = new QListWidgetItem(text);
    item->setData(role, data);
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    strip->addItem(item);
}

void selectAndClick(QListWidget *strip, QListWidgetItem *item)
{
    strip->setCurrentItem(item);
    item->setSelected(true);
    emit strip->itemClicked(item);
}

// Runs a dialog of the more menu, without parent, modally; the sales screen then takes the
// keyboard back.
template<class Dialog> void runThenTakeKeyboard(QWidget *salesScreen)
{
    Dialog dialog;
    dialog.exec();
    salesScreen->activateWindow();
}

// The window's side of the services interface: each call forwards to the window.
class MainWindowServices : public SalesScreenServices
{
public:
    explicit MainWindowServices(POS_Dlg_Main2 *window)
        : window(window)
    { }
    QWidget *mainWindow() override { return window; }
    void syncNextOrder() override { window->orderUploads().syncNextOrder(); }
    void uploadPendingOrders() override { window->orderUploads().uploadPendingWhenIdle(); }
    void countUnsyncOrders() override { window->orderUploads().countUnsyncOrders(); }
    TakeawayLink *createFM() override { return window->createFM(); }
    TakeawayLink *getFM() override { return window->getFM(); }

private:
    POS_Dlg_Main2 *window;
};

} // namespace

POS_Dlg_Main2::POS_Dlg_Main2(const QString &shiftType)
    : QDialog(nullptr)
    , m_duties([this](BackgroundDuties::Duty duty) { return runDuty(duty); })
    , ui(new Ui::POS_Dlg_Main2_Class())
    , m_scanner(std::make_unique<ItemScanner>(m_sale.cart()))
{
    m_services = std::make_unique<MainWindowServices>(this);
    registerSalesScreenServices(m_services.get());
    // The goods search's texts are read on a worker while the screen is built.
    prepareGoodsSearch();

    if (isSecondDisplayEnabled())
        openCustomerDisplay();

    const PosSession &session = PosSession::current();
    const PosDetail posDetail = session.getPosDetail();
    if (!posDetail.getIntegrationAccountList().isEmpty())
        loadWalletPaymentLibrary();

    m_shiftType = shiftType;
    ui->setupUi(this);
    m_barForm = { ui->wg_clerk->minimumWidth(), ui->wg_sync_order->minimumWidth(),
        ui->wg_sync_order->layout()->contentsMargins(), ui->ldt_input->font(),
        ui->btn_clerk_login->font() };
    showFullScreen();

    const PosConfig config = getPosConfig();
    if (config.isDisableOrderPriviewPage()) {
        // The goods area moves to the left, the cart to the right.
        ui->horizontalLayout_center->removeWidget(ui->wg_left);
        ui->horizontalLayout_center->removeWidget(ui->wg_right);
        ui->horizontalLayout_center->addWidget(ui->wg_right);
        ui->horizontalLayout_center->addWidget(ui->wg_left);
        ui->horizontalLayout_center->setStretch(0, 40);
        ui->horizontalLayout_center->setStretch(1, 20);
    }

    ui->btn_separate->setVisible(config.getIsEnableSeparateLine());
    ui->btn_rfid_scan->setVisible(!config.getRfidPort().isEmpty());
    // The button keeps its form caption until the tag scan first changes.
    connect(&m_sale, &SaleState::tagScanChanged, this,
        [this] { ui->btn_rfid_scan->setText(m_sale.tagScanCaption()); });
    makeRfidScan();

    // The upload counter's animation and the network quality test's result.
    m_syncStatusTimer.setProperty(TIMER_TIME_PROPERTY, 0);
    connect(&m_syncStatusTimer, &QTimer::timeout, this, &POS_Dlg_Main2::slot_OrderSyncStatus);
    connect(&m_apiTest, &APITest::sign_test_result, this, &POS_Dlg_Main2::slot_api_test_result);
    connect(&m_uploads, &OrderUploadQueue::networkTested, this, &POS_Dlg_Main2::showNetworkIcon);
    connect(&m_uploads, &OrderUploadQueue::counterChanged, this, &POS_Dlg_Main2::showUploadCounter);

    // Scanner and keyboard input arrive as plain key presses, never through an input method.
    setAttribute(Qt::WA_InputMethodEnabled, false);

    layOutBottomBar();
    showInputHint();

    m_shopName = posDetail.getShop().getName();
    ui->lbl_shop_name->setText(m_shopName);
    ui->lbl_pos_id_value->setText(posDetail.getPos().getPosNumber());

    ui->lbl_total_amount_value->hide();
    ui->lbl_member_amount_flag->hide();
    ui->treeWidget->setSelectionMode(QAbstractItemView::MultiSelection);

    buildMoreMenu();

    ui->treeWidget->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical{border:none;background:transparent;width:10px;"
                       "padding-top:5px;padding-bottom:5px;}"
                       "QScrollBar::handle:vertical{border-image:url(:/POS/Resource/scroll.png);"
                       "min-height:20px;width:7px;}"
                       "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{border:none;"
                       "background:none;height:0px;}"
                       "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{"
                       "background:transparent;}"));

    const QString userName = session.getPassport().getUserName();
    const QString shift = shiftName(m_shiftType);
    ui->lbl_user->setText(
        shift.isEmpty() ? userName : QStringLiteral("%1(%2)").arg(userName, shift));

    ui->wg_clerk->setVisible(posDetail.getSetting().getEnableSalesPerson());

    ui->stackedWidget->setCurrentWidget(ui->page);
    connect(&m_sale, &SaleState::memberChanged, this, &POS_Dlg_Main2::showMember);
    connect(&m_sale, &SaleState::clerkChanged, this, &POS_Dlg_Main2::showClerk);
    ui->treeWidget->clear();
    m_cartView = new CartView(
        ui->treeWidget, &m_sale.cart(), this, [this] { return m_sale.member().getLevel(); });
    m_sale.cart().setSplitOrdersEnabled(config.getIsEnableSeparateLine());
    ui->btn_parent_left->hide();
    ui->btn_parent_right->hide();
    ui->btn_subclass_left->hide();
    ui->btn_subclass_right->hide();
    ui->btn_clerk_clear->hide();

    ui->ldt_input->installEventFilter(this);
    ui->listWidget_parent->installEventFilter(this);
    ui->listWidget_subclass->installEventFilter(this);
    ui->tableWidget->installEventFilter(this);
    ui->treeWidget->installEventFilter(this);

    QHeaderView *header = ui->treeWidget->header();
    header->setMinimumSectionSize(35); // the style's own minimum can be wider than the narrowest
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->resizeSection(3, 70);
    header->resizeSection(2, 90);
    header->resizeSection(1, 35);

    ui->listWidget_parent->clear();
    ui->listWidget_subclass->clear();
    for (const QJsonValue &category : getTopCategories()) {
        const QJsonObject row = category.toObject();
        addStripEntry(ui->listWidget_parent, row.value(QStringLiteral("NAME")).toString(), ROW_ROLE,
            QVariant(row));
    }

    refreshClock();
    startTimer(1000, Qt::CoarseTimer);

    if (config.getIsEnableFM())
        connectTakeawayBridge();

    if (config.getPosType() == QLatin1String("MARKET"))
        useMarketLayout();
}

POS_Dlg_Main2::~POS_Dlg_Main2()
{
    // A reading still on its way calls into the window: the scan goes while the window is whole.
    m_rfidScan.reset();
}

// A till without a usable wallet library still sells: the loader has logged why, and each wallet
// payment fails later with its own message.
void POS_Dlg_Main2::loadWalletPaymentLibrary()
{
    if (loadCashBarSdk())
        POS_LOG(QStringLiteral("聚合支付库已加载"));
    else
        POS_LOG(QStringLiteral("聚合支付库未能加载,支付宝和微信支付不可用"));
}

// The customer window lives, without a parent, until the settings close it or the process ends.
void POS_Dlg_Main2::openCustomerDisplay()
{
    if (customerDisplay())
        return; // there is one already
    auto *display = new POS_Dlg_Second_Display(QPixmap(), false, nullptr);
    display->show();
}

TakeawayLink *POS_Dlg_Main2::createFM()
{
    if (!m_fm)
        m_fm = new POS_FM(this);
    return m_fm;
}

TakeawayLink *POS_Dlg_Main2::getFM() const
{
    return m_fm;
}

void POS_Dlg_Main2::connectTakeawayBridge()
{
    createFM()->connectFM(QHostAddress(QHostAddress::LocalHost), 6667);
}

void POS_Dlg_Main2::refreshTakeawayBridge()
{
    if (getPosConfig().getIsEnableFM())
        connectTakeawayBridge();
    else if (m_fm)
        m_fm->disconnectFM();
}

// The menu of further functions, built once; the shelf-label entry only for the tenants that
// print labels.
void POS_Dlg_Main2::buildMoreMenu()
{
    m_moreMenu = new QMenu(this);
    m_moreMenu->setObjectName(QStringLiteral("menu_more"));
    m_moreMenu->setWindowFlags(m_moreMenu->windowFlags() | Qt::FramelessWindowHint);
    m_moreMenu->setAttribute(Qt::WA_TranslucentBackground);
    m_moreMenu->setStyleSheet(QStringLiteral(
        "QMenu{font:12pt '微软雅黑';background-color:rgba(0,0,0,50);}"
        "QMenu::item{color:black;background-color:white;margin:10px;padding:20px 100px;}"
        "QMenu::item:selected{background-color:rgb(190,190,190);}"));

    using Slot = void (POS_Dlg_Main2::*)();
    const struct
    {
        const char *text;
        Slot slot;
    } entries[] = {
        { "会员查询", &POS_Dlg_Main2::slot_menu_member_search },
        { "同步订单", &POS_Dlg_Main2::slot_menu_sync_order },
        { "同步数据", &POS_Dlg_Main2::slot_menu_sync_data },
        { "查看最近订单", &POS_Dlg_Main2::slot_menu_order_recent },
        { "门店结算", &POS_Dlg_Main2::slot_menu_shop_jiesuan },
        { "银行卡结算", &POS_Dlg_Main2::slot_menu_bank_jiesuan },
        { "订单报表", &POS_Dlg_Main2::slot_menu_ordersReport },
        { "库存查询", &POS_Dlg_Main2::slot_menu_query_inventory },
        { "打印标签", &POS_Dlg_Main2::slot_menu_printLabel },
        { "设置", &POS_Dlg_Main2::slot_menu_setting },
        { "关闭", &POS_Dlg_Main2::slot_menu_close },
    };
    const PosSession &session = PosSession::current();
    const QString tenantId = session.getPosDetail().getPos().getTenantId();
    const bool labels = MoreMenu::offersLabelPrint(tenantId);
    for (const auto &entry : entries) {
        if (entry.slot == &POS_Dlg_Main2::slot_menu_printLabel && !labels)
            continue;
        m_moreMenu->addAction(QString::fromUtf8(entry.text), this, entry.slot);
    }
    m_moreMenu->adjustSize();
}

// The menu stands directly above btn_more, right edges aligned; it runs until an entry is chosen
// or it is dismissed.
void POS_Dlg_Main2::on_btn_more_clicked()
{
    const QPoint corner = mapFromGlobal(ui->wg_bottom2->mapToGlobal(ui->btn_more->pos()));
    const QSize size = m_moreMenu->sizeHint();
    m_moreMenu->exec(
        QPoint(corner.x() + ui->btn_more->width() - size.width(), corner.y() - size.height()));
}

// The market layout has no goods area: the bottom bar with the input line joins the checkout row.
void POS_Dlg_Main2::useMarketLayout()
{
    ui->wg_right->hide();
    ui->horizontalLayout_2->addWidget(ui->wg_bottom2);
    ui->horizontalLayout_2->setStretch(0, 15);
    ui->horizontalLayout_2->setStretch(1, 5);
    ui->horizontalLayout_2->setStretch(2, 40);
}

void POS_Dlg_Main2::refreshClock()
{
    // The day name in the till's locale (set at start), not the system's.
    ui->lbl_datetime->setText(
        QLocale().toString(PosClock::now(), QStringLiteral("MM-dd hh:mm ddd")));
}

bool POS_Dlg_Main2::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (m_moreMenu && m_moreMenu->isVisible() && m_moreMenu->isActiveWindow()) {
            QApplication::sendEvent(m_moreMenu, event);
            return false;
        }
        keyPressEvent(static_cast<QKeyEvent *>(event));
        return true;
    case QEvent::WindowActivate:
        grabKeyboard();
        break;
    case QEvent::WindowDeactivate:
        releaseKeyboard();
        break;
    case QEvent::Resize:
        // The goods area is narrowed to whole category cells for the size the window had; a new
        // window size (the window system may apply full screen only after the first layout)
        // lets it take its share again, and the strip's next resize narrows it anew.
        if (ui->wg_right) {
            ui->wg_right->setMinimumWidth(0);
            ui->wg_right->setMaximumWidth(QWIDGETSIZE_MAX);
            layOutBottomBar();
        }
        break;
    default:
        break;
    }
    return QDialog::event(event);
}

bool POS_Dlg_Main2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Resize)
        return false;

    if (watched == ui->listWidget_parent) {
        m_categoryCapacity = ui->wg_right->width() / CATEGORY_CELL_WIDTH;
        if (!m_narrowingPending) {
            // Narrowed once the running layout pass is over: narrowing now would lay the goods
            // area out again in the middle of that pass, which then ends with the widths it
            // began with.
            m_narrowingPending = true;
            QMetaObject::invokeMethod(this, &POS_Dlg_Main2::narrowGoodsArea, Qt::QueuedConnection);
        }
        // Shown when the categories do not fit; hidden again when a larger window makes them fit.
        const bool overflow = ui->listWidget_parent->count() > m_categoryCapacity;
        ui->btn_parent_left->setVisible(overflow);
        ui->btn_parent_right->setVisible(overflow);
        return true;
    }

    if (watched == ui->ldt_input) {
        showInputHint();
        return false;
    }

    if (watched == ui->tableWidget) {
        const int side = CustomTableItemWidget2::tileSide(this);
        if (side != m_tileSide) {
            // Tiles and the page buttons are made for one tile size: a window that changed
            // between small and large screen gets new ones.
            m_tileSide = side;
            ui->tableWidget->setRowCount(0);
            ui->tableWidget->setColumnCount(0);
        }
        const int cell = isLargeScreen(this) ? 150 : 120;
        m_gridColumns = ui->tableWidget->width() / cell;
        m_gridRows = ui->tableWidget->height() / cell;
        ui->tableWidget->setRowCount(m_gridRows);
        ui->tableWidget->setColumnCount(m_gridColumns);
        ui->tableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        ui->tableWidget->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        if (QListWidgetItem *first = ui->listWidget_parent->item(0))
            selectAndClick(ui->listWidget_parent, first);
    }
    return false;
}

// The goods area takes whole category cells (each with its 1-px separator) and 2 px of margin.
void POS_Dlg_Main2::narrowGoodsArea()
{
    m_narrowingPending = false;
    const int capacity = ui->wg_right->width() / CATEGORY_CELL_WIDTH;
    ui->wg_right->setFixedWidth(capacity * CATEGORY_CELL_STRIDE + 2);
}

void POS_Dlg_Main2::timerEvent(QTimerEvent *)
{
    m_duties.tick();
}

bool POS_Dlg_Main2::runDuty(BackgroundDuties::Duty duty)
{
    switch (duty) {
    case BackgroundDuties::HeldOrders:
        refreshHeldOrderCount();
        break;
    case BackgroundDuties::Clock:
        refreshClock();
        break;
    case BackgroundDuties::UploadLoad:
        m_uploads.scheduledUpload();
        break;
    case BackgroundDuties::NetworkTest:
        quickNetworkTest();
        refreshTakeawayBridge();
        return true;
    }
    return false;
}

// A failed quick test shows at once; a passed one lets the ten-request test judge the icon. The
// test runs on its own thread; the screen goes on and the duty ends with its answer.
void POS_Dlg_Main2::quickNetworkTest()
{
    OrderUploadQueue::startNetworkTest(this, [this](const OrderUploadQueue::NetworkTest &test) {
        m_duties.finished(BackgroundDuties::NetworkTest);
        if (!OrderUploadQueue::recordNetworkTest(test.milliseconds)) {
            showNetworkIcon(test.milliseconds);
            return;
        }
        if (!m_apiTest.isRunning())
            m_apiTest.start();
    });
}

void POS_Dlg_Main2::slot_api_test_result(int milliseconds)
{
    OrderUploadQueue::recordNetworkTest(milliseconds);
    showNetworkIcon(milliseconds);
}

void POS_Dlg_Main2::showNetworkIcon(int milliseconds)
{
    const char *icon = milliseconds <= 0 ? ":/POS/Resource/network3.png"
        : milliseconds <= 300            ? ":/POS/Resource/network1.png"
                                         : ":/POS/Resource/network2.png";
    ui->lbl_network->setPixmap(QPixmap(QString::fromLatin1(icon)));
}

void POS_Dlg_Main2::refreshHeldOrderCount()
{
    const PosSession &session = PosSession::current();
    const QString userId = session.getPassport().getUserId();
    showHeldOrderCount(qMax(0, PosGuadanTable().countHeld(m_shiftType, userId)));
}

void POS_Dlg_Main2::showHeldOrderCount(int count)
{
    auto *badge = ui->btn_edit_order->window()->findChild<QLabel *>(HELD_BADGE_NAME);
    if (!badge) {
        badge = new QLabel(this);
        badge->setObjectName(HELD_BADGE_NAME);
        const QPoint buttonCorner = ui->btn_edit_order->mapTo(this, QPoint(0, 0));
        badge->setGeometry(
            buttonCorner.x() + ui->btn_edit_order->width() - 13, buttonCorner.y() - 14, 28, 28);
        badge->setToolTip(QStringLiteral("挂单数"));
        badge->setPixmap(QPixmap(QStringLiteral(":/POS/Resource/number.png")));
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QStringLiteral("QLabel#%1\n{\n\t\n\tfont: 12pt '微软雅黑';\n\tcolor: "
                                            "rgb(255, 255, 255);\n\tbackground-image: "
                                            "url(:/POS/Resource/number.png);\n}")
                                 .arg(QLatin1String(HELD_BADGE_NAME)));
        badge->show();
    }
    badge->setText(QString::number(count));
    badge->setVisible(count != 0);
}

void POS_Dlg_Main2::focusInEvent(QFocusEvent *) { }

void POS_Dlg_Main2::focusOutEvent(QFocusEvent *) { }

bool POS_Dlg_Main2::nativeEvent(const QByteArray &, void *, long *)
{
    return false;
}

void POS_Dlg_Main2::on_btn_input_clicked()
{
    ui->ldt_input->setText(QString());
    showInputHint();
}

// A 1024 x 768 screen leaves the bottom bar too little room at the form's widths: there the clerk's
// and the upload blocks give up some of theirs to the goods field.
void POS_Dlg_Main2::layOutBottomBar()
{
    const bool large = isLargeScreen(this);
    ui->wg_clerk->setMinimumWidth(large ? m_barForm.clerkMinimumWidth : CLERK_BLOCK_SMALL);
    ui->wg_clerk->setMaximumWidth(large ? CLERK_BLOCK_LARGE_MAX : CLERK_BLOCK_SMALL);
    ui->wg_sync_order->setFixedWidth(large ? m_barForm.syncWidth : SYNC_BLOCK_SMALL);
    const QMargins &margins = m_barForm.syncMargins;
    ui->wg_sync_order->layout()->setContentsMargins(large
            ? margins
            : QMargins(SYNC_MARGIN_SMALL, margins.top(), SYNC_MARGIN_SMALL, margins.bottom()));
    showClerk();
}

// The goods field's hint for its mode, as it fits the field; the field's text takes its size.
void POS_Dlg_Main2::showInputHint()
{
    const InputHint &hint = ui->btn_input->isChecked() ? SEARCH_HINT : SCAN_HINT;
    const FittedText shown = fitText(hint.head, hint.tail, m_barForm.inputFont,
        inputTextWidth(ui->ldt_input), SMALLEST_BAR_POINT_SIZE);
    ui->ldt_input->setFont(shown.font);
    ui->ldt_input->setPlaceholderText(shown.text);
}

// A status in the goods field (a scan's outcome) is shortened to the field, keeping its last word
// (the goods number) whole while it fits.
void POS_Dlg_Main2::showInputStatus(const QString &text)
{
    const int split = text.lastIndexOf(QLatin1Char(' ')) + 1;
    const QFont font = ui->ldt_input->font();
    const FittedText shown = fitText(
        text.left(split), text.mid(split), font, inputTextWidth(ui->ldt_input), font.pointSize());
    ui->ldt_input->setText(shown.text);
}

void POS_Dlg_Main2::on_btn_minimum_clicked()
{
    showMinimized();
}

void POS_Dlg_Main2::on_btn_close_clicked()
{
    QJsonArray pending;
    {
        SqlTable orders(QStringLiteral("pos_order"));
        pending = orders.sqlSelect(QString(), QStringLiteral("IS_SYNC = 0"));
    }

    if (!pending.isEmpty()) {
        POS_Dlg_Message question(QStringLiteral("提示"),
            QStringLiteral("有%1笔订单未同步,请进行手工同步!\n确定退出？").arg(pending.size()));
        if (question.show(POS_Dlg_Message::YesNo, true) == POS_Dlg_Message::No) {
            m_uploads.uploadRows(pending);
            return;
        }
        Platform::exitProcess(0);
        return;
    }

    POS_Dlg_Message question(QStringLiteral("退出"), QStringLiteral("是否退出"));
    if (question.show(POS_Dlg_Message::YesNo, true) == POS_Dlg_Message::Yes)
        Platform::exitProcess(0);
}

void POS_Dlg_Main2::showUploadCounter(bool uploading, int pendingCount)
{
    if (uploading) {
        if (!m_syncStatusTimer.isActive()) {
            m_syncStatusTimer.setProperty(TIMER_TIME_PROPERTY, 0);
            m_syncStatusTimer.start(500);
        }
        return;
    }
    ui->lbl_order_sync_status->setText(QStringLiteral("笔订单未同步"));
    m_syncStatusTimer.stop();
    if (pendingCount >= 0) // a count that failed is logged; the last one shown stays
        ui->lbl_order_sync_count->setText(QString::number(pendingCount));
}

void POS_Dlg_Main2::slot_OrderSyncStatus()
{
    const int step = m_syncStatusTimer.property(TIMER_TIME_PROPERTY).toInt();
    ui->lbl_order_sync_status->setText(QStringLiteral("同步中") + QString(step % 4, QChar(0x3002)));
    ui->lbl_order_sync_count->setText(QString::number(m_uploads.size()));
    m_syncStatusTimer.setProperty(TIMER_TIME_PROPERTY, step + 1);
}

// Rows that failed three times are sent too: a person asked for it.
void POS_Dlg_Main2::slot_menu_sync_order()
{
    m_uploads.uploadAllPending();
}

// The goods are downloaded again from the start at the next login.
void POS_Dlg_Main2::slot_menu_sync_data()
{
    POS_Dlg_Message question(
        QStringLiteral("同步数据"), QStringLiteral("同步数据需要退出重新登录,是否继续？"));
    if (question.show(POS_Dlg_Message::YesNo, true) != POS_Dlg_Message::Yes)
        return;
    PosSettingTable settings;
    if (settings.deleteWhere(QStringLiteral("key = 'sync_item'")) < 0) {
        // Ending now would keep the old progress, and the next login would not download again.
        POS_Dlg_Message(QStringLiteral("同步数据"),
            QStringLiteral("清除商品同步记录失败,请重试!\n") + settings.lastResult().text())
            .show(POS_Dlg_Message::Yes, true);
        return;
    }
    Platform::exitProcess(0);
}

void POS_Dlg_Main2::slot_menu_member_search()
{
    POS_Dlg_VIP_Search dialog;
    alignHCenter(this, &dialog);
    alignVCenter(this, &dialog);
    dialog.exec();
    activateWindow();
}

void POS_Dlg_Main2::slot_menu_order_recent()
{
    POS_Dlg_Recent_Orders::openOnSalesScreen(m_sale.clerk(), this);
}

void POS_Dlg_Main2::slot_menu_shop_jiesuan()
{
    MoreMenu::openShopSettlementPage();
    activateWindow();
}

void POS_Dlg_Main2::slot_menu_bank_jiesuan()
{
    MoreMenu::settleBankCards();
    activateWindow();
}

void POS_Dlg_Main2::slot_menu_ordersReport()
{
    runThenTakeKeyboard<POS_Dlg_OrdersReport>(this);
}

void POS_Dlg_Main2::slot_menu_query_inventory()
{
    runThenTakeKeyboard<POS_Dlg_Query_Inventory>(this);
}

void POS_Dlg_Main2::slot_menu_printLabel()
{
    runThenTakeKeyboard<POS_LabelPrint>(this);
}

// The settings may have switched the takeaway link on or off: the bridge follows them. A bridge
// once made is kept.
void POS_Dlg_Main2::slot_menu_setting()
{
    runThenTakeKeyboard<POS_Dlg_Setting>(this);
    if (getPosConfig().getIsEnableFM())
        connectTakeawayBridge();
    else if (m_fm && m_fm->isConnected())
        m_fm->disconnectFM();
}

void POS_Dlg_Main2::slot_menu_close()
{
    m_moreMenu->close();
    activateWindow();
}

void POS_Dlg_Main2::pageStrip(QListWidget *strip, int direction)
{
    QScrollBar *bar = strip->horizontalScrollBar();
    bar->setValue(bar->value() + direction * (bar->pageStep() + 1));
    if (QListWidgetItem *item = strip->itemAt(10, 10))
        selectAndClick(strip, item);
}

void POS_Dlg_Main2::on_btn_parent_left_clicked()
{
    pageStrip(ui->listWidget_parent, -1);
}

void POS_Dlg_Main2::on_btn_parent_right_clicked()
{
    pageStrip(ui->listWidget_parent, 1);
}

void POS_Dlg_Main2::on_btn_subclass_left_clicked()
{
    pageStrip(ui->listWidget_subclass, -1);
}

void POS_Dlg_Main2::on_btn_subclass_right_clicked()
{
    pageStrip(ui->listWidget_subclass, 1);
}

void POS_Dlg_Main2::on_listWidget_parent_itemClicked(QListWidgetItem *item)
{
    if (!item || ui->listWidget_parent->selectedItems().isEmpty())
        return;

    const QJsonObject category = item->data(ROW_ROLE).toJsonObject();
    const QString categoryId = category.value(QStringLiteral("ID")).toString();
    const QJsonArray children = getChildCategories(categoryId.toLongLong());

    QListWidget *strip = ui->listWidget_subclass;
    strip->clear();
    ui->btn_subclass_left->hide();
    ui->btn_subclass_right->hide();
    if (!children.isEmpty()) {
        for (const QJsonValue &child : children) {
            const QJsonObject row = child.toObject();
            addStripEntry(strip, row.value(QStringLiteral("NAME")).toString(), CATEGORY_ID_ROLE,
                row.value(QStringLiteral("ID")).toString());
        }
        if (strip->count() > m_categoryCapacity) {
            ui->btn_subclass_left->show();
            ui->btn_subclass_right->show();
        }
    } else {
        // A category without children offers its own goods.
        addStripEntry(
            strip, category.value(QStringLiteral("NAME")).toString(), CATEGORY_ID_ROLE, categoryId);
    }

    QListWidgetItem *first = strip->item(0);
    if (first && !first->text().isEmpty() && !first->data(CATEGORY_ID_ROLE).toString().isEmpty())
        selectAndClick(strip, first);
}

void POS_Dlg_Main2::on_listWidget_subclass_itemClicked(QListWidgetItem *item)
{
    if (!item)
        return;
    const qint64 categoryId = item->data(CATEGORY_ID_ROLE).toString().toLongLong();
    ui->tableWidget->setProperty(PAGE_INDEX_PROPERTY, 0);
    showItemPage(queryGoodsPage(categoryId, 0));
    if (categoryId == 0 || item->text().isEmpty())
        item->setSelected(false);
}

int POS_Dlg_Main2::goodsPerPage() const
{
    return ui->tableWidget->rowCount() * ui->tableWidget->columnCount() - 1;
}

GoodsRows POS_Dlg_Main2::queryGoodsPage(qint64 categoryId, int page) const
{
    const int perPage = goodsPerPage();
    if (perPage < 1)
        return GoodsRows(); // a grid too small for any tile
    return readItemPage(categoryId, page * perPage, perPage);
}

void POS_Dlg_Main2::turnGoodsPage(int direction)
{
    const int page = ui->tableWidget->property(PAGE_INDEX_PROPERTY).toInt();
    const QList<QListWidgetItem *> selected = ui->listWidget_subclass->selectedItems();
    if (selected.isEmpty() || (direction < 0 && page <= 0))
        return;
    const qint64 categoryId = selected.first()->data(CATEGORY_ID_ROLE).toString().toLongLong();
    const GoodsRows rows = queryGoodsPage(categoryId, page + direction);
    if (rows.isEmpty())
        return;
    showItemPage(rows);
    ui->tableWidget->setProperty(PAGE_INDEX_PROPERTY, page + direction);
}

void POS_Dlg_Main2::slot_tableWidget_next()
{
    turnGoodsPage(1);
}

void POS_Dlg_Main2::slot_tableWidget_pre()
{
    turnGoodsPage(-1);
}

void POS_Dlg_Main2::showItemPage(const GoodsRows &rows)
{
    QTableWidget *table = ui->tableWidget;
    const int columns = table->columnCount();
    const int cells = table->rowCount() * columns;
    const QString pageWidgetName = QStringLiteral("wg_tableWidget_page");

    for (int k = 0; k < cells; ++k) {
        const int row = k / columns;
        const int column = k % columns;
        QTableWidgetItem *item = table->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            table->setItem(row, column, item);
        } else {
            item->setData(ROW_ROLE, QVariant());
        }

        QWidget *widget = table->cellWidget(row, column);
        if (k != cells - 1) {
            if (auto *tile = qobject_cast<CustomTableItemWidget2 *>(widget)) {
                tile->clearItemInfo();
            } else {
                tile = new CustomTableItemWidget2(item);
                connect(tile, &CustomTableItemWidget2::signal_clicked, this,
                    &POS_Dlg_Main2::slot_tablewg_item_Clicked);
                table->setCellWidget(row, column, tile);
            }
        } else if (!widget || widget->objectName() != pageWidgetName) {
            // The last cell holds the page buttons (also after a resize moved the last cell).
            auto *host = new QWidget;
            Ui::wg_tableWidget_page form;
            form.setupUi(host);
            const int side = CustomTableItemWidget2::tileSide(this);
            host->setFixedSize(side, side);
            table->setCellWidget(row, column, host);
            connect(
                form.btn_left, &QPushButton::clicked, this, &POS_Dlg_Main2::slot_tableWidget_pre);
            connect(
                form.btn_right, &QPushButton::clicked, this, &POS_Dlg_Main2::slot_tableWidget_next);
        }
    }

    const int shown = qMin(rows.size(), cells - 1);
    for (int k = 0; k < shown; ++k) {
        const GoodsRow &goods = rows.at(k);
        table->item(k / columns, k % columns)->setData(ROW_ROLE, QVariant::fromValue(goods));
        if (auto *tile
            = qobject_cast<CustomTableItemWidget2 *>(table->cellWidget(k / columns, k % columns)))
            tile->setItemInfo(goods);
    }
}

bool POS_Dlg_Main2::orderUsesCoupon() const
{
    return m_sale.orderHead().getPromotionObjectId().toDouble() != 0;
}

void POS_Dlg_Main2::slot_tablewg_item_Clicked(QTableWidgetItem *item)
{
    if (!item)
        return;
    const GoodsRow row = item->data(ROW_ROLE).value<GoodsRow>();
    if (row.isEmpty())
        return; // an empty tile
    if (refuseCartEdit())
        return;
    addGoodsRow(row.object());
}

// A change of the cart's current row needs nothing: keys act on the selected row.
void POS_Dlg_Main2::on_treeWidget_currentItemChanged(QTreeWidgetItem *, QTreeWidgetItem *) { }

// The member keys: MemberLogin does the work on the sale; the panel follows the sale's member.
void POS_Dlg_Main2::on_btn_member_login_clicked()
{
    SalesMemberScreen screen;
    MemberLogin(m_sale, screen).login();
    refreshOrderAmount();
    activateWindow();
}

void POS_Dlg_Main2::on_btn_member_create_clicked()
{
    SalesMemberScreen screen;
    const std::unique_ptr<MemberDialogs> dialogs = MemberDialogs::create();
    MemberLogin(m_sale, screen).registerMember(*dialogs);
    refreshOrderAmount();
    activateWindow();
}

void POS_Dlg_Main2::on_btn_member_logout_clicked()
{
    SalesMemberScreen screen;
    MemberLogin(m_sale, screen).logout();
    refreshOrderAmount();
}

void POS_Dlg_Main2::on_btn_member_recharge_clicked()
{
    SalesMemberScreen screen;
    const std::unique_ptr<MemberDialogs> dialogs = MemberDialogs::create();
    MemberLogin(m_sale, screen).recharge(*dialogs);
    activateWindow();
}

NativeMember POS_Dlg_Main2::getMemberExtendInf(const NativeMember &member)
{
    SalesMemberScreen screen;
    return MemberLogin(m_sale, screen).getMemberExtendInf(member);
}

void POS_Dlg_Main2::showMember()
{
    const NativeMember &member = m_sale.member();
    if (member.getId().isEmpty()) {
        // The member page keeps its texts until the next member replaces them.
        ui->stackedWidget->setCurrentWidget(ui->page);
        ui->lbl_member_amount_flag->hide();
        ui->lbl_total_amount_value->hide();
    } else {
        ui->stackedWidget->setCurrentWidget(ui->page_member);
        ui->lbl_member_name->setText(member.getName());
        ui->lbl_member_card_number->setText(member.getCardNumber());
        ui->lbl_member_point->setText(decimalText(member.getPoint(), 0));
        ui->lbl_member_balance->setText(member.getBalance().text());
        ui->lbl_member_voucher->setText(QString::number(member.getCouponEntityList().size()));
    }
    if (CustomerDisplay *display = customerDisplay())
        display->setMemberInfo(member);
}

// The clerk credited with the sales lives in the sale; the button shows who it is.
void POS_Dlg_Main2::showClerk()
{
    const Clerk &clerk = m_sale.clerk();
    const bool chosen = !clerk.toJsonObject().isEmpty();
    // The caption fits the widest the block may be, less the clear key beside a clerk's name.
    int room = isLargeScreen(this) ? CLERK_BLOCK_LARGE_MAX : CLERK_BLOCK_SMALL;
    if (chosen)
        room -= ui->btn_clerk_clear->minimumWidth() + qMax(0, ui->wg_clerk->layout()->spacing());
    const FittedText caption = chosen
        ? fitText(
            clerk.getUserName(), CLERK_ROLE, m_barForm.clerkFont, room, SMALLEST_BAR_POINT_SIZE)
        : fitText(NO_CLERK_CAPTION, QString(), m_barForm.clerkFont, room, SMALLEST_BAR_POINT_SIZE);
    ui->btn_clerk_login->setFont(caption.font);
    ui->btn_clerk_login->setText(caption.text);
    ui->btn_clerk_clear->setVisible(chosen);
}

void POS_Dlg_Main2::on_btn_clerk_clear_clicked()
{
    m_sale.setClerk(Clerk());
}

void POS_Dlg_Main2::on_btn_clerk_login_clicked()
{
    POS_Dlg_Clerk_Login picker(this);
    if (picker.exec() == 1)
        m_sale.setClerk(picker.selectedClerk());
    activateWindow();
}

// The checkout key: the hand-over does the work on the order state; the window shows the outcome.
void POS_Dlg_Main2::on_btn_jiezhang_clicked()
{
    CheckoutHandOver handOver(
        { m_sale, m_shiftType, m_shopName, [this] { m_uploads.uploadPendingWhenIdle(); } });
    const CheckoutHandOver::Outcome outcome = handOver.run();
    if (outcome == CheckoutHandOver::SaleFinished) {
        showNextCustomer();
        return;
    }
    if (outcome == CheckoutHandOver::OrderCancelled)
        showEmptyTotals();
    showSaleOnCustomerDisplay();
}

void POS_Dlg_Main2::showNextCustomer()
{
    ui->stackedWidget->setCurrentWidget(ui->page);
    ui->lbl_member_balance->setText(QStringLiteral("0.00"));
    ui->lbl_member_point->setText(QStringLiteral("0"));
    ui->lbl_member_voucher->setText(QStringLiteral("0"));
    ui->lbl_member_amount_flag->hide();
    ui->lbl_total_amount_value->hide();
    showEmptyTotals();
    showSaleOnCustomerDisplay();
}

void POS_Dlg_Main2::showEmptyTotals()
{
    ui->lbl_total_count_value->setText(QStringLiteral("0"));
    ui->lbl_revenue_amount_value->setText(QStringLiteral("0.00"));
    ui->lbl_total_amount_value->setText(QStringLiteral("0.00"));
}

void POS_Dlg_Main2::showSaleOnCustomerDisplay()
{
    if (CustomerDisplay *display = customerDisplay()) {
        display->setMemberInfo(m_sale.member());
        display->updateOrderList(m_sale, m_cartView->selectedRow());
    }
}
