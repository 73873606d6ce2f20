// The member panel of the sales screen, driven as a cashier drives it: the member key with the
// real pad, waiting dialogs, choice list, password pad and message boxes against a fake cloud with
// a member store; what the panel, the cart and the customer display show afterwards; log-out,
// registration and top-up through their seam.
#include "api/POS_Http.h"
#include "core/credentials.h"
#include "devices/CustomerDisplay.h"
#include "devices/POS_CardReader.h"
#include "dialogs/POS_Dlg_Input.h"
#include "dialogs/POS_Dlg_Keyboard3.h"
#include "dialogs/POS_Dlg_User_List.h"
#include "members/MemberDialogs.h"
#include "members/POS_Dlg_VIP_New_Create.h"
#include "members/POS_Dlg_VIP_Recharge.h"
#include "sales/MemberLogin.h"
#include "sales/POS_Dlg_Main2.h"
#include "session/PosSession.h"
#include "session/memberlevels.h"
#include "support/dialogdriver.h"
#include "support/fakecardreader.h"
#include "support/fakecloud.h"
#include "support/fakemembers.h"
#include "support/memberpads.h"
#include "support/recordingslipprinting.h"
#include "support/salesscreenfixture.h"
#include "support/testsetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Every seeded member gets this level id. The level set in init discounts by 95, so the 10.00 item
// costs 9.50 for a logged-in member.
const QString LEVEL_ID = QStringLiteral("7");
// Password of member 14. It contains non-ASCII characters, and the verify request must carry its
// utf8PasswordDigest.
const QString PASSWORD = QStringLiteral("密码12");

// A customer display that is registered for as long as it lives and records only the member ids it
// is asked to show. Tests create it after the steps whose updates they want to ignore.
class RecordingDisplay : public CustomerDisplay
{
public:
    RecordingDisplay() { registerCustomerDisplay(this); }
    ~RecordingDisplay() override { unregisterCustomerDisplay(this); }
    void updateOrderList(const SaleState &, int) override { }
    // Each call appends one id, so the list shows both how often and in what order the display was
    // told.
    void setMemberInfo(const NativeMember &member) override { members << member.getId(); }
    void showPixmap(const QPixmap &) override { }
    void startAdTimer() override { }
    void stopAdTimer() override { }
    void hideAdvert() override { }
    void slot_wosaiSdkCall(int, const QString &) override { }

    QStringList members; // the ids shown, "" for the walk-in page
};

// Stands in for the member dialogs without showing a form: registration returns whatever
// registered holds, and recharge reports success.
class ScriptedMemberDialogs : public MemberDialogs
{
public:
    std::optional<NativeMember> registerMember() override { return registered; }
    bool recharge(const NativeMember &) override { return true; }
    std::optional<NativeMember> registered;
};

using MemberPads::typeKeyword;
using MemberPads::typePassword;

} // namespace

// init builds, before each test, a screen with two catalogue items, a fake cloud with four
// members, the session state, and the first item in the cart. cleanup undoes the driver, factory,
// session and network settings.
class TestSalesMembers : public QObject
{
    Q_OBJECT

    std::unique_ptr<SalesScreenFixture> m_screen;
    std::unique_ptr<FakeCloud> m_cloud;
    std::unique_ptr<FakeMembers> m_members;
    POS_Dlg_Main2 *m_window = nullptr;

    QString text(const char *label) const { return m_screen->get<QLabel>(label)->text(); }
    // The five member labels in order: name, card number, points, balance, vouchers. A whole panel
    // can then be compared as one list.
    QStringList panel() const
    {
        return { text("lbl_member_name"), text("lbl_member_card_number"), text("lbl_member_point"),
            text("lbl_member_balance"), text("lbl_member_voucher") };
    }
    // Holds only while the stacked widget shows page_member; false before any log-in and after
    // log-out.
    bool memberPageShown() const
    {
        auto *stack = m_screen->get<QStackedWidget>("stackedWidget");
        return stack->currentWidget() == m_screen->get<QWidget>("page_member");
    }
    void click(const char *button)
    {
        QTest::mouseClick(m_screen->get<QPushButton>(button), Qt::LeftButton);
    }
    // Unit price of a cart line as Money text in yuan with two decimals, such as "9.50".
    QString cartPrice(int row) const
    {
        return Money::fromYuan(m_window->sale().cart().line(row).getUnitPrice()).text();
    }
    // The pad answer is queued before the click that opens the pad; the answer's failure text
    // becomes the test message.
    void loginAs(const QString &keyword)
    {
        auto pad = typeKeyword(keyword);
        click("btn_member_login");
        QVERIFY2(pad->ok(), qPrintable(pad->failure));
    }

private slots:
    void init()
    {
        m_screen = std::make_unique<SalesScreenFixture>();
        m_screen->catalogue.addCategory(1, QStringLiteral("全部"));
        // Item 1001 at 10.00 is scanned at the end of init, so every test starts with this one
        // line in the cart.
        m_screen->catalogue.addItem({ { "ID", "1001" }, { "NAME", "红酒" }, { "NUMBER", "6901001" },
                                        { "UNIT_PRICE", 10.0 } },
            1);
        // Item 1002 cannot be bought for money and can be bought for 30 points; the log-out test
        // uses it as a members-only line.
        m_screen->catalogue.addItem(
            { { "ID", "1002" }, { "NAME", "会员杯" }, { "NUMBER", "6901002" },
                { "UNIT_PRICE", 4.0 }, { "ENABLE_AMOUNT_BUY", 0.0 }, { "ENABLE_POINT_BUY", 1.0 },
                { "POINT_BUY_VALUE", 30.0 } },
            1);
        m_cloud = std::make_unique<FakeCloud>();
        QVERIFY(m_cloud->start());
        m_cloud->useAsRouter();
        m_members = std::make_unique<FakeMembers>(*m_cloud);
        m_members->setLevels({ FakeMembers::discountLevel(LEVEL_ID, 95) });
        // Member 11 has a balance of 120.5, 300 points and two coupons, which the panel shows as
        // "120.50", "300" and "2".
        QJsonObject a = FakeMembers::member("11", "王小明", "88000001", "13800000001", LEVEL_ID);
        a.insert("balance", 120.5);
        a.insert("point", 300);
        m_members->addMember(a);
        m_members->setCoupons(
            "11", { QJsonObject { { "id", "1" } }, QJsonObject { { "id", "2" } } });
        m_members->addMember(
            FakeMembers::member("12", "李小红", "88000002", "13800000002", LEVEL_ID));
        // Member 13 has an open card that is on hold; logging in with it gives the lost-card
        // message.
        QJsonObject lost = FakeMembers::member("13", "挂失", "88000003", "15000000003", LEVEL_ID);
        lost.insert("isOpenCard", true);
        lost.insert("isCardHold", true);
        m_members->addMember(lost);
        // Member 14 is stored with PASSWORD, so logging in asks for it.
        m_members->addMember(
            FakeMembers::member("14", "有密码", "88000004", "15000000004", LEVEL_ID), PASSWORD);
        // Clearing the cached levels and point rule makes the screen fetch them from the fake
        // cloud.
        PosSession::current().memberLevels.clear();
        PosSession::current().pointRuleCache = PointRule(QJsonObject());
        POS_App::instance()->setCouponDefinitions(
            { CouponDefinition(QJsonObject { { "id", "5" } }) });
        // Network up and a session id set, so the screen calls the cloud. cleanup reverses both.
        PosSession::current().setNetworkUp(true);
        POS_Http::setSession(QStringLiteral("880000000000000001"));
        m_window = m_screen->open();
        m_window->scanItem(QStringLiteral("6901001"));
    }

    void cleanup()
    {
        DialogDriver::reset();
        // An empty factory drops one that a test installed.
        MemberDialogs::setFactory({});
        m_screen.reset();
        m_members.reset();
        m_cloud.reset();
        POS_Http::setSession(QString());
        PosSession::current().setNetworkUp(false);
    }

    void acceptedMemberShowsEverywhere()
    {
        RecordingDisplay display;
        QVERIFY(!memberPageShown());
        // 10.00 at the level's 95 gives 9.50, both on the cart line and as the amount to pay. The
        // list total of 10.00 stays shown beside it with the member flag.
        loginAs(QStringLiteral("88000001"));

        QVERIFY(memberPageShown());
        QCOMPARE(panel(), (QStringList { "王小明", "88000001", "300", "120.50", "2" }));
        QCOMPARE(display.members, QStringList { "11" });
        QCOMPARE(cartPrice(0), QStringLiteral("9.50"));
        QCOMPARE(text("lbl_revenue_amount_value"), QStringLiteral("9.50"));
        QVERIFY(m_screen->get<QLabel>("lbl_member_amount_flag")->isVisibleTo(m_window));
        QCOMPARE(text("lbl_total_amount_value"), QStringLiteral("10.00"));
    }

    // The member's name and card number are shown whole, beside the panel's keys, on the common
    // till screens, also for a card number of 18 digits.
    void memberPanelShowsNameAndCardInFull_data()
    {
        // Two till sizes times three cards give six rows. The 18-digit card belongs to member 15,
        // who is added in the test itself.
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("card");
        for (const QSize &screen : { QSize(1024, 768), QSize(1366, 768) }) {
            for (const char *card : { "88000001", "88000002", "880000000000000018" }) {
                QTest::addRow("%dx%d, %s", screen.width(), screen.height(), card)
                    << screen << QString::fromLatin1(card);
            }
        }
    }
    void memberPanelShowsNameAndCardInFull()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, card);
        m_members->addMember(
            FakeMembers::member("15", "欧阳晓红", "880000000000000018", "13800000015", LEVEL_ID));
        // The window is shown normal, resized to the row's size and left to settle before the
        // log-in, so that the label layout is final.
        m_window->showNormal();
        m_window->resize(screen);
        settleEvents();
        loginAs(card);
        QCOMPARE(text("lbl_member_card_number"), card);
        settleEvents();

        const QWidget *page = m_screen->get("page_member");
        // Maps a widget into page_member coordinates, so labels and keys with different parents
        // can be compared.
        auto rectOf = [page](const QWidget *widget) {
            return QRect(widget->mapTo(page, QPoint(0, 0)), widget->size());
        };
        for (const char *name : { "lbl_member_name", "lbl_member_card_number" }) {
            const auto *label = m_screen->get<QLabel>(name);
            const QFontMetrics metrics = label->fontMetrics();
            const QRect shown = rectOf(label);
            // The label's contents rectangle must hold the full text width and one line height;
            // the message gives the needed and the available size.
            QVERIFY2(label->contentsRect().width() >= metrics.horizontalAdvance(label->text())
                    && label->contentsRect().height() >= metrics.height(),
                qPrintable(QStringLiteral("%1 \"%2\" needs %3x%4, has %5x%6")
                               .arg(name, label->text())
                               .arg(metrics.horizontalAdvance(label->text()))
                               .arg(metrics.height())
                               .arg(label->contentsRect().width())
                               .arg(label->contentsRect().height())));
            // Each label must lie inside the page and must not overlap the log-out or recharge
            // key.
            QVERIFY2(page->rect().contains(shown), name);
            for (const char *key : { "btn_member_logout", "btn_member_recharge" })
                QVERIFY2(!shown.intersects(rectOf(m_screen->get(key))), name);
        }
    }

    // A discounting member's list total is struck through beside the amount to pay while the
    // cart holds goods; an empty cart has no struck total, whether the member came first or the
    // last line went after.
    void noStruckTotalOnAnEmptyCart_data()
    {
        QTest::addColumn<bool>("memberFirst");
        QTest::newRow("member logs in on an empty cart") << false;
        QTest::newRow("last line removed with the member in") << true;
    }
    void noStruckTotalOnAnEmptyCart()
    {
        QFETCH(bool, memberFirst);
        const auto *struck = m_screen->get<QLabel>("lbl_total_amount_value");
        // Up selects the cart's only line and F2 removes it, which leaves the cart empty.
        auto removeTheLine = [this] {
            QTest::keyClick(m_window, Qt::Key_Up);
            QTest::keyClick(m_window, Qt::Key_F2);
        };
        if (memberFirst) {
            loginAs(QStringLiteral("88000001"));
            // With goods in the cart, the list total shows struck through before the line is
            // removed.
            QVERIFY(struck->isVisibleTo(m_window));
            QVERIFY(struck->font().strikeOut());
            removeTheLine();
        } else {
            removeTheLine();
            loginAs(QStringLiteral("88000001"));
        }
        QCOMPARE(m_window->sale().cart().count(), 0);
        QCOMPARE(m_window->sale().member().getId(), QStringLiteral("11"));
        QCOMPARE(text("lbl_revenue_amount_value"), QStringLiteral("0.00"));
        // The check passes when the total label is hidden or not struck out; its text goes into
        // the message.
        QVERIFY2(!struck->isVisibleTo(m_window) || !struck->font().strikeOut(),
            qPrintable(struck->text()));
        QVERIFY(!m_screen->get("lbl_member_amount_flag")->isVisibleTo(m_window));
    }

    // With member A attached, another log-in that ends without a member: A's texts stay.
    void refusedLoginKeepsTheMember_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("message");
        // An empty keyword cancels the pad with no message box. The other rows expect one box with
        // the given text.
        QTest::newRow("pad cancelled") << QString() << QString();
        QTest::newRow("no match") << "99999" << MemberLogin::NOT_FOUND_TEXT;
        QTest::newRow("lost card") << "88000003" << QStringLiteral("会员已挂失，无法使用！");
    }
    void refusedLoginKeepsTheMember()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, message);

        loginAs(QStringLiteral("88000001"));
        const QStringList shown = panel();
        // The display is created after A's log-in, so it catches any update the refused log-in
        // makes.
        RecordingDisplay display;

        auto pad = typeKeyword(keyword);
        DialogDriver::AnswerPtr box;
        // A box answer is queued only when a message is expected, because the driver answers the
        // next modal only.
        if (!message.isEmpty())
            box = DialogDriver::answerMessage();
        click("btn_member_login");
        QVERIFY2(pad->ok(), qPrintable(pad->failure));
        if (box) {
            QVERIFY2(box->ok(), qPrintable(box->failure));
            QCOMPARE(box->text, message);
        }
        QCOMPARE(m_window->sale().member().getId(), QStringLiteral("11"));
        QVERIFY(memberPageShown());
        QCOMPARE(panel(), shown);
        // The refused log-in sent nothing to the display.
        QVERIFY(display.members.isEmpty());
        QCOMPARE(cartPrice(0), QStringLiteral("9.50"));
    }

    // A member with a transaction password: the hidden pad, a wrong entry and the retry question
    // answered no leave A; the right entry (not ASCII) attaches B, which the display shows.
    void passwordThroughThePads()
    {
        loginAs(QStringLiteral("88000001"));
        const QStringList shown = panel();

        // The answers are queued in the order the dialogs appear: the keyword pad, the password
        // pad, then the retry question answered with btn_no.
        auto pad = typeKeyword(QStringLiteral("88000004"));
        auto wrong = typePassword(QStringLiteral("111"));
        auto retry = DialogDriver::answerMessage(QStringLiteral("btn_no"));
        click("btn_member_login");
        QVERIFY2(pad->ok(), qPrintable(pad->failure));
        QVERIFY2(wrong->ok(), qPrintable(wrong->failure));
        // The password pad's answer holds its echo mode as a number, which shows that the entry
        // was hidden.
        QCOMPARE(wrong->text, QString::number(QLineEdit::Password));
        QVERIFY2(retry->ok(), qPrintable(retry->failure));
        QCOMPARE(retry->text, MemberLogin::WRONG_PASSWORD_TEXT);
        QCOMPARE(m_window->sale().member().getId(), QStringLiteral("11"));
        QCOMPARE(panel(), shown);

        RecordingDisplay display;
        pad = typeKeyword(QStringLiteral("88000004"));
        auto right = typePassword(PASSWORD);
        click("btn_member_login");
        QVERIFY2(right->ok(), qPrintable(right->failure));
        QCOMPARE(m_window->sale().member().getId(), QStringLiteral("14"));
        QCOMPARE(text("lbl_member_name"), QStringLiteral("有密码"));
        QCOMPARE(display.members, QStringList { "14" });
        // The verify request carries the digest of PASSWORD, not the typed text.
        QCOMPARE(m_cloud->lastRequest(FakeMembers::VERIFY_METHOD).param("transactionPassword"),
            utf8PasswordDigest(PASSWORD));
    }

    void choiceListThroughTheDialog()
    {
        // "138" matches the phone numbers of members 11 and 12, so the screen offers the choice
        // list.
        auto pad = typeKeyword(QStringLiteral("138"));
        auto list = DialogDriver::onModal<POS_Dlg_User_List>(
            [](POS_Dlg_User_List *dialog, DialogDriver::Answer &answer) {
                QTest::keyClick(dialog, Qt::Key_Up); // no selection: Up selects the last row
                answer.text = dialog->selectedMember().getId();
                QTest::keyClick(dialog, Qt::Key_Return);
            });
        click("btn_member_login");
        QVERIFY2(list->ok(), qPrintable(list->failure));
        // With no selection, Up picks the last row, member 12.
        QCOMPARE(list->text, QStringLiteral("12"));
        QCOMPARE(m_window->sale().member().getId(), QStringLiteral("12"));
        QCOMPARE(text("lbl_member_name"), QStringLiteral("李小红"));
    }

    // The member-card reader fills the pad: the card's number is the keyword.
    void cardOnTheReader()
    {
        // A config naming a card reader type makes the pad start a reader from the fake factory.
        // The file and the tenant id source are removed right after the click.
        QFile config(QStringLiteral("pos.config"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QByteArray(R"({"CONFIG_CARD_READER_TYPE":"明泰URF"})"));
        config.close();
        POS_Dlg_Keyboard3::setTenantIdSource([] { return QStringLiteral("A1B2C3"); });
        FakeCardReaderFactory readers;

        auto pad = DialogDriver::onModal<POS_Dlg_Keyboard3>(
            [&readers](POS_Dlg_Keyboard3 *, DialogDriver::Answer &answer) {
                // If the pad started no reader, a failure is recorded and no card is presented.
                if (!readers.last()) {
                    answer.failure = QStringLiteral("no card reader started");
                    return;
                }
                // A successful read with card number 88000002, which the pad uses as the search
                // keyword.
                readers.last()->presentCard(
                    true, QStringLiteral("读取数据成功!"), QStringLiteral("88000002"));
            });
        click("btn_member_login");
        POS_Dlg_Keyboard3::setTenantIdSource({});
        QFile::remove(QStringLiteral("pos.config"));
        QVERIFY2(pad->ok(), qPrintable(pad->failure));
        QCOMPARE(m_cloud->lastRequest(FakeMembers::SEARCH_METHOD).param("keyword"),
            QStringLiteral("88000002"));
        QCOMPARE(m_window->sale().member().getId(), QStringLiteral("12"));
    }

    void logoutRemovesMemberOnlyGoods()
    {
        loginAs(QStringLiteral("88000001"));
        // Item 1002 is a members-only line next to the 1001 line; running refreshOrderTree on it
        // again raises the count from 2 to 3.
        m_window->scanItem(QStringLiteral("6901002")); // members only, for points
        QCOMPARE(m_window->sale().cart().count(), 2);
        m_window->sale().cart().refreshOrderTree(m_window->sale().cart().line(1), true);
        QCOMPARE(m_window->sale().cart().count(), 3);
        RecordingDisplay display;

        // Log-out is expected to give one message box, the members-only notice.
        auto box = DialogDriver::answerMessage();
        click("btn_member_logout");
        QVERIFY2(box->ok(), qPrintable(box->failure));
        QCOMPARE(box->text, MemberLogin::MEMBER_ONLY_TEXT);
        // No queued answer is left over, so log-out opened no further dialog.
        QCOMPARE(DialogDriver::pendingCount(), 0);
        QVERIFY(!memberPageShown());
        // Only the 1001 line remains, back at 10.00 with a discount rate of 1.0.
        QCOMPARE(m_window->sale().cart().count(), 1);
        QCOMPARE(cartPrice(0), QStringLiteral("10.00"));
        QCOMPARE(m_window->sale().cart().line(0).getDiscountRate(), 1.0);
        QCOMPARE(text("lbl_revenue_amount_value"), QStringLiteral("10.00"));
        QVERIFY(!m_screen->get<QLabel>("lbl_member_amount_flag")->isVisibleTo(m_window));
        // Log-out sends the display one empty id.
        QCOMPARE(display.members, QStringList { QString() });
    }

    // The member form itself: the cashier registers a member with a first deposit; the sales
    // screen logs the new member in by card number and prints the recharge slip.
    void registrationThroughTheForm()
    {
        // With 100 giving 10 points and 10 gift, the 300 deposit gives 30 points and 30 gift,
        // which is a balance of 330.00.
        m_members->setRechargeRule(
            { { "id", "9101" }, { "amount", 100 }, { "point", 10 }, { "giftAmount", 10 } });
        m_members->setSourceTypes({ QJsonObject { { "id", "1" }, { "name", "朋友推荐" } } });
        m_members->setNextCardNumber(88000100);
        // The cleared caches make the form load the rule, the source types and the next card
        // number, 88000100, from the cloud.
        PosSession::current().rechargeRuleCache = RechargeRule();
        PosSession::current().memberSourceTypes.clear();
        PosSession::current().nextCardNumberState = -1;

        auto form = DialogDriver::onModal<POS_Dlg_VIP_New_Create>(
            [](POS_Dlg_VIP_New_Create *dialog, DialogDriver::Answer &answer) {
                // The cloud's card number comes in the background; the cashier goes on once
                // it shows.
                if (!QTest::qWaitFor([dialog] {
                        return !dialog->findChild<QLineEdit *>("ledt_number")->text().isEmpty();
                    }))
                    answer.failure = QStringLiteral("no card number showed");
                dialog->findChild<QLineEdit *>("ledt_name")->setText("新会员");
                dialog->findChild<QComboBox *>("cb_level")->setCurrentIndex(1);
                dialog->findChild<QComboBox *>("cb_source")->setCurrentIndex(1);
                dialog->findChild<QLineEdit *>("ledt_deposit")->setText("300");
                answer.text = dialog->findChild<QLineEdit *>("ledt_number")->text();
                // Finish is pressed only if Next succeeded.
                if (DialogDriver::clickButton(dialog, QStringLiteral("btn_next"), answer))
                    DialogDriver::clickButton(dialog, QStringLiteral("btn_finish"), answer);
            });
        // Two boxes follow in order: creation first, then the recharge booking.
        auto created = DialogDriver::answerMessage();
        auto booked = DialogDriver::answerMessage();
        RecordingSlipPrinting slips;
        click("btn_member_create");
        QVERIFY2(form->ok(), qPrintable(form->failure));
        QCOMPARE(form->text, QStringLiteral("88000100"));
        QVERIFY2(created->ok(), qPrintable(created->failure));
        QCOMPARE(created->text, QStringLiteral("会员创建成功！"));
        QVERIFY2(booked->ok(), qPrintable(booked->failure));
        QCOMPARE(booked->text, QStringLiteral("会员充值成功\n充值金额300,获取积分:30"));

        QCOMPARE(m_window->sale().member().getCardNumber(), QStringLiteral("88000100"));
        QCOMPARE(m_window->sale().member().getName(), QStringLiteral("新会员"));
        QCOMPARE(text("lbl_member_balance"), QStringLiteral("330.00"));
        QCOMPARE(m_members->recharges().size(), 1);
        QCOMPARE(m_cloud->requests(FakeMembers::NEXT_NUMBER_METHOD).size(), 2); // read, taken
        QCOMPARE(slips.calls.size(), 1);
        QCOMPARE(slips.calls.first().slip, QStringLiteral("printRechargeReceipt"));
    }

    // A form that cannot load its lists is not shown, and nothing changes.
    void registrationWithoutTheLists()
    {
        PosSession::current().rechargeRuleCache = RechargeRule();
        // The rule request fails. The box shows the cloud's error followed by the screen's own
        // line, and the source types are never requested.
        m_cloud->failWithErrors(FakeMembers::RECHARGE_RULE_METHOD, QStringLiteral("规则不可用"));
        auto box = DialogDriver::answerMessage();
        click("btn_member_create");
        QVERIFY2(box->ok(), qPrintable(box->failure));
        QCOMPARE(box->text, QStringLiteral("规则不可用\n充值信息获取异常,请重新获取"));
        QVERIFY(m_window->sale().member().toJsonObject().isEmpty());
        QVERIFY(m_cloud->requests(FakeMembers::SOURCE_TYPES_METHOD).isEmpty());
    }

    // A member registered with a transaction password must give it to be logged in: the cashier
    // cancelling the pad leaves the sale without a member and prints no slip; the password as
    // typed in the form then lets the member in.
    void refusedLoginAfterRegistrationAttachesNothing()
    {
        m_members->setSourceTypes({ QJsonObject { { "id", "1" }, { "name", "朋友推荐" } } });
        m_members->setNextCardNumber(88000300);
        PosSession::current().rechargeRuleCache = RechargeRule();
        PosSession::current().memberSourceTypes.clear();
        PosSession::current().nextCardNumberState = -1;

        auto form = DialogDriver::onModal<POS_Dlg_VIP_New_Create>(
            [](POS_Dlg_VIP_New_Create *dialog, DialogDriver::Answer &answer) {
                // The cloud's card number comes in the background; the cashier goes on once
                // it shows.
                if (!QTest::qWaitFor([dialog] {
                        return !dialog->findChild<QLineEdit *>("ledt_number")->text().isEmpty();
                    }))
                    answer.failure = QStringLiteral("no card number showed");
                dialog->findChild<QComboBox *>("cb_level")->setCurrentIndex(1);
                dialog->findChild<QComboBox *>("cb_source")->setCurrentIndex(1);
                // Enables the transaction password and types 4321.
                QTest::mouseClick(
                    dialog->findChild<QCheckBox *>("ckbx_enable_transactionPwd"), Qt::LeftButton);
                QTest::keyClicks(
                    dialog->findChild<QLineEdit *>("ledt_transactionPwd"), QStringLiteral("4321"));
                if (DialogDriver::clickButton(dialog, QStringLiteral("btn_next"), answer))
                    DialogDriver::clickButton(dialog, QStringLiteral("btn_finish"), answer);
            });
        auto created = DialogDriver::answerMessage();
        // The password pad that follows the creation is closed with btn_close, which cancels the
        // log-in.
        auto cancelled = DialogDriver::clickInModal<POS_Dlg_Input>({ QStringLiteral("btn_close") });
        RecordingSlipPrinting slips;
        const QStringList shown = panel();
        click("btn_member_create");
        QVERIFY2(form->ok(), qPrintable(form->failure));
        QVERIFY2(created->ok(), qPrintable(created->failure));
        QCOMPARE(created->text, QStringLiteral("会员创建成功！"));
        QVERIFY2(cancelled->ok(), qPrintable(cancelled->failure));
        QVERIFY(m_window->sale().member().toJsonObject().isEmpty());
        QCOMPARE(panel(), shown);
        QVERIFY(slips.calls.isEmpty());
        QVERIFY(m_members->recharges().isEmpty());

        const QJsonObject stored = m_members->memberByCard(QStringLiteral("88000300"));
        // No name was typed in the form, so the stored member carries the name checked here.
        QCOMPARE(stored.value("name").toString(), QStringLiteral("待补充"));
        auto pad = typeKeyword(QStringLiteral("88000300"));
        // Logging in by card with the password typed in the form attaches the stored member.
        auto password = typePassword(QStringLiteral("4321"));
        click("btn_member_login");
        QVERIFY2(pad->ok(), qPrintable(pad->failure));
        QVERIFY2(password->ok(), qPrintable(password->failure));
        QCOMPARE(m_window->sale().member().getId(), stored.value("id").toString());
    }

    void registeredMemberLogsIn()
    {
        QJsonObject record
            = FakeMembers::member("41", "新会员", "88000041", "13300000041", LEVEL_ID);
        record.insert("balance", 50);
        m_members->addMember(record);
        // Registration yields record 41 with a recharge of 5000 fen, which is 50.00. The screen
        // logs the member in and prints one recharge slip with the session's shop and cashier.
        MemberDialogs::setFactory([record] {
            auto dialogs = std::make_unique<ScriptedMemberDialogs>();
            NativeMember registered(record);
            registered.setRechargeAmount(Money::fromFen(5000));
            dialogs->registered = registered;
            return dialogs;
        });
        RecordingSlipPrinting slips;
        click("btn_member_create");
        QCOMPARE(m_window->sale().member().getId(), QStringLiteral("41"));
        QCOMPARE(text("lbl_member_balance"), QStringLiteral("50.00"));
        QCOMPARE(slips.calls.size(), 1);
        QCOMPARE(slips.calls.first().slip, QStringLiteral("printRechargeReceipt"));
        QCOMPARE(slips.calls.first().receipt.shopName, QStringLiteral("人民路店"));
        QCOMPARE(slips.calls.first().receipt.cashierName, QStringLiteral("张三"));
    }

    void rechargeShowsTheNewFigures()
    {
        // The scripted recharge shows no form. The cloud record changes before the key is pressed,
        // so the panel's 310, 220.50 and 0 can only come from a new fetch.
        MemberDialogs::setFactory([] { return std::make_unique<ScriptedMemberDialogs>(); });
        loginAs(QStringLiteral("88000001"));
        m_members->update("11", QJsonObject { { "balance", 220.5 }, { "point", 310 } });
        m_members->setCoupons("11", {});
        RecordingDisplay display;
        click("btn_member_recharge");
        QCOMPARE(panel(), (QStringList { "王小明", "88000001", "310", "220.50", "0" }));
        // The refresh updates the display once, with member 11.
        QCOMPARE(display.members, QStringList { "11" });
    }

    // The top-up key with the till's own recharge form: the panel then shows the balance and
    // points the cloud holds after the booking.
    void topUpThroughTheRechargeFormRefreshesThePanel()
    {
        m_members->setRechargeRule(QJsonObject {
            { "id", "3" }, { "amount", 100 }, { "point", 10 }, { "giftAmount", 10 } });
        // The cleared cache makes the form load the rule set just above from the cloud.
        PosSession::current().rechargeRuleCache = RechargeRule();
        loginAs(QStringLiteral("88000001"));
        RecordingSlipPrinting slips;
        auto toppedUp = DialogDriver::onModal<POS_Dlg_VIP_Recharge>(
            [](POS_Dlg_VIP_Recharge *form, DialogDriver::Answer &answer) {
                form->findChild<QLineEdit *>("ldt_amount")->setText(QStringLiteral("200"));
                DialogDriver::clickButton(form, QStringLiteral("btn_recharge"), answer);
            });
        auto booked = DialogDriver::answerMessage();
        click("btn_member_recharge");
        QVERIFY2(toppedUp->ok(), qPrintable(toppedUp->failure));
        QVERIFY2(booked->ok(), qPrintable(booked->failure));
        // 120.50 + 200 + 20 given; 300 + 20 points.
        QCOMPARE(panel(), (QStringList { "王小明", "88000001", "320", "340.50", "2" }));
        QCOMPARE(m_members->recharges().size(), 1);
        QCOMPARE(slips.calls.size(), 1);
    }

    // The window's level operations and completion through its own waiting dialogs: an unknown
    // level id gives an empty level; the next member of it asks again and gets the level added
    // meanwhile.
    void levelTableThroughTheWindow()
    {
        // Level 99 is not known yet, so completion gives an empty level and adds nothing to the
        // level table.
        const NativeMember member(FakeMembers::member("51", "新等级", "55000051", "131", "99"));
        m_members->addMember(member.toJsonObject());
        NativeMember completed = m_window->getMemberExtendInf(member);
        QCOMPARE(completed.getLevel().toJsonObject(), QJsonObject());
        QVERIFY(!hasMemberLevel(QStringLiteral("99")));

        // Once the cloud has level 99, the next completion asks again, adds the level to the table
        // and reads its member price, which makes two level requests in all.
        m_members->setLevels({ FakeMembers::memberPriceLevel("99", "1") });
        completed = m_window->getMemberExtendInf(member);
        QCOMPARE(completed.getLevel().getMemberPrice(), QStringLiteral("1"));
        QVERIFY(hasMemberLevel(QStringLiteral("99")));
        QCOMPARE(getMemberLevel(QStringLiteral("99")).getPricingMethod(),
            QStringLiteral("MEMBER_PRICE"));
        QCOMPARE(m_cloud->requests(FakeMembers::LEVELS_METHOD).size(), 2);
    }
};

POS_TEST_APP_MAIN(TestSalesMembers)

#include "tst_salesmembers.moc"
