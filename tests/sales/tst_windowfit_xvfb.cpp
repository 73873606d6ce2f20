// Every window the sales screen can open, on a 1024 x 768 screen of a real X server, as a till of
// that size shows them: each one lies inside the screen and each of its buttons inside it (or
// inside a scroll area of it). The windows are built as their callers build them, against the
// fake cloud's demo shop. The test starts its own Xvfb and runs itself there as a child process,
// under the till's application object with the start-up's window fitting.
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
#include "session/POS_App.h"
#include "settings/POS_Dlg_Setting.h"
#include "support/checkoutfixtures.h"
#include "support/fakeclerks.h"
#include "support/fakecloud.h"
#include "support/fakememberaccounts.h"
#include "support/fakemembers.h"
#include "support/fakereports.h"
#include "support/seededcatalogue.h"
#include "support/tempappdir.h"
#include "support/xvfbsession.h"
#include "testpaths.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QFile>
#include <QJsonDocument>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

const QSize SCREEN(1024, 768);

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

    NativeMember member() const { return NativeMember(members->memberById("880001")); }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), SCREEN);
        substituteFonts();
        fitWindowsWhenShown(qApp);
        dir = new TempAppDir;
        SeededCatalogue catalogue;
        QVERIFY2(catalogue.addSampleShop(), qPrintable(catalogue.error()));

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
        auto row = [](const char *name, Opener open) { QTest::newRow(name) << open; };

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
        row("customer display",
            [] { return new POS_Dlg_Second_Display(QPixmap(), false, nullptr); });
    }

    void windowFitsTheScreen()
    {
        QFETCH(Opener, open);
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
        QCOMPARE(window->windowState(), state); // full screen or maximised stays so
        // No window manager runs here to apply full screen or to maximise: the window fits by
        // itself. A full-screen one may cover the whole screen, the others its available area.
        const QScreen *screen = window->screen();
        const QRect area = window->windowState() & Qt::WindowFullScreen
            ? screen->geometry()
            : screen->availableGeometry();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY2(area.contains(window->frameGeometry()),
            qPrintable(QStringLiteral("window %1 outside the screen %2")
                           .arg(text(window->frameGeometry()), text(area))));

        const QList<QPushButton *> buttons = window->findChildren<QPushButton *>();
        for (const QPushButton *button : buttons) {
            if (!button->isVisibleTo(window.get()))
                continue;
            const QString where = cut(button, window.get());
            QVERIFY2(where.isEmpty(),
                qPrintable(QStringLiteral("button \"%1\": %2").arg(button->text(), where)));
        }
    }
};

int main(int argc, char *argv[])
{
    return XvfbSession::testMain<POS_App, WindowsOnX>(argc, argv, QStringLiteral("1024x768x24"));
}

#include "tst_windowfit_xvfb.moc"
