// The checkout's decisions without its window: the payment kinds a shop offers, the set-up of the
// payment aggregate, the discount-like bookings, the cash rounding and its label, the leaving
// guard, the view of the payment lines and the order channel.
#include "checkout/CheckoutRules.h"
#include "support/checkoutfixtures.h"
#include "support/testsetup.h"

#include <QtTest>

using namespace CheckoutFixtures;

namespace {

// One sale's state with the rules over it, as the dialog holds them.
struct Sale
{
    // The head is built from the revenue and the optional point-bought revenue. setUpPayment then
    // runs, so every test starts from a set-up aggregate. "4242" is the payment order id that the
    // tests expect booked lines to carry.
    explicit Sale(double revenue, const NativeMember &saleMember = NativeMember(),
        const QJsonObject &shopSetting = QJsonObject(), std::optional<double> revenuePoint = {})
        : orderHead(head(revenue, revenuePoint))
        , member(saleMember)
        , setting(shopSetting)
        , rules(payment, orderHead, member, setting, QStringLiteral("4242"))
    {
        rules.setUpPayment();
    }

    OrderHeadCreateRequest orderHead;
    NativeMember member;
    PosSetting setting;
    PaymentHeadCreateRequest payment;
    // Declared last so that payment, orderHead, member and setting, which it is built over, are
    // constructed first; moving it up would hand it unconstructed members.
    CheckoutRules rules;
};

// With the yuan unit and no roundN key, the yuan digit goes to 0: for example, 123.45 becomes
// 120.00.
const QJsonObject YUAN_TO_TENS { { "enableRound", true }, { "roundUnit", "YUAN" } };

} // namespace

class TestCheckoutRules : public QObject
{
    Q_OBJECT

private slots:
    void offeredButtons_data()
    {
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<QStringList>("integrations");
        QTest::addColumn<bool>("wallets");
        QTest::addColumn<QStringList>("buttons");

        // Buttons follow the first appearance of each kind in account order, and repeated kinds
        // give one button. btn_card ends every expected list, even for no accounts.
        QTest::newRow("other then cash") << QStringList { "OTHER", "CASH" } << QStringList() << true
                                         << QStringList { "btn_other", "btn_cash", "btn_card" };
        QTest::newRow("two cash accounts, one button") << QStringList { "CASH", "CASH",
            "BANK" } << QStringList() << true << QStringList { "btn_cash", "btn_bank", "btn_card" };
        QTest::newRow("empty list: stored value only")
            << QStringList() << QStringList() << true << QStringList { "btn_card" };
        QTest::newRow("every kind in account order")
            << QStringList { "MALL", "TAKEOUT", "THIRD_PAY:ALIPAY:5", "BANK", "THIRD_PAY:WECHAT:6",
                   "OTHER", "CASH" }
            << QStringList { "5", "6" } << true
            << QStringList { "btn_mall", "btn_takeout_pay", "btn_alipay", "btn_bank", "btn_wechat",
                   "btn_other", "btn_cash", "btn_card" };
        // Two integration accounts, none of them the wallet's: no usable credentials.
        QTest::newRow("wallet without its integration account")
            << QStringList { "CASH", "THIRD_PAY:WECHAT:9", "MALL" } << QStringList { "5", "6" }
            << true << QStringList { "btn_cash", "btn_mall", "btn_card" };
        // The only integration account serves whatever the wallet names.
        QTest::newRow("the only integration account serves every wallet")
            << QStringList { "THIRD_PAY:WECHAT:9", "THIRD_PAY:ALIPAY:" } << QStringList { "5" }
            << true << QStringList { "btn_wechat", "btn_alipay", "btn_card" };
        // An integration id of 0 counts as none, even when 0 is among the integrations, so no
        // wallet button appears.
        QTest::newRow("integration account id 0")
            << QStringList { "THIRD_PAY:ALIPAY:0" } << QStringList { "0" } << true
            << QStringList { "btn_card" };
        // A second wallet account with usable credentials does not help: the first one of the
        // wallet decides.
        QTest::newRow("the first account of a wallet decides")
            << QStringList { "THIRD_PAY:ALIPAY:9", "THIRD_PAY:ALIPAY:5" }
            << QStringList { "5", "6" } << true << QStringList { "btn_card" };
        // POINT, a bare THIRD_PAY and a UNIONPAY wallet give no button; only the bank account
        // survives.
        QTest::newRow("unknown kinds and wallets without code skipped")
            << QStringList { "POINT", "THIRD_PAY", "THIRD_PAY:UNIONPAY:5", "BANK" }
            << QStringList { "5" } << true << QStringList { "btn_bank", "btn_card" };
        // With wallets false, the Alipay account is dropped although its integration id is listed.
        QTest::newRow("refund: no wallets")
            << QStringList { "THIRD_PAY:ALIPAY:5", "OTHER", "CASH" } << QStringList { "5" } << false
            << QStringList { "btn_other", "btn_cash", "btn_card" };
    }
    void offeredButtons()
    {
        QFETCH(QStringList, accounts);
        QFETCH(QStringList, integrations);
        QFETCH(bool, wallets);
        QFETCH(QStringList, buttons);

        const PosDetail detail(
            terminal(CheckoutFixtures::accounts(accounts), QJsonObject(), integrations));
        QCOMPARE(CheckoutRules::offeredPaymentButtons(detail, wallets), buttons);
    }

    void member_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("present");
        // Only a non-zero numeric id counts: 0, a missing id and text are all no member.
        QTest::newRow("id") << "1001" << true;
        QTest::newRow("id 0") << "0" << false;
        QTest::newRow("no id") << QString() << false;
        QTest::newRow("not a number") << "abc" << false;
    }
    void member()
    {
        QFETCH(QString, id);
        QFETCH(bool, present);
        Sale sale(10, id.isNull() ? NativeMember() : CheckoutFixtures::member(id, 1234.6));
        QCOMPARE(sale.rules.hasMember(), present);
        // The bar pads its parts with runs of spaces and shows points rounded: the 1234.6 passed
        // to the member fixture reads 1235.
        if (present)
            QCOMPARE(sale.rules.memberBarText(),
                QStringLiteral("会员 张三          余额： 88.50          积分： 1235          "
                               "优惠券： 2"));
    }

    void setUp_data()
    {
        QTest::addColumn<QString>("memberId");
        QTest::addColumn<QString>("ruleType");
        QTest::addColumn<QVariant>("revenuePoint"); // invalid: none
        QTest::addColumn<int>("pointRuleType");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<double>("pointUsed");

        // AMOUNT maps to rule type 1, TIME to 2 and anything else to 0. With a rule, the aggregate
        // takes the member rule's amount of 10.00 and 2 points; without one, both stay zero.
        QTest::newRow("no member, no points")
            << QString() << QString() << QVariant() << 0 << QStringList() << 0.0;
        QTest::newRow("AMOUNT rule") << "1001"
                                     << "AMOUNT" << QVariant() << 1 << QStringList() << 0.0;
        QTest::newRow("TIME rule") << "1001"
                                   << "TIME" << QVariant() << 2 << QStringList() << 0.0;
        QTest::newRow("other rule") << "1001"
                                    << "NONE" << QVariant() << 0 << QStringList() << 0.0;
        // Point-bought revenue is rounded half to even to whole points: 0.4 and 0.5 give 0 and no
        // line, while 3 gives a POINT line of 0.00 that uses 3 points.
        QTest::newRow("points of 0.4 round to nothing")
            << QString() << QString() << QVariant(0.4) << 0 << QStringList() << 0.0;
        QTest::newRow("points of 3")
            << QString() << QString() << QVariant(3.0) << 0 << QStringList { "POINT:0.00" } << 3.0;
        QTest::newRow("points of 0.5 round to nothing (half to even)")
            << QString() << QString() << QVariant(0.5) << 0 << QStringList() << 0.0;
    }
    void setUp()
    {
        QFETCH(QString, memberId);
        QFETCH(QString, ruleType);
        QFETCH(QVariant, revenuePoint);
        QFETCH(int, pointRuleType);
        QFETCH(QStringList, lines);
        QFETCH(double, pointUsed);

        const NativeMember saleMember
            = memberId.isEmpty() ? NativeMember() : CheckoutFixtures::member(memberId, 0, ruleType);
        Sale sale(100, saleMember, QJsonObject(),
            revenuePoint.isValid() ? std::optional<double>(revenuePoint.toDouble()) : std::nullopt);

        // The receivable comes straight from the head's revenue of 100.
        QCOMPARE(sale.payment.receivableAmount, 100.0);
        QCOMPARE(sale.payment.pointRuleType, pointRuleType);
        QCOMPARE(sale.payment.pointRuleAmount, pointRuleType ? 10.0 : 0.0);
        QCOMPARE(sale.payment.pointRulePoint, pointRuleType ? 2 : 0);
        QCOMPARE(lineSummary(sale.payment), lines);
        if (!lines.isEmpty()) {
            // The point line for point-bought goods carries no payment method, account 0 and the
            // sale's payment order id.
            const PaymentLineCreateRequest *line = sale.payment.findLineByType("POINT");
            QCOMPARE(line->getPointUsed(), pointUsed);
            QCOMPARE(line->getPaymentMethod(), QStringLiteral("NONE"));
            QCOMPARE(line->getCapitalAccountId(), QStringLiteral("0"));
            QCOMPARE(line->getPaymentOrderId(), QStringLiteral("4242"));
        }
    }

    void rounding_data()
    {
        QTest::addColumn<QJsonObject>("setting");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("automatic");
        // Rounding needs enableRound as a JSON true; the text "true" counts as off, and
        // isAutoRound only counts while rounding is on.
        QTest::newRow("off") << QJsonObject() << false << false;
        QTest::newRow("on") << QJsonObject { { "enableRound", true } } << true << false;
        QTest::newRow("automatic")
            << QJsonObject { { "enableRound", true }, { "isAutoRound", true } } << true << true;
        QTest::newRow("automatic but off")
            << QJsonObject { { "enableRound", false }, { "isAutoRound", true } } << false << false;
        QTest::newRow("switch as text")
            << QJsonObject { { "enableRound", "true" }, { "isAutoRound", true } } << false << false;
    }
    void rounding()
    {
        QFETCH(QJsonObject, setting);
        QFETCH(bool, enabled);
        QFETCH(bool, automatic);
        Sale sale(10, NativeMember(), setting);
        QCOMPARE(sale.rules.isRoundEnabled(), enabled);
        QCOMPARE(sale.rules.isAutoRoundEnabled(), automatic);
    }

    void roundingLabel_data()
    {
        QTest::addColumn<QJsonObject>("setting");
        QTest::addColumn<double>("due");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("payAmount");

        const QString red = QStringLiteral("<span style = 'color:red'>%1</span>");
        const auto ruleLabel = [red](const QString &from, const QString &to, const QString &unit) {
            return QStringLiteral("已使用") + red.arg(from) + QStringLiteral("取整为") + red.arg(to)
                + QStringLiteral("抹零规则,抹零单位\"") + red.arg(unit) + QStringLiteral("\"");
        };
        // The label names the digit at the unit's place and what it becomes. 123.45 by yuan turns
        // 3 into 0, leaving 120.00 and a ROUND line of 3.45.
        QTest::newRow("yuan down") << YUAN_TO_TENS << 123.45 << ruleLabel("3", "0", "元")
                                   << QStringList { "ROUND:3.45" } << "120.00";
        QJsonObject up = YUAN_TO_TENS;
        // roundN sets what digit N becomes. Here 3 goes to 5, so 123.45 becomes 125.00 and the
        // ROUND line is negative, -1.55, raising what is due.
        up.insert("round3", 5);
        QTest::newRow("yuan up") << up << 123.45 << ruleLabel("3", "5", "元")
                                 << QStringList { "ROUND:-1.55" } << "125.00";
        QTest::newRow("jiao") << QJsonObject { { "roundUnit", "JIAO" }, { "round4", 0 } } << 123.45
                              << ruleLabel("4", "0", "角") << QStringList { "ROUND:0.45" }
                              << "123.00";
        // With no round7 key the fen digit 7 goes to 0: 123.47 becomes 123.40 and the line is
        // 0.07.
        QTest::newRow("fen") << QJsonObject { { "roundUnit", "FEN" } } << 123.47
                             << ruleLabel("7", "0", "分") << QStringList { "ROUND:0.07" }
                             << "123.40";
        // The rule label shows whenever the shop names a unit, even when nothing moves.
        QTest::newRow("nothing to round")
            << YUAN_TO_TENS << 120.00 << ruleLabel("0", "0", "元") << QStringList() << QString();
        // An unknown unit still shows the label, with 0, 0 and an empty unit, but books nothing;
        // with no unit at all there is no label.
        QTest::newRow("unknown unit") << QJsonObject { { "roundUnit", "MAO" } } << 123.45
                                      << ruleLabel("0", "0", "") << QStringList() << QString();
        QTest::newRow("no unit") << QJsonObject { { "enableRound", true } } << 123.45 << QString()
                                 << QStringList() << QString();
    }
    void roundingLabel()
    {
        QFETCH(QJsonObject, setting);
        QFETCH(double, due);
        QFETCH(QString, label);
        QFETCH(QStringList, lines);
        QFETCH(QString, payAmount);

        Sale sale(due, NativeMember(), setting);
        const CheckoutRules::Rounding rounding = sale.rules.applyRounding();
        QCOMPARE(rounding.label, label);
        QCOMPARE(rounding.booked, !lines.isEmpty());
        // What is left to pay is given only with a booked rounding.
        if (rounding.booked)
            QCOMPARE(rounding.payAmount, payAmount);
        else
            QVERIFY(rounding.payAmount.isZero());
        QCOMPARE(lineSummary(sale.payment), lines);
        if (!lines.isEmpty()) {
            QCOMPARE(sale.payment.findLineByType("ROUND")->getSummary(), QStringLiteral("抹零"));
            // The aggregate's remaining text must match the pay amount that the rounding returned.
            QCOMPARE(sale.payment.getRemainingText(true, QString(), QString()), payAmount);
        }
    }

    // The rounding works on what is due without the earlier rounding, and replaces its line.
    void roundingReplacesItsLine()
    {
        // 123.45 first rounds to 120.00 (ROUND 3.45). After a 5.00 discount the rounding starts
        // again from 118.45, not 115.00, so its 8 goes to 0 and a line of 8.45 takes the old one's
        // place.
        Sale sale(123.45, NativeMember(), YUAN_TO_TENS);
        sale.rules.applyRounding();
        addLines(sale.payment, { "DISCOUNT_BY_AMOUNT:NONE:5" });
        sale.rules.applyRounding();
        QCOMPARE(
            lineSummary(sale.payment), (QStringList { "DISCOUNT_BY_AMOUNT:5.00", "ROUND:8.45" }));
        // Once nothing needs rounding, an earlier line stays until an action drops it.
        addLines(sale.payment, { "TICKET:NONE:8.45" });
        // After a voucher of 8.45, 123.45 - 5 - 8.45 is 110.00, with nothing to round, yet the old
        // line of 8.45 is kept.
        const CheckoutRules::Rounding rounding = sale.rules.applyRounding();
        QVERIFY(!rounding.booked);
        QCOMPARE(sale.payment.findLineByType("ROUND")->getAmount(), 8.45);
        sale.rules.dropRounding();
        QVERIFY(!sale.payment.findLineByType("ROUND"));
    }

    void discount_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("booked");

        // The results travel as int because the table column is int.
        const int cleared = int(CheckoutRules::DiscountEntry::Cleared);
        const int ignored = int(CheckoutRules::DiscountEntry::Ignored);
        const int booked = int(CheckoutRules::DiscountEntry::Booked);
        // Against a sale of 50, the discount is capped at what remains after every line except
        // rounding: 60 books 50.00, and after a 20 voucher 30.01 books 30.00.
        QTest::newRow("part") << QStringList() << "12.3" << booked
                              << QStringList { "DISCOUNT_BY_AMOUNT:12.30" } << "12.30";
        QTest::newRow("above the remaining")
            << QStringList() << "60" << booked << QStringList { "DISCOUNT_BY_AMOUNT:50.00" }
            << "50.00";
        // Rounding lines do not count: the discount may take what they rounded away.
        QTest::newRow("rounding left out")
            << QStringList { "ROUND:NONE:0.50" } << "50" << booked
            << QStringList { "ROUND:0.50", "DISCOUNT_BY_AMOUNT:50.00" } << "50.00";
        QTest::newRow("one fen above is capped")
            << QStringList { "TICKET:NONE:20" } << "30.01" << booked
            << QStringList { "TICKET:20.00", "DISCOUNT_BY_AMOUNT:30.00" } << "30.00";
        // "0" and "0.00" differ: the first clears and books nothing, the second books a zero line.
        // Negative entries, even -0.01, are ignored, and a leading plus is accepted.
        QTest::newRow("zero as 0 books nothing")
            << QStringList() << "0" << cleared << QStringList() << QString();
        QTest::newRow("zero as 0.00 books a zero line")
            << QStringList() << "0.00" << booked << QStringList { "DISCOUNT_BY_AMOUNT:0.00" }
            << "0.00";
        QTest::newRow("negative refused")
            << QStringList() << "-5" << ignored << QStringList() << QString();
        QTest::newRow("one negative fen refused")
            << QStringList() << "-0.01" << ignored << QStringList() << QString();
        QTest::newRow("explicit plus sign") << QStringList() << "+5" << booked
                                            << QStringList { "DISCOUNT_BY_AMOUNT:5.00" } << "5.00";
    }
    void discount()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, entry);
        QFETCH(int, result);
        QFETCH(QStringList, lines);
        QFETCH(QString, booked);

        Sale sale(50);
        addLines(sale.payment, before);
        // Starts at 0.00, the text the check below expects whenever nothing is booked.
        Money bookedAmount;
        QCOMPARE(int(sale.rules.bookDiscount(entry, &bookedAmount)), result);
        // Nothing booked leaves the amount as it was.
        QCOMPARE(bookedAmount.text(), booked.isEmpty() ? QStringLiteral("0.00") : booked);
        QCOMPARE(lineSummary(sale.payment), lines);
        // Any discount line must carry the sale's payment order id.
        if (const PaymentLineCreateRequest *line
            = sale.payment.findLineByType("DISCOUNT_BY_AMOUNT"))
            QCOMPARE(line->getPaymentOrderId(), QStringLiteral("4242"));
    }

    void vouchers_data()
    {
        QTest::addColumn<double>("due");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("label");

        // Each voucher is capped at what is still due. Against 10, the 8 books 8, the 5 books the
        // 2 left and the 3 books 0, while the label totals the face values, 16.00, not the 10
        // booked.
        QTest::newRow("8, 5, 3 against 10")
            << 10.0 << QStringList { "8", "5", "3" }
            << QStringList { "TICKET:8.00", "TICKET:2.00", "TICKET:0.00" }
            << QStringLiteral("已使用优惠券3张,总计优惠金额 16.00");
        QTest::newRow("all fit") << 20.0 << QStringList { "8.50", "5" }
                                 << QStringList { "TICKET:8.50", "TICKET:5.00" }
                                 << QStringLiteral("已使用优惠券2张,总计优惠金额 13.50");
        QTest::newRow("exactly the amount due")
            << 10.0 << QStringList { "10", "1" } << QStringList { "TICKET:10.00", "TICKET:0.00" }
            << QStringLiteral("已使用优惠券2张,总计优惠金额 11.00");
        QTest::newRow("first voucher above the due")
            << 10.0 << QStringList { "15", "1" } << QStringList { "TICKET:10.00", "TICKET:0.00" }
            << QStringLiteral("已使用优惠券2张,总计优惠金额 16.00");
    }
    void vouchers()
    {
        QFETCH(double, due);
        QFETCH(QStringList, amounts);
        QFETCH(QStringList, lines);
        QFETCH(QString, label);

        Sale sale(due);
        const PaymentDialogs::Vouchers accepted = CheckoutFixtures::vouchers(amounts);
        QCOMPARE(sale.rules.bookVouchers(accepted.groupAmount, accepted.groupCodes), label);
        QCOMPARE(lineSummary(sale.payment), lines);
        const QVector<PaymentLineCreateRequest> booked = sale.payment.getPaymentLines();
        // Vouchers are numbered from 1: line i carries group id i+1, code V plus that number and
        // summary 券 plus that number, with no payment method.
        for (int i = 0; i < booked.size(); ++i) {
            const QString n = QString::number(i + 1);
            QCOMPARE(booked.at(i).getGrouponId(), n);
            QCOMPARE(booked.at(i).getGrouponCode(), QStringLiteral("V") + n);
            QCOMPARE(booked.at(i).getSummary(), QStringLiteral("券") + n);
            QCOMPARE(booked.at(i).getPaymentMethod(), QStringLiteral("NONE"));
        }
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("memberId");
        QTest::addColumn<QJsonObject>("pointRule");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("text"); // empty: the action may go on
        QTest::addColumn<bool>("dimmed");

        // The point rows share a rule of 100 points per 1.00.
        const QJsonObject rule { { "point", 100.0 }, { "amount", 1.0 } };
        const QString afterMoney = CheckoutRules::AFTER_MONEY;
        // A second discount is refused and dimmed. Money already paid gives AFTER_MONEY and dims,
        // but a wallet payment offset by its full refund does not count as money.
        QTest::newRow("discount free")
            << "discount" << QString() << rule << QStringList() << QString() << false;
        QTest::newRow("discount twice")
            << "discount" << QString() << rule << QStringList { "DISCOUNT_BY_AMOUNT:NONE:0" }
            << "已折让，如果需要修改，请点击重新付款！" << true;
        QTest::newRow("discount after cash") << "discount" << QString() << rule
                                             << QStringList { "CASH:CASH:1" } << afterMoney << true;
        QTest::newRow("discount after a refunded wallet payment")
            << "discount" << QString() << rule
            << QStringList { "THIRD_PAY:ALIPAY:20:20", "THIRD_PAY:ALIPAY:-20" } << QString()
            << false;
        // A second voucher booking is refused without dimming, unlike a second discount.
        QTest::newRow("vouchers twice")
            << "vouchers" << QString() << rule << QStringList { "TICKET:NONE:0" }
            << "已使用优惠券，如果需要修改，请点击重新付款！" << false;
        QTest::newRow("vouchers after other account")
            << "vouchers" << QString() << rule << QStringList { "OTHER:OTHER:1" } << afterMoney
            << true;
        // Points need a member with a non-zero id.
        QTest::newRow("points without member")
            << "points" << QString() << rule << QStringList() << "非会员，无法使用积分！" << false;
        QTest::newRow("points for member 0")
            << "points"
            << "0" << rule << QStringList() << "非会员，无法使用积分！" << false;
        QTest::newRow("points free") << "points"
                                     << "1001" << rule << QStringList() << QString() << false;
        // A POINT line with no amount, as booked for point-bought goods, does not block points;
        // one with an amount does, and dims.
        QTest::newRow("points after point-bought goods")
            << "points"
            << "1001" << rule << QStringList { "POINT:NONE:0:0:100" } << QString() << false;
        QTest::newRow("points twice") << "points"
                                      << "1001" << rule << QStringList { "POINT:NONE:3:0:300" }
                                      << "已使用积分消费,请使用其他支付方式或者重新付款！" << true;
        QTest::newRow("points after bank card")
            << "points"
            << "1001" << rule << QStringList { "BANK:BANK:1" } << afterMoney << true;
        // A rule amount of 0.004, or rule points of 0.4, is refused as a wrongly set rule and
        // dimmed.
        QTest::newRow("points with a zero rule amount")
            << "points"
            << "1001" << QJsonObject { { "point", 100.0 }, { "amount", 0.004 } } << QStringList()
            << "积分使用规则未设置正确，请重新设置!" << true;
        QTest::newRow("points with zero rule points")
            << "points"
            << "1001" << QJsonObject { { "point", 0.4 }, { "amount", 1.0 } } << QStringList()
            << "积分使用规则未设置正确，请重新设置!" << true;
        // The money comes first in the order of the tests.
        QTest::newRow("points: money before a bad rule")
            << "points"
            << "1001" << QJsonObject() << QStringList { "MALL:MALL:1" } << afterMoney << true;
    }
    void refusals()
    {
        QFETCH(QString, action);
        QFETCH(QString, memberId);
        QFETCH(QJsonObject, pointRule);
        QFETCH(QStringList, lines);
        QFETCH(QString, text);
        QFETCH(bool, dimmed);

        NativeMember saleMember;
        if (!memberId.isEmpty()) {
            saleMember = CheckoutFixtures::member(memberId);
            // The point rule is attached only when there is a member to carry it.
            saleMember.setPointRule(PointRule(pointRule));
        }
        Sale sale(50, saleMember);
        addLines(sale.payment, lines);
        // Anything other than discount or vouchers goes to the point check.
        const std::optional<CheckoutRules::Refusal> refusal = action == "discount"
            ? sale.rules.discountRefusal()
            : action == "vouchers" ? sale.rules.voucherRefusal()
                                   : sale.rules.pointRefusal();
        QCOMPARE(refusal.has_value(), !text.isEmpty());
        if (refusal) {
            QCOMPARE(refusal->text, text);
            QCOMPARE(refusal->dimmed, dimmed);
        }
    }

    void pointOffer()
    {
        NativeMember saleMember = CheckoutFixtures::member("1001", 1000);
        saleMember.setPointRule(PointRule(
            QJsonObject { { "point", 100.4 }, { "amount", 1.5 }, { "maxPercent", 49.6 } }));
        // 1000 points less the 100 of point-bought goods leave 900 free. 80.50 less the 10 voucher
        // leaves 70.50 due, without subtracting the 0.50 rounding. 100.4 points and 49.6 percent
        // show rounded, as 100 and 50.
        Sale sale(80.5, saleMember, QJsonObject(), 100);
        addLines(sale.payment, { "ROUND:NONE:0.50", "TICKET:NONE:10" });
        const CheckoutRules::PointOffer offer = sale.rules.pointOffer();
        QCOMPARE(offer.freePoints, QStringLiteral("900"));
        QCOMPARE(offer.amountDue, QStringLiteral("70.50"));
        QCOMPARE(offer.ruleAmount, QStringLiteral("1.50"));
        QCOMPARE(offer.rulePoints, QStringLiteral("100"));
        QCOMPARE(offer.maxPercent, QStringLiteral("50"));
    }

    void points_data()
    {
        QTest::addColumn<QVariant>("revenuePoint");
        QTest::addColumn<double>("pointUsed");
        // The points used on the line and on the head add the point-bought goods to the 300
        // booked: 400 with 100, 300 without, and 300 when 0.4 rounds to none.
        QTest::newRow("with point-bought goods") << QVariant(100.0) << 400.0;
        QTest::newRow("without") << QVariant() << 300.0;
        QTest::newRow("point-bought goods below one point") << QVariant(0.4) << 300.0;
    }
    void points()
    {
        QFETCH(QVariant, revenuePoint);
        QFETCH(double, pointUsed);

        Sale sale(50, CheckoutFixtures::member("1001", 1000, "AMOUNT"), QJsonObject(),
            revenuePoint.isValid() ? std::optional<double>(revenuePoint.toDouble()) : std::nullopt);
        QCOMPARE(sale.rules.bookPoints("300", money("3")),
            QStringLiteral("已使用积分300,总计优惠金额 3.00"));
        QCOMPARE(lineSummary(sale.payment), QStringList { "POINT:3.00" });
        QCOMPARE(sale.payment.findLineByType("POINT")->getPointUsed(), pointUsed);
        QCOMPARE(sale.payment.paymentHead.getPointUsed(), pointUsed);
        // Paying with points earns none.
        QCOMPARE(sale.payment.earnedPoint, qint64(0));
    }

    void leaving_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("bankPayType");
        QTest::addColumn<QString>("title"); // empty: leaving is allowed

        QTest::newRow("nothing") << QStringList() << QString() << QString();
        QTest::newRow("cash") << QStringList { "CASH:CASH:10" } << QString() << QString();
        // Any unrefunded wallet payment, even 0.01, blocks leaving, while a bank payment does so
        // only when a bank pay type is configured. A payment offset by its refund does not block.
        // Wallets are reported before bank whatever the line order.
        QTest::newRow("unrefunded Alipay 0.01")
            << QStringList { "THIRD_PAY:ALIPAY:0.01" } << QString() << "第三方支付";
        QTest::newRow("unrefunded WeChat")
            << QStringList { "THIRD_PAY:WECHAT:5" } << QString() << "第三方支付";
        QTest::newRow("refunded pair")
            << QStringList { "THIRD_PAY:ALIPAY:20:20", "THIRD_PAY:ALIPAY:-20" } << QString()
            << QString();
        QTest::newRow("bank with terminal") << QStringList { "BANK:BANK:0.01" } << "通联支付"
                                            << "银行卡支付";
        QTest::newRow("bank without terminal")
            << QStringList { "BANK:BANK:0.01" } << QString() << QString();
        QTest::newRow("refunded bank with terminal")
            << QStringList { "BANK:BANK:8:8", "BANK:BANK:-8" } << "通联支付" << QString();
        QTest::newRow("wallet before bank")
            << QStringList { "BANK:BANK:1", "THIRD_PAY:WECHAT:1" } << "新大陆"
            << "第三方支付";
    }
    void leaving()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, bankPayType);
        QFETCH(QString, title);

        Sale sale(100);
        addLines(sale.payment, lines);
        const auto refusal = sale.rules.leavingRefusal(bankPayType);
        QCOMPARE(refusal.has_value(), !title.isEmpty());
        if (!refusal)
            return;
        QCOMPARE(refusal->title, title);
        QCOMPARE(refusal->text,
            title == QStringLiteral("第三方支付")
                ? QStringLiteral("当前有第三方支付金额未退款,请先退款再继续操作！")
                : QStringLiteral("当前有银行卡支付金额未退款,请先退款再继续操作！"));
    }

    void payAgainKeepsTheOrder()
    {
        Sale sale(100, CheckoutFixtures::member("1001", 0, "AMOUNT"));
        addLines(sale.payment, { "CASH:CASH:100" });
        // Under the AMOUNT rule of 10.00 for 2 points, paying 100 in cash earns 20.
        QCOMPARE(sale.payment.earnedPoint, qint64(20));
        // Paying again clears the lines, the earned points and the add-point flag, but keeps the
        // receivable and the rule type.
        sale.rules.payAgain();
        QCOMPARE(lineSummary(sale.payment), QStringList());
        QCOMPARE(sale.payment.receivableAmount, 100.0);
        QCOMPARE(sale.payment.earnedPoint, qint64(0));
        QVERIFY(!sale.payment.paymentHead.hasAddPoint());
        QCOMPARE(sale.payment.pointRuleType, int(PaymentHeadCreateRequest::AmountRule));
    }

    void view_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("checked"); // "btn_x=text"
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<QString>("earned");

        QTest::newRow("nothing paid") << QStringList() << QStringList() << "100.00" << QString();
        // Several lines of one kind sum into one button. Refunded payments and zero lines leave
        // buttons empty. Rounding lowers the remaining amount: 100 - 0.45 - 50 = 49.55.
        QTest::newRow("one of each single kind")
            << QStringList { "CASH:CASH:10", "MALL:MALL:20", "CARD:CARD:5", "OTHER:OTHER:1.5",
                   "TAKEOUT:TAKEOUT:2" }
            << QStringList { "btn_cash=10.00", "btn_mall=20.00", "btn_card=5.00", "btn_other=1.50",
                   "btn_takeout_pay=2.00" }
            << "61.50"
            << "获赠积分：<span style='color:red'>6</span>";
        QTest::newRow("summed kinds")
            << QStringList { "BANK:BANK:10", "BANK:BANK:5", "THIRD_PAY:ALIPAY:3",
                   "THIRD_PAY:WECHAT:4" }
            << QStringList { "btn_bank=15.00", "btn_alipay=3.00", "btn_wechat=4.00" } << "78.00"
            << "获赠积分：<span style='color:red'>4</span>";
        QTest::newRow("refunded payments clear their buttons") << QStringList {
            "THIRD_PAY:ALIPAY:20:20", "THIRD_PAY:ALIPAY:-20", "BANK:BANK:8:8", "BANK:BANK:-8"
        } << QStringList() << "100.00" << QString();
        QTest::newRow("a zero line leaves its button empty") << QStringList { "CASH:CASH:0",
            "TICKET:NONE:10" } << QStringList() << "90.00" << QString();
        QTest::newRow("rounding counted") << QStringList { "ROUND:NONE:0.45", "CASH:CASH:50" }
                                          << QStringList { "btn_cash=50.00" } << "49.55"
                                          << "获赠积分：<span style='color:red'>10</span>";
    }
    void view()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, checked);
        QFETCH(QString, remaining);
        QFETCH(QString, earned);

        Sale sale(100, CheckoutFixtures::member("1001", 0, "AMOUNT"));
        // 5.00 per point for these rows: 50 in cash earns 10, and the 22 paid by bank and wallets
        // earns 4.
        sale.payment.pointRuleAmount = Money::fromFen(500);
        sale.payment.pointRulePoint = 1;
        addLines(sale.payment, lines);
        const CheckoutRules::PaymentView view = sale.rules.paymentView();
        QCOMPARE(view.remaining, remaining);
        QCOMPARE(view.earnedPoints, earned);
        QStringList shown;
        QStringList names;
        for (const CheckoutRules::KindButton &button : view.buttons) {
            names.append(button.objectName);
            // A button is checked exactly when it has text.
            QCOMPARE(button.checked, !button.text.isEmpty());
            if (button.checked)
                shown.append(button.objectName + QLatin1Char('=') + button.text);
        }
        QCOMPARE(shown.size(), checked.size());
        for (const QString &entry : checked)
            QVERIFY2(shown.contains(entry), qPrintable(shown.join(QLatin1Char(' '))));
        // Both sides are sorted because only the set of buttons is checked: the view must hold
        // every payment button name.
        names.sort();
        QStringList all = CheckoutRules::paymentButtonNames();
        all.sort();
        QCOMPARE(names, all);
    }

    void channel_data()
    {
        QTest::addColumn<QString>("headId");
        QTest::addColumn<QString>("currentId"); // null: no "id"
        QTest::addColumn<QString>("chosenId");
        QTest::addColumn<QString>("savedId"); // null: keys removed
        QTest::addColumn<bool>("shown");

        // A head id of 0 or one that is not a number means no current channel. Choosing none, or
        // id 0, removes both keys, and the view then shows 请选择; otherwise it shows the chosen
        // name.
        QTest::newRow("choose") << QString() << QString() << "12"
                                << "12" << true;
        QTest::newRow("change") << "11"
                                << "11"
                                << "12"
                                << "12" << true;
        QTest::newRow("none chosen") << "11"
                                     << "11" << QString() << QString() << false;
        QTest::newRow("channel id 0") << "11"
                                      << "11"
                                      << "0" << QString() << false;
        QTest::newRow("head id 0 is no channel")
            << "0" << QString() << QString() << QString() << false;
        QTest::newRow("head id not a number")
            << "abc" << QString() << QString() << QString() << false;
    }
    void channel()
    {
        QFETCH(QString, headId);
        QFETCH(QString, currentId);
        QFETCH(QString, chosenId);
        QFETCH(QString, savedId);
        QFETCH(bool, shown);

        Sale sale(10);
        // Only a non-empty head id is written, together with an old channel name, so the rows can
        // see both keys replaced or removed.
        if (!headId.isEmpty()) {
            sale.orderHead.setChannelId(headId);
            sale.orderHead.setChannelName(QStringLiteral("旧渠道"));
        }
        const OrderChannel current = sale.rules.currentChannel();
        QCOMPARE(current.hasId(), !currentId.isNull());
        QCOMPARE(current.getId(), currentId.isNull() ? QString() : currentId);

        OrderChannel chosen;
        if (!chosenId.isNull()) {
            chosen.setId(chosenId);
            chosen.setName(QStringLiteral("堂食"));
        }
        // The id and name are saved together or removed together, as the two has-checks below
        // expect.
        sale.rules.chooseChannel(chosen);
        QCOMPARE(sale.orderHead.hasChannelId(), !savedId.isNull());
        QCOMPARE(sale.orderHead.hasChannelName(), !savedId.isNull());
        if (!savedId.isNull()) {
            QCOMPARE(sale.orderHead.getChannelId(), savedId);
            QCOMPARE(sale.orderHead.getChannelName(), QStringLiteral("堂食"));
        }
        const CheckoutRules::PaymentView view = sale.rules.paymentView();
        QCOMPARE(view.channelChosen, shown);
        QCOMPARE(view.channelText, shown ? QStringLiteral("堂食") : QStringLiteral("请选择"));
    }
};

POS_TEST_GUILESS_MAIN(TestCheckoutRules)
#include "tst_checkoutrules.moc"
