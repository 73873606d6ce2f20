// Every window the sales screen can open, on the screens of a real X server a till has (1024 x 768
// and 1366 x 768), bare and with a window manager: each one lies inside the screen, frame and all,
// and each of its buttons inside it (or inside a scroll area of it); with a window manager each one
// can be closed by a key pressed on the screen. The sales screen shows its bottom bar's texts whole
// there. The windows are built as their callers build them, against the fake cloud's demo shop.
// The test starts its own Xvfb (and openbox) and runs itself there as a child process once for each
// screen, under the till's application object with the start-up's window fitting.
#include "api/POS_Dlg_Http.h"
#include "cart/POS_Dlg_Gua.h"
#include "cart/POS_Dlg_OrderHead_Edit.h"
#include "cart/POS_Dlg_OrderLine_Edit.h"
#include "cart/POS_Dlg_Order_Operate.h"
#include "cart/POS_Dlg_Order_Promotion_Preview.h"
#include "checkout/POS_Dlg_Jiesuan.h"
#include "checkout/POS_Dlg_Jiesuan_Refund.h"
#include "checkout/POS_Dlg_Order_Detail.h"
#include "checkout/POS_Dlg_Select.h"
#include "checkout/POS_Dlg_Select_FM_Channel.h"
#include "checkout/POS_Dlg_Select_OrderChannel.h"
#include "checkout/POS_Dlg_Select_Other_Payment.h"
#include "config/LabelPrintConfig.h"
#include "config/PrintConfig.h"
#include "core/placement.h"
#include "devices/POS_Dlg_Bank_Universal.h"
#include "devices/POS_Dlg_CardReader_Universal.h"
#include "devices/POS_Dlg_Second_Display.h"
#include "dialogs/OperationMessageDlg.h"
#include "dialogs/POS_Dlg_Clerk_Add.h"
#include "dialogs/POS_Dlg_Clerk_Login.h"
#include "dialogs/POS_Dlg_Input.h"
#include "dialogs/POS_Dlg_Keyboard2.h"
#include "dialogs/POS_Dlg_Keyboard3.h"
#include "dialogs/POS_Dlg_Message.h"
#include "dialogs/POS_Dlg_User_List.h"
#include "dialogs/POS_LabelPrint.h"
#include "history/POS_Dlg_Day_Turnover.h"
#include "history/POS_Dlg_OrdersReport.h"
#include "history/POS_Dlg_Query_Inventory.h"
#include "history/POS_Dlg_Recent_Orders.h"
#include "history/POS_Dlg_Recent_Orders_Detail.h"
#include "history/POS_Dlg_Return_Order.h"
#include "history/POS_Dlg_SaleByTime.h"
#include "history/historyfixtures.h"
#include "members/MemberHistoryFrame.h"
#include "members/POS_Dlg_Card_Change.h"
#include "members/POS_Dlg_VIP_ChangePassword.h"
#include "members/POS_Dlg_VIP_Detail.h"
#include "members/POS_Dlg_VIP_New_Create.h"
#include "members/POS_Dlg_VIP_Recharge.h"
#include "members/POS_Dlg_VIP_Search.h"
#include "payment/POS_Dlg_Payment_Bank.h"
#include "payment/POS_Dlg_Payment_Card.h"
#include "payment/POS_Dlg_Payment_Cash.h"
#include "payment/POS_Dlg_Payment_Group.h"
#include "payment/POS_Dlg_Payment_Mall.h"
#include "payment/POS_Dlg_Payment_Other.h"
#include "payment/POS_Dlg_Payment_Other_WOSAI.h"
#include "payment/POS_Dlg_Payment_Point.h"
#include "payment/POS_Dlg_Payment_Takeout.h"
#include "printing/POS_Dlg_Label_Print2.h"
#include "printing/POS_Dlg_Print_Bind_Kind.h"
#include "printing/POS_Dlg_Setting_Print.h"
#include "sales/POS_Dlg_Main2.h"
#include "session/POS_App.h"
#include "settings/POS_Dlg_Setting.h"
#include "support/checkoutfixtures.h"
#include "support/fakeclerks.h"
#include "support/fakecloud.h"
#include "support/fakememberaccounts.h"
#include "support/fakemembers.h"
#include "support/fakereports.h"
#include "support/salesscreenfixture.h"
#include "support/seededcatalogue.h"
#include "support/tempappdir.h"
#include "support/xvfbsession.h"
#include "testpaths.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

using Opener = std::function<QWidget *()>;

// The till's fonts on a Linux machine: the Chinese UI font falls back to WenQuanYi Zen Hei.
void substituteFonts()
{
    const QString cjk = QStringLiteral("WenQuanYi Zen Hei");
    QFont::insertSubstitution(QStringLiteral("微软雅黑"), cjk);
    QFont::insertSubstitution(QStringLiteral("宋体"), cjk);
}

QString text(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// The widget's rectangle in the window's coordinates.
QRect rectIn(const QWidget *widget, const QWidget *window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// Whether the cashier can reach the widget: it is not cut by the window or by any widget it lies
// in; inside a scroll area it is enough that the scroll area can be reached, for scrolling brings
// the rest into view. Empty when it can be reached, else what cuts it.
QString cut(const QWidget *widget, const QWidget *window)
{
    const QRect rect = rectIn(widget, window);
    QRect seen = rect;
    for (const QWidget *outer = widget->parentWidget(); outer && outer != window;
         outer = outer->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea *>(outer))
            return cut(outer, window);
        seen &= rectIn(outer, window);
    }
    seen &= window->rect();
    if (seen == rect)
        return QString();
    return QStringLiteral("%1 at %2 is seen only at %3 in the window %4")
        .arg(widget->objectName(), text(rect), text(seen), text(window->rect()));
}

QVector<OrderLineCreateRequest> cartLines()
{
    return { HistoryFixtures::goods("1001", "可口可乐 330ml", 2, 3.5),
        HistoryFixtures::goods("1002", "乐事薯片 原味 70g", 1, 7.9) };
}

OrderHeadCreateRequest cartHead()
{
    return CheckoutFixtures::head(14.9);
}

// What a window's own key that closes it says.
bool closesTheWindow(const QAbstractButton *button)
{
    static const QStringList names { QStringLiteral("btn_close"), QStringLiteral("btn_cancel"),
        QStringLiteral("btn_back"), QStringLiteral("btn_exit") };
    static const QStringList texts { QStringLiteral("关闭"), QStringLiteral("取消"),
        QStringLiteral("返回"), QStringLiteral("退出") };
    return names.contains(button->objectName()) || texts.contains(button->text().trimmed());
}

// The width a line edit draws its text and its hint in: inside its style's contents, less its
// text margins and the 2 px it keeps on each side.
int textRoom(const QLineEdit *line)
{
    QStyleOptionFrame option;
    option.initFrom(line);
    option.lineWidth = line->hasFrame()
        ? line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, line)
        : 0;
    return line->style()
               ->subElementRect(QStyle::SE_LineEditContents, &option, line)
               .marginsRemoved(line->textMargins())
               .width()
        - 4;
}

// Where a text is seen whole in a width: empty when it is, else what is wrong.
QString shownWhole(const QString &text, const QFont &font, int width)
{
    const int advance = QFontMetrics(font).horizontalAdvance(text);
    if (advance <= width)
        return QString();
    return QStringLiteral("\"%1\" is %2 px wide at %3 pt, in %4 px")
        .arg(text)
        .arg(advance)
        .arg(font.pointSize())
        .arg(width);
}

} // namespace

Q_DECLARE_METATYPE(Opener)

class WindowsOnX : public QObject
{
    Q_OBJECT

    TempAppDir *dir = nullptr;
    FakeCloud *cloud = nullptr;
    FakeMembers *members = nullptr;
    FakeMemberAccounts *accounts = nullptr;
    FakeClerks *clerks = nullptr;
    FakeReports *reports = nullptr;

    POS_Dlg_Main2 *salesScreen = nullptr;
    XInput x;
    const bool managed = XvfbSession::windowManagerRuns();

    NativeMember member() const { return NativeMember(members->memberById("880001")); }

    // The window manager's frame and the window inside it, as the X server has them.
    QString placed(const QWidget *window)
    {
        return QStringLiteral("frame %1 around %2")
            .arg(text(x.frameOf(window->winId())), text(x.geometryOf(window->winId())));
    }

    // Presses the window manager's close key in the title bar, or else a popup anywhere or the
    // window's own key that closes it, through the X server, and waits for the window to go.
    // Empty when it went, else what went wrong.
    QString closeAsACashierWould(QWidget *window, const QRect &area)
    {
        const QRect frame = x.frameOf(window->winId());
        const QRect inside = x.geometryOf(window->winId());
        const int titleBar = inside.top() - frame.top();
        QPoint key;
        if (titleBar > 0) {
            // The theme the test's openbox draws (rc.xml in xvfbsession.cpp: the title and the
            // close key, Clearlooks) centres the close key 10 px in from the frame's top right.
            key = QPoint(frame.right() - 10, frame.top() + titleBar / 2);
        } else if (window->windowType() == Qt::Popup) {
            key = inside.center();
        } else {
            // Where the X server has the window: the toolkit's idea of where the window manager
            // put a window without a frame may be off.
            const QList<QAbstractButton *> buttons = window->findChildren<QAbstractButton *>();
            for (const QAbstractButton *button : buttons) {
                if (button->isVisibleTo(window) && closesTheWindow(button)) {
                    key = inside.topLeft() + button->mapTo(window, button->rect().center());
                    break;
                }
            }
            if (key.isNull())
                return QStringLiteral("no title bar and no key of its own to close it, ")
                    + placed(window);
        }
        if (!area.contains(key))
            return QStringLiteral("its close key at %1,%2 is off the screen")
                .arg(key.x())
                .arg(key.y());
        // A question on the way out ("是否返回？") is answered yes, as a cashier leaving would;
        // any other window that waits is sent away, so the test goes on and fails.
        QString asked;
        QTimer watchdog;
        connect(&watchdog, &QTimer::timeout, [&] {
            auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!modal || modal == window)
                return;
            if (qobject_cast<POS_Dlg_Message *>(modal)) {
                modal->done(POS_Dlg_Message::Yes);
                return;
            }
            asked += QString::fromLatin1(modal->metaObject()->className()) + ' ';
            modal->done(-1);
        });
        watchdog.start(200);
        x.clickAt(key);
        const bool closed = QTest::qWaitFor([window] { return !window->isVisible(); });
        watchdog.stop();
        if (!asked.isEmpty())
            return QStringLiteral("closing opened ") + asked;
        if (!closed)
            return QStringLiteral("pressing %1,%2 did not close it, ").arg(key.x()).arg(key.y())
                + placed(window);
        return QString();
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().height(), 768);
        if (managed)
            QVERIFY2(x.open(), qPrintable(x.error()));
        substituteFonts();
        fitWindowsWhenShown(qApp);
        dir = new TempAppDir;
        SeededCatalogue catalogue;
        QVERIFY2(catalogue.addSampleShop(), qPrintable(catalogue.error()));
        QVERIFY(catalogue.addItem(
            QJsonObject { { "ID", "9001" }, { "NAME", "西班牙进口特级初榨橄榄油 家庭装 1L 礼盒" },
                { "NUMBER", "6901234567892" }, { "UNIT_PRICE", 89.0 } },
            11));

        cloud = new FakeCloud;
        QString error;
        QVERIFY2(cloud->loadFolder(QStringLiteral(POS_SOURCE_DIR "/tools/fakecloud/demo"), &error),
            qPrintable(error));
        members = new FakeMembers(*cloud);
        members->addDemoMembers();
        accounts = new FakeMemberAccounts(*cloud, *members);
        accounts->addDemoAccounts();
        clerks = new FakeClerks(*cloud);
        clerks->addDemoClerks();
        reports = new FakeReports(*cloud);
        reports->addDemoReports();
        // No promotion for the demo goods: the preview shows the cart as it is.
        cloud->setHandler(
            QStringLiteral("api.pos.promotion.retailCheckout.try"), [](const FakeCloud::Request &) {
                return QJsonObject { { "promotionInfoList", QJsonArray() } };
            });
        QVERIFY(cloud->start());
        cloud->useAsRouter();

        QFile terminal(QStringLiteral(
            POS_SOURCE_DIR "/tools/fakecloud/demo/api.pos.posDetail.getByDeviceId.json"));
        QVERIFY(terminal.open(QIODevice::ReadOnly));
        auto *app = POS_App::instance();
        app->setPosDetail(PosDetail(QJsonDocument::fromJson(terminal.readAll()).object()));
        app->setPassport(Passport(QJsonObject {
            { "userId", "10001" }, { "userName", "演示收银员" }, { "tenantId", "2001" } }));
    }

    void cleanupTestCase()
    {
        delete salesScreen;
        delete reports;
        delete clerks;
        delete accounts;
        delete members;
        delete cloud;
        delete dir;
    }

    void windowFitsTheScreen_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<bool>("cashierCloses");
        auto row = [](const char *name, Opener open, bool cashierCloses = true) {
            QTest::newRow(name) << open << cashierCloses;
        };

        // The sales screen's own pads, questions and waiting dialog.
        row("member pad", [] { return new POS_Dlg_Keyboard3(POS_Dlg_Keyboard3::MemberMode); });
        row("payment code pad",
            [] { return new POS_Dlg_Keyboard3(POS_Dlg_Keyboard3::PaymentCodeMode); });
        row("amount pad", [] { return new POS_Dlg_Keyboard3(POS_Dlg_Keyboard3::AmountMode); });
        row("number pad", [] {
            return new POS_Dlg_Keyboard2(1, nullptr, QStringLiteral("商品:   可口可乐 330ml"),
                QStringLiteral("原价:   3.50"), QStringLiteral("请输入数量"));
        });
        row("message", [] {
            auto *box
                = new POS_Dlg_Message(QStringLiteral("清空订单"), QStringLiteral("确认清空订单？"));
            box->show(POS_Dlg_Message::YesNo, false);
            return box;
        });
        row("transaction password", [] {
            return new POS_Dlg_Input(
                QStringLiteral("请输入交易密码"), QStringLiteral("请输入交易密码"), true);
        });
        row("member choice", [this] {
            return new POS_Dlg_User_List({ NativeMember(members->memberById("880001")),
                NativeMember(members->memberById("880002")) });
        });
        row("waiting", [] {
            return new POS_Dlg_Http(QStringLiteral("api.pos.membership.members.search"),
                QJsonObject(), QStringLiteral("会员信息获取中……"), true);
        });
        row("notice", [] { return new OperationMessageDlg(QStringLiteral("操作成功"), 0); });

        // The member panel, the member search and what it opens.
        row("member form", [] { return new POS_Dlg_VIP_New_Create(QJsonObject(), false); });
        row("top-up", [this] { return new POS_Dlg_VIP_Recharge(member()); });
        row("member search", [] { return new POS_Dlg_VIP_Search; });
        row("member detail",
            [this] { return new POS_Dlg_VIP_Detail(members->memberById("880001")); });
        row("balance history", [] { return new POS_Dlg_Detail(QStringLiteral("880001")); });
        row("points history", [] { return new POS_Dlg_VIP_PointSearch(QStringLiteral("880001")); });
        row("spending history",
            [] { return new POS_Dlg_VIP_SpendSearch(QStringLiteral("880001")); });
        row("card change", [this] {
            return new POS_Dlg_Card_Change(POS_App::instance()->getPosDetail().getMemberSetting(),
                Member(members->memberById("880001")));
        });
        row("member password",
            [] { return new POS_Dlg_VIP_ChangePassword(QStringLiteral("u880001")); });
        row("card writing", [] { return new POS_Dlg_CardReader_Universal; });

        // The cart, held orders and clerks.
        row("line editor", [this] {
            const QVector<OrderLineCreateRequest> lines = cartLines();
            return new POS_Dlg_OrderLine_Edit(lines.first(), lines, member());
        });
        row("order popup", [] { return new POS_Dlg_Order_Operate(nullptr); });
        row("whole-order coupon",
            [this] { return new POS_Dlg_OrderHead_Edit(cartHead(), member()); });
        row("held orders",
            [] { return new POS_Dlg_Gua(QStringLiteral("EARLY"), QStringLiteral("10001")); });
        row("clerk picker", [] { return new POS_Dlg_Clerk_Login(nullptr); });
        row("clerk registration", [] { return new POS_Dlg_Clerk_Add(nullptr); });

        // Checkout, its payments and the bill summary; the cart return.
        row("promotion preview", [this] {
            return new POS_Dlg_Order_Promotion_Preview(cartHead(), cartLines(), member());
        });
        row("checkout", [this] { return new POS_Dlg_Jiesuan(cartLines(), cartHead(), member()); });
        row("refund checkout", [] {
            return new POS_Dlg_Jiesuan_Refund(
                cartLines(), CheckoutFixtures::head(-14.9), NativeMember(), {});
        });
        row("cash", [] { return new POS_Dlg_Payment_Cash(Money::fromFen(1490)); });
        row("bank card", [] {
            return new POS_Dlg_Payment_Bank(QStringLiteral("990001"), Money::fromFen(1490));
        });
        row("stored value", [] {
            return new POS_Dlg_Payment_Card(Money::fromFen(10000), Money::fromFen(1490),
                QStringLiteral("王小明"), QStringLiteral("88000001"), QStringLiteral("13800000001"),
                QStringLiteral("1990 / 5 / 12"));
        });
        row("vouchers", [] { return new POS_Dlg_Payment_Group(Money::fromFen(1490)); });
        row("mall card", [] { return new POS_Dlg_Payment_Mall(Money::fromFen(1490)); });
        row("other account", [] {
            return new POS_Dlg_Payment_Other(CheckoutFixtures::accountLine(
                QStringLiteral("OTHER"), QStringLiteral("6201"), 14.9));
        });
        row("delivery platform", [] {
            return new POS_Dlg_Payment_Takeout(
                CheckoutFixtures::accountLine(QStringLiteral("TAKEOUT"), QString(), 14.9));
        });
        row("wallet",
            [] { return new POS_Dlg_Payment_Other_WOSAI(0, Money::fromFen(1490), 1, true); });
        row("points", [] {
            return new POS_Dlg_Payment_Point(QStringLiteral("200"), Money::fromFen(1490),
                Money::fromFen(100), QStringLiteral("100"), QStringLiteral("50"));
        });
        row("choice", [] { return new POS_Dlg_Select(QStringLiteral("请选择"), false); });
        row("order channel", [] { return new POS_Dlg_Select_OrderChannel(OrderChannel()); });
        row("other payment", [] { return new POS_Dlg_Select_Other_Payment(CapitalAccount()); });
        row("bank terminal", [] { return new POS_Dlg_Bank_Universal(QString(), false, nullptr); });
        row("bill summary", [this] {
            return new POS_Dlg_Order_Detail(
                cartHead(), cartLines(), PaymentHeadRecord(), {}, member());
        });
        row("cart return", [] {
            return new POS_Dlg_Return_Order(CheckoutFixtures::head(-14.9), cartLines(), {});
        });

        // The more menu.
        row("order history", [] { return new POS_Dlg_Recent_Orders(Clerk(), nullptr); });
        row("stored order", [] {
            return new POS_Dlg_Recent_Orders_Detail(
                HistoryFixtures::saleContent(cartLines(), { "CASH:CASH:14.90" }));
        });
        row("day turnover", [] {
            return new POS_Dlg_Day_Turnover(
                QJsonArray { HistoryFixtures::saleContent(cartLines(), { "CASH:CASH:14.90" }) });
        });
        row("sales by time", [] { return new POS_Dlg_SaleByTime; });
        row("orders report", [] { return new POS_Dlg_OrdersReport; });
        row("stock query", [] { return new POS_Dlg_Query_Inventory; });
        row("shelf labels", [] { return new POS_LabelPrint; });
        row("settings", [] { return new POS_Dlg_Setting; });
        row("receipt print settings", [] { return new POS_Dlg_Setting_Print(PrintConfig()); });
        row("label designer", [] { return new POS_Dlg_Label_Print2(LabelPrintConfig()); });
        row("category binding", [] { return new POS_Dlg_Print_Bind_Kind(QStringList()); });
        row("takeaway channels",
            [] { return new POS_Dlg_Select_FM_Channel({ QStringLiteral("eleme") }, QString()); });
        // The customer's screen: the settings open and close it, the cashier does not.
        row(
            "customer display",
            [] { return new POS_Dlg_Second_Display(QPixmap(), false, nullptr); }, false);
    }

    void windowFitsTheScreen()
    {
        QFETCH(Opener, open);
        QFETCH(bool, cashierCloses);
        // A window whose building waits for an answer (a message box, a waiting dialog that
        // failed) is freed, so the test goes on and fails.
        QString waited;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [&] {
            if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                waited += QString::fromLatin1(modal->metaObject()->className()) + ' ';
                modal->done(-1);
            }
            watchdog.start(1000);
        });
        watchdog.start(15000);
        std::unique_ptr<QWidget> window(open());
        watchdog.stop();
        QVERIFY2(waited.isEmpty(), qPrintable("building the window waited in " + waited));
        QVERIFY(window);
        const Qt::WindowStates state = window->windowState();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Full screen or maximised stays so. (The customer display asks for full screen and then
        // sets a geometry, which drops the request; the X server may hand it back as it shows.)
        QCOMPARE(window->windowState() & state, state);
        // A full-screen window may cover the whole screen, the others its available area.
        const QScreen *screen = window->screen();
        const QRect area = window->windowState() & Qt::WindowFullScreen
            ? screen->geometry()
            : screen->availableGeometry();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (managed) {
            // The window manager frames the window as it maps it, and applies full screen and
            // maximising; the frame is fitted once it is known. Where the X server has it counts.
            QTRY_VERIFY2(area.contains(x.frameOf(window->winId())),
                qPrintable(
                    placed(window.get()) + QStringLiteral(" outside the screen ") + text(area)));
        } else {
            // No window manager runs here to apply full screen or to maximise: the window fits by
            // itself.
            QVERIFY2(area.contains(window->frameGeometry()),
                qPrintable(QStringLiteral("window %1 outside the screen %2")
                               .arg(text(window->frameGeometry()), text(area))));
        }

        const QList<QPushButton *> buttons = window->findChildren<QPushButton *>();
        for (const QPushButton *button : buttons) {
            if (!button->isVisibleTo(window.get()))
                continue;
            const QString where = cut(button, window.get());
            QVERIFY2(where.isEmpty(),
                qPrintable(QStringLiteral("button \"%1\": %2").arg(button->text(), where)));
        }

        // A till without a keyboard: Esc is not at hand.
        if (managed && cashierCloses) {
            const QString closing = closeAsACashierWould(window.get(), area);
            QVERIFY2(closing.isEmpty(), qPrintable(closing));
        }
    }

    // A window is fitted once, when the window manager has framed it: one that a person then
    // drags by its title bar partly off the screen stays where it was put.
    void aWindowMovedByHandStaysThere()
    {
        if (!managed)
            QSKIP("without a window manager there is no title bar to move a window by");
        POS_Dlg_OrdersReport window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect area = window.screen()->availableGeometry();
        QTRY_VERIFY2(area.contains(x.frameOf(window.winId())), qPrintable(placed(&window)));
        const QRect fitted = x.frameOf(window.winId());
        const QPoint grip(fitted.center().x(), fitted.top() + 5);
        const QPoint down(0, 200);
        x.moveTo(grip);
        x.button(true);
        for (int step = 1; step <= 4; ++step)
            x.moveTo(grip + down * step / 4);
        x.button(false);
        const QPoint moved = fitted.topLeft() + down;
        QTRY_COMPARE(x.frameOf(window.winId()).topLeft(), moved);
        // Nothing pulls it back in the time a fitting would take.
        QVERIFY2(
            !QTest::qWaitFor([&] { return x.frameOf(window.winId()).topLeft() != moved; }, 500),
            qPrintable(placed(&window)));
        QVERIFY(!area.contains(x.frameOf(window.winId())));
    }

    // The bottom bar of the sales screen shows its texts whole: the goods field's hint (or, where
    // the field is too narrow, a shortened one that keeps the Tab key's hint), the last scanned
    // goods' number, the clerk's name (a long one shortened before its role). On a large screen
    // they show as the form has them.
    void salesScreenTextsShowWhole_data()
    {
        QTest::addColumn<bool>("search"); // the goods field in search mode
        QTest::addColumn<QString>("code"); // scanned, when not empty
        QTest::addColumn<QString>("clerk"); // the sale's clerk, when not empty
        QTest::addColumn<QString>("field"); // the goods field's hint or status text
        QTest::addColumn<QString>("kept"); // the end of it that is never shortened
        QTest::addColumn<QString>("caption"); // the clerk button's text
        QTest::addColumn<QString>("captionKept");
        QTest::addColumn<bool>("roomy"); // the field's text whole on a large screen
        const QString scanHint = QStringLiteral("扫码商品...按TAB可切换搜索模式");
        const QString noClerk = QStringLiteral("登录导购员[F10]");
        QTest::newRow("scan hint")
            << false << QString() << QString() << scanHint << QStringLiteral("按TAB可切换搜索模式")
            << noClerk << noClerk << true;
        QTest::newRow("search hint")
            << true << QString() << QString() << QStringLiteral("搜索商品...按TAB可切换扫码模式")
            << QStringLiteral("按TAB可切换扫码模式") << noClerk << noClerk << true;
        QTest::newRow("clerk") << false << QString() << QStringLiteral("演示收银员") << scanHint
                               << QStringLiteral("按TAB可切换搜索模式")
                               << QStringLiteral("演示收银员 [导购员]")
                               << QStringLiteral("演示收银员 [导购员]") << true;
        QTest::newRow("long clerk name")
            << false << QString() << QStringLiteral("欧阳诸葛司马上官慕容皇甫端木东方") << scanHint
            << QStringLiteral("按TAB可切换搜索模式")
            << QStringLiteral("欧阳诸葛司马上官慕容皇甫端木东方 [导购员]")
            << QStringLiteral(" [导购员]") << true;
        QTest::newRow("scanned code")
            << false << QStringLiteral("691001") << QStringLiteral("演示收银员")
            << QStringLiteral("提示：可口可乐 [691001]") << QStringLiteral("[691001]")
            << QStringLiteral("演示收银员 [导购员]") << QStringLiteral("演示收银员 [导购员]")
            << true;
        QTest::newRow("long name and code")
            << false << QStringLiteral("6901234567892") << QStringLiteral("演示收银员")
            << QStringLiteral("提示：西班牙进口特级初榨橄榄油 家庭装 1L 礼盒 [6901234567892]")
            << QStringLiteral("[6901234567892]") << QStringLiteral("演示收银员 [导购员]")
            << QStringLiteral("演示收银员 [导购员]") << false;
    }

    void salesScreenTextsShowWhole()
    {
        QFETCH(bool, search);
        QFETCH(QString, code);
        QFETCH(QString, clerk);
        QFETCH(QString, field);
        QFETCH(QString, kept);
        QFETCH(QString, caption);
        QFETCH(QString, captionKept);
        QFETCH(bool, roomy);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        if (!salesScreen) {
            salesScreen = new POS_Dlg_Main2(QStringLiteral("EARLY"));
            QVERIFY(QTest::qWaitForWindowExposed(salesScreen));
            // A bare X server has no window manager to apply full screen; do what one would.
            if (!managed)
                salesScreen->setGeometry(screen);
            QTRY_COMPARE(salesScreen->geometry(), screen);
        }
        auto *line = salesScreen->findChild<QLineEdit *>(QStringLiteral("ldt_input"));
        auto *mode = salesScreen->findChild<QPushButton *>(QStringLiteral("btn_input"));
        auto *button = salesScreen->findChild<QPushButton *>(QStringLiteral("btn_clerk_login"));
        QVERIFY(line && mode && button);
        line->clear();
        if (mode->isChecked() != search)
            QTest::mouseClick(mode, Qt::LeftButton);
        salesScreen->sale().setClerk(clerk.isEmpty()
                ? Clerk()
                : Clerk(QJsonObject { { "userId", "7" }, { "userName", clerk } }));
        if (!code.isEmpty()) {
            line->setText(code);
            emit line->returnPressed();
        }
        settleEvents();

        const QString shownField = code.isEmpty() ? line->placeholderText() : line->text();
        QString wrong = shownWhole(shownField, line->font(), textRoom(line));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        const QString shownCaption = button->text();
        wrong = shownWhole(shownCaption, button->font(), button->width());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

        // Whole, or shortened before the part that is kept: as much of the start as there is
        // room for, then the kept part whole.
        const auto shortened = [](const QString &shown, const QString &whole, const QString &end) {
            if (shown == whole)
                return true;
            if (!shown.endsWith(end))
                return false;
            QString start = shown.left(shown.size() - end.size());
            if (start.endsWith(QChar(0x2026)))
                start.chop(1);
            return whole.startsWith(start) && start.size() < whole.size() - end.size();
        };
        QVERIFY2(shortened(shownField, field, kept), qPrintable(shownField));
        QVERIFY2(shortened(shownCaption, caption, captionKept), qPrintable(shownCaption));
        if (!clerk.isEmpty())
            QVERIFY2(shownCaption.startsWith(clerk.left(2)), qPrintable(shownCaption));

        if (screen.width() > 1024) {
            // Room enough: the hints, a short goods name and the clerk's name whole, the name as
            // large as the form has it.
            if (roomy)
                QCOMPARE(shownField, field);
            if (captionKept == caption) {
                QCOMPARE(shownCaption, caption);
                QCOMPARE(button->font().pointSize(), 14);
            }
        }
    }
};

int main(int argc, char *argv[])
{
    // Bare at 96 dpi as before; with a window manager at the resolution Xvfb takes by default,
    // as a desktop started by hand has it (texts come out wider).
    using XvfbSession::Display;
    return XvfbSession::testMain<POS_App, WindowsOnX>(argc, argv,
        { Display { QStringLiteral("1024x768x24") }, Display { QStringLiteral("1366x768x24") },
            Display { QStringLiteral("1024x768x24"), 100, true },
            Display { QStringLiteral("1366x768x24"), 100, true } });
}

#include "tst_windowfit_xvfb.moc"
