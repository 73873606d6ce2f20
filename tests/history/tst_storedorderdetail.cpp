// The stored-order detail: the totals panel from the payment lines, the name and price cells, the
// lines rebuilt for reprint and labels, the label buttons by the label-printer settings, the
// Return button and the member strip, on the real dialog.
#include "core/ids.h"
#include "history/OrderDetail.h"
#include "history/POS_Dlg_Recent_Orders_Detail.h"
#include "historyfixtures.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

using namespace HistoryFixtures;

namespace {

// The totals panel's value labels, in panel order.
const QStringList PANEL { "lbl_total_amount", "lbl_prefe_amount", "lbl_discount",
    "lbl_ticket_amount", "lbl_point_amount", "lbl_wipe_amount", "lbl_pay_amount", "lbl_bank_amount",
    "lbl_cash_amount", "lbl_card_amount", "lbl_alipay_amount", "lbl_wechat_amount",
    "lbl_mall_amount", "lbl_takeout_amount", "lbl_odd_amount", "lbl_point" };

// Wraps an amount in the colour span the pay-amount label is expected to carry as rich text. Only
// that one panel value uses the markup, so the expected strings in the data rows must match it
// character for character.
QString paid(const QString &amount)
{
    return QStringLiteral("<span style='color:#55ff00;'>%1</span>").arg(amount);
}

// Lists the computed texts in the same order as PANEL. This lets the pure computation and the
// dialog's labels be checked against one expected list, and reordering either list breaks both
// comparisons.
QStringList panelOf(const OrderDetail::Texts &t)
{
    return { t.totalAmount, t.prefeAmount, t.discount, t.ticket, t.point, t.wipe, t.payAmount,
        t.bank, t.cash, t.card, t.alipay, t.wechat, t.mall, t.takeout, t.oddAmount, t.addPoint };
}

// Reads each panel label by object name, in PANEL order. It assumes every name in PANEL exists as
// a QLabel child of the dialog.
QStringList panelOf(const QWidget &dialog)
{
    QStringList texts;
    for (const QString &name : PANEL)
        texts.append(dialog.findChild<QLabel *>(name)->text());
    return texts;
}

// Picks one stored line out of the order content by position; the first line is the default, and
// the label test passes each row index.
QJsonObject storedLine(const QJsonObject &content, int index = 0)
{
    return content.value("orderLineCreateRequestList").toArray().at(index).toObject();
}

// The content, the line array and the line are all value copies. The keys are therefore set on a
// copy of the first line, and that line is written back into the array and the array back into the
// content. Other lines stay as the fixture built them. A key already present is overwritten.
QJsonObject withLineKeys(QJsonObject content, const QJsonObject &keys)
{
    QJsonArray lines = content.value("orderLineCreateRequestList").toArray();
    QJsonObject line = lines.at(0).toObject();
    for (auto it = keys.begin(); it != keys.end(); ++it)
        line.insert(it.key(), it.value());
    lines.replace(0, line);
    content.insert("orderLineCreateRequestList", lines);
    return content;
}

} // namespace

// Each test builds an order through the fixtures and, where a pure OrderDetail helper exists,
// checks its result first. It then constructs the real dialog on the same order and checks the
// same values there, so a failure points either at the computation or at the dialog.
class TestStoredOrderDetail : public QObject
{
    Q_OBJECT

    std::unique_ptr<CheckoutFixtures::CheckoutEnvironment> env;

private slots:
    // Qt calls init before every test function and every data row, so each case starts with a new
    // checkout environment. A failed isValid stops that case before any dialog is built.
    void init()
    {
        env = std::make_unique<CheckoutFixtures::CheckoutEnvironment>();
        QVERIFY(env->isValid());
    }
    // Destroys the environment after each case so the next init starts from scratch.
    void cleanup() { env.reset(); }

    // Each payment line counts under its kind; the labels show two decimals.
    void totalsPanel_data()
    {
        // Each payment string has the form kind:channel:amount. The goods total is 15.50 in every
        // row, so the total column never depends on the payments.
        QTest::addColumn<QStringList>("payments");
        QTest::addColumn<QJsonObject>("paymentHead");
        QTest::addColumn<QStringList>("panel");
        // An empty payment head, used by the rows with no point keys.
        const QJsonObject none;
        // total, prefe, discount, ticket, point, wipe, pay, bank, cash, card, alipay, wechat,
        // mall, takeout, odd, addPoint
        QTest::newRow("two cash lines")
            << QStringList { "CASH:CASH:10.00", "CASH:CASH:5.50" } << none
            << QStringList { "15.50", "0.00", "0.00", "0.00", "0.00", "0.00", paid("15.50"), "0.00",
                   "15.50", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0" };
        // Worked example: ticket 5.00, rounding 0.30 and amount discount 2.00 add up to 7.30 in
        // the prefe column. Only the 8.20 cash counts as paid, and 7.30 + 8.20 = 15.50.
        QTest::newRow("discounts together")
            << QStringList { "TICKET:NONE:5.00", "ROUND:NONE:0.30", "DISCOUNT_BY_AMOUNT:NONE:2.00",
                   "CASH:CASH:8.20" }
            << none
            << QStringList { "15.50", "7.30", "2.00", "5.00", "0.00", "0.30", paid("8.20"), "0.00",
                   "8.20", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0" };
        // Cash 20.00 and delivery platform 15.00 add up to more than the 15.50 goods total. Pay
        // still shows only the 20.00 cash, and the 15.00 goes to the takeout column alone.
        QTest::newRow("cash and delivery platform")
            << QStringList { "CASH:CASH:20.00", "TAKEOUT:TAKEOUT:15.00" } << none
            << QStringList { "15.50", "0.00", "0.00", "0.00", "0.00", "0.00", paid("20.00"), "0.00",
                   "20.00", "0.00", "0.00", "0.00", "0.00", "15.00", "0.00", "0" };
        // A points line of 2.00 adds to prefe. With pointUsed 200 the point column reads
        // "[200]积分2.00". An earned addPoint of 12.9 is shown as the whole number 12.
        QTest::newRow("points used and earned")
            << QStringList { "POINT:NONE:2.00", "CASH:CASH:13.50" }
            << QJsonObject { { "pointUsed", 200 }, { "addPoint", 12.9 } }
            << QStringList { "15.50", "2.00", "0.00", "0.00", "[200]积分2.00", "0.00",
                   paid("13.50"), "0.00", "13.50", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00",
                   "12" };
        // With pointUsed below one, the point column drops the bracketed prefix and shows the bare
        // 2.00. Pay is 0.00 because there is no money line.
        QTest::newRow("less than a point used")
            << QStringList { "POINT:NONE:2.00" } << QJsonObject { { "pointUsed", 0.5 } }
            << QStringList { "15.50", "2.00", "0.00", "0.00", "2.00", "0.00", paid("0.00"), "0.00",
                   "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0" };
        // Worked example: bank 6 + card 7 + Alipay 3 + WeChat 4 + mall 5 = 25.00 paid, with each
        // kind in its own column and cash at 0.00. Alipay and WeChat count here only as THIRD_PAY
        // channels.
        QTest::newRow("money kinds")
            << QStringList { "BANK:BANK:6.00", "CARD:CARD:7.00", "THIRD_PAY:ALIPAY:3.00",
                   "THIRD_PAY:WECHAT:4.00", "MALL:MALL:5.00" }
            << none
            << QStringList { "15.50", "0.00", "0.00", "0.00", "0.00", "0.00", paid("25.00"), "6.00",
                   "0.00", "7.00", "3.00", "4.00", "5.00", "0.00", "0.00", "0" };
        // OTHER, a THIRD_PAY channel other than Alipay or WeChat, and top-level ALIPAY and WECHAT
        // kinds land in no column. Pay stays 0.00.
        QTest::newRow("other account and foreign wallets nowhere")
            << QStringList { "OTHER:OTHER:9.00", "THIRD_PAY:UNIONPAY:4.00", "ALIPAY:ALIPAY:1.00",
                   "WECHAT:WECHAT:1.50" }
            << none
            << QStringList { "15.50", "0.00", "0.00", "0.00", "0.00", "0.00", paid("0.00"), "0.00",
                   "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0" };
    }
    // Checks the texts computed from the order first, then the labels the dialog sets from the
    // same order, both against one expected list.
    void totalsPanel()
    {
        QFETCH(QStringList, payments);
        QFETCH(QJsonObject, paymentHead);
        QFETCH(QStringList, panel);
        const QJsonObject order
            = saleContent({ goods("1001", "可乐", 1, 15.5) }, payments, QJsonObject(), paymentHead);
        QCOMPARE(panelOf(OrderDetail::texts(order)), panel);
        POS_Dlg_Recent_Orders_Detail dialog(order);
        QCOMPARE(panelOf(dialog), panel);
    }

    // Name rules in these rows: a gift gets the [赠] prefix and a promotion the [促] prefix, and a
    // gift wins when both flags are set. A spec code follows in brackets only when it is
    // non-empty.
    void nameCells_data()
    {
        QTest::addColumn<QJsonObject>("keys");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QJsonObject() << "N";
        QTest::newRow("gift with spec code")
            << QJsonObject { { "isGift", true }, { "specCode", "S" } } << "[赠]N[S]";
        QTest::newRow("gift, empty spec code")
            << QJsonObject { { "isGift", true }, { "specCode", "" } } << "[赠]N";
        QTest::newRow("promotion") << QJsonObject { { "isPromotionObject", true } } << "[促]N";
        QTest::newRow("gift before promotion")
            << QJsonObject { { "isGift", true }, { "isPromotionObject", true } } << "[赠]N";
        // The requirement text is stored as a JSON array string. Here ["a","b"] turns into [a,b],
        // placed after a space following the name and spec code.
        QTest::newRow("requirements") << QJsonObject { { "requirementStandard", "[\"a\",\"b\"]" },
            { "specCode", "S" } } << "N[S] [a,b]";
    }
    // The name is checked in a read-only QTextEdit placed in column 0 as an item widget, not in
    // the item's own text. The single stored line gives exactly one row.
    void nameCells()
    {
        QFETCH(QJsonObject, keys);
        QFETCH(QString, name);
        const QJsonObject order = withLineKeys(
            saleContent({ goods("1001", "N", 1, 15.5) }, { "CASH:CASH:15.50" }), keys);
        QCOMPARE(OrderDetail::nameText(storedLine(order)), name);
        POS_Dlg_Recent_Orders_Detail dialog(order);
        auto *tree = dialog.findChild<QTreeWidget *>("treewg_detailed");
        QCOMPARE(tree->topLevelItemCount(), 1);
        auto *cell = qobject_cast<QTextEdit *>(tree->itemWidget(tree->topLevelItem(0), 0));
        QVERIFY(cell);
        QCOMPARE(cell->toPlainText(), name);
        QVERIFY(cell->isReadOnly());
    }

    // Quantity, list price, the price charged per unit and the amount, as stored.
    void numberCells_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("unitPrice");
        QTest::addColumn<QString>("perUnit");
        // In every row the per-unit cell equals the stored unitPrice rounded to two decimals. In
        // the first two rows it also equals amount over quantity: 7 / 2 = 3.50 and 5.97 / 1.5 =
        // 3.98. The zero and non-numeric quantities still expect the unit price.
        QTest::newRow("two for 7") << "2"
                                   << "7.00000"
                                   << "3.50000"
                                   << "3.50";
        QTest::newRow("weighed") << "1.50"
                                 << "5.97000"
                                 << "3.98000"
                                 << "3.98";
        QTest::newRow("quantity 0") << "0"
                                    << "0.00000"
                                    << "3.98000"
                                    << "3.98";
        QTest::newRow("quantity not a number") << "x"
                                               << "1.00000"
                                               << "2.50000"
                                               << "2.50";
    }
    // Only quantity, amount and unitPrice are overridden. Column 2 therefore stays at the goods
    // price 3.5 shown with five decimals in every row. The amount cell carries five trailing
    // spaces, and the per-unit column is right-aligned.
    void numberCells()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, amount);
        QFETCH(QString, unitPrice);
        QFETCH(QString, perUnit);
        const QJsonObject order
            = withLineKeys(saleContent({ goods("1001", "N", 2, 3.5) }, { "CASH:CASH:7.00" }),
                { { "quantity", quantity }, { "amount", amount }, { "unitPrice", unitPrice } });
        POS_Dlg_Recent_Orders_Detail dialog(order);
        auto *item = dialog.findChild<QTreeWidget *>("treewg_detailed")->topLevelItem(0);
        QCOMPARE(item->text(1), quantity);
        QCOMPARE(item->text(2), QStringLiteral("3.50000"));
        QCOMPARE(item->text(3), perUnit);
        QCOMPARE(item->text(4), amount + "     ");
        QCOMPARE(item->textAlignment(3), int(Qt::AlignRight | Qt::AlignVCenter));
    }

    // The rebuilt line takes the stored keys the reprint and the label print read; a weighed
    // quantity stays a weight.
    void rebuiltLines()
    {
        // The first line carries a spec code and a gift flag; the second is priced by weight.
        const QJsonObject order
            = saleContent({ goods("1001", "可乐", 2, 3.5,
                                { { "categoryId", "11" }, { "requirementIds", "7" },
                                    { "requirementStandard", "[\"少冰\"]" }, { "specCode", "S" },
                                    { "isGift", true } }),
                              goods("1002", "苹果", 1.5, 4, { { "pricingMethod", "WEIGHT" } }) },
                { "CASH:CASH:13.00" });
        POS_Dlg_Recent_Orders_Detail dialog(order);
        const QVector<OrderLineCreateRequest> lines = dialog.rebuiltLines();
        QCOMPARE(lines.size(), 2);
        const OrderLineCreateRequest &cola = lines.at(0);
        // Goods code 1001 is expected back as item number N1001.
        QCOMPARE(cola.getItemName(), QStringLiteral("可乐"));
        QCOMPARE(cola.getItemNumber(), QStringLiteral("N1001"));
        QCOMPARE(cola.getQuantity(), 2.0);
        QCOMPARE(cola.getUnitPrice(), 3.5);
        QCOMPARE(cola.getAmount(), 7.0);
        QCOMPARE(cola.getCategoryId(), QStringLiteral("11"));
        QCOMPARE(cola.getRequirementStandard(), QStringLiteral("[\"少冰\"]"));
        // A line whose goods set no pricing method is rebuilt as QUANTITY.
        QCOMPARE(cola.getPricingMethod(), QStringLiteral("QUANTITY"));
        // The rebuilt line keeps category and requirement text but carries neither the spec code
        // nor the gift flag.
        QVERIFY(!cola.hasSpecCode());
        QVERIFY(!cola.hasIsGift());
        // Each rebuilt line gets its own non-zero id. The label buttons and label prints are
        // matched to lines by that id.
        QVERIFY(idValue(cola.getId()) != 0);
        QCOMPARE(lines.at(1).getQuantity(), 1.5);
        QCOMPARE(lines.at(1).getPricingMethod(), QStringLiteral("WEIGHT"));
        // With two decimals, the weighed 1.5 reads 1.50 while the counted 2 stays 2.
        QCOMPARE(lines.at(1).getQuantityText(2), QStringLiteral("1.50"));
        QCOMPARE(lines.at(0).getQuantityText(2), QStringLiteral("2"));
        QVERIFY(lines.at(0).getId() != lines.at(1).getId());
    }

    // Buttons appear only when label printing is enabled and a nativeLabelPrint object exists.
    // Without a categoryIdList every line gets one, including the line that has no category.
    void labelButtons_data()
    {
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<QList<bool>>("buttons");
        QTest::newRow("label printing off") << QJsonObject { { "isEnableLabelPrint", false },
            { "nativeLabelPrint", QJsonObject { { "name", "Label40x30" } } } }
                                            << QList<bool> { false, false, false };
        QTest::newRow("no settings") << QJsonObject() << QList<bool> { false, false, false };
        QTest::newRow("every category") << QJsonObject { { "isEnableLabelPrint", true },
            { "nativeLabelPrint", QJsonObject { { "name", "Label40x30" } } } }
                                        << QList<bool> { true, true, true };
        // With categoryIdList ["11"] only the category 11 line gets a button; category 12 and the
        // uncategorised line do not.
        QTest::newRow("category 11 only") << QJsonObject { { "isEnableLabelPrint", true },
            { "nativeLabelPrint",
                QJsonObject {
                    { "name", "Label40x30" }, { "categoryIdList", QJsonArray { "11" } } } } }
                                          << QList<bool> { true, false, false };
    }
    // Column 5 of an eligible row holds an 80×50 button. The button carries its line as JSON in
    // PROPERTY_ORDERLINE, and its id equals the rebuilt line at the same index, so rows and
    // rebuilt lines share one order.
    void labelButtons()
    {
        QFETCH(QJsonObject, settings);
        QFETCH(QList<bool>, buttons);
        CheckoutFixtures::usePosConfig(settings);
        const QJsonObject order = saleContent(
            { goods("1", "A", 1, 1, { { "categoryId", "11" } }),
                goods("2", "B", 1, 1, { { "categoryId", "12" } }), goods("3", "C", 1, 1) },
            { "CASH:CASH:3.00" });
        POS_Dlg_Recent_Orders_Detail dialog(order);
        auto *tree = dialog.findChild<QTreeWidget *>("treewg_detailed");
        QList<bool> shown;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            auto *button = qobject_cast<QPushButton *>(tree->itemWidget(tree->topLevelItem(i), 5));
            shown.append(button != nullptr);
            if (!button)
                continue;
            QCOMPARE(button->text(), QStringLiteral("打印标签"));
            QCOMPARE(button->size(), QSize(80, 50));
            const OrderLineCreateRequest line(
                button->property("PROPERTY_ORDERLINE").toJsonObject());
            QCOMPARE(line.getItemName(), storedLine(order, i).value("itemName").toString());
            QCOMPARE(line.getId(), dialog.rebuiltLines().at(i).getId());
        }
        QCOMPARE(shown, buttons);
        QCOMPARE(dialog.rebuiltLines().size(), 3); // every line, with or without a button
    }

    // Return is hidden only for a stored RETURN. The member strip appears only with a non-empty
    // memberId.
    void returnButtonAndMemberStrip_data()
    {
        QTest::addColumn<QJsonObject>("headKeys");
        QTest::addColumn<bool>("returnShown");
        QTest::addColumn<bool>("memberShown");
        QTest::newRow("sale without member") << QJsonObject() << true << false;
        QTest::newRow("stored return") << QJsonObject { { "type", "RETURN" } } << false << false;
        QTest::newRow("member sale") << QJsonObject { { "memberId", "880001" },
            { "memberName", "王五" }, { "memberNumber", "C0001" },
            { "memberRemainingPoint", "1520.5" }, { "memberBalance", "88.50" } }
                                     << true << true;
        QTest::newRow("empty member id") << QJsonObject { { "memberId", "" } } << true << false;
    }
    void returnButtonAndMemberStrip()
    {
        QFETCH(QJsonObject, headKeys);
        QFETCH(bool, returnShown);
        QFETCH(bool, memberShown);
        QJsonObject order = saleContent({ goods("1", "A", 1, 1) }, { "CASH:CASH:1.00" });
        // Clears memberId first, so rows without member keys start from a memberless order
        // whatever the fixture put there.
        order = withHead(order, "memberId", QJsonValue(QJsonValue::Undefined));
        for (auto it = headKeys.begin(); it != headKeys.end(); ++it)
            order = withHead(order, it.key(), it.value());
        POS_Dlg_Recent_Orders_Detail dialog(order);
        // isVisible is false for every widget of a window that has not been shown. The dialog must
        // be exposed before the visibility checks mean anything.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.findChild<QPushButton *>("btn_return")->isVisible(), returnShown);
        QCOMPARE(dialog.findChild<QWidget *>("widget_member")->isVisible(), memberShown);
        if (memberShown) {
            // The member info is the name followed by the card number in brackets. Points and
            // balance show the stored strings as they are.
            QCOMPARE(dialog.findChild<QLabel *>("lbl_member_info")->text(),
                QStringLiteral("王五[C0001]"));
            QCOMPARE(dialog.findChild<QLabel *>("lbl_remaining_points")->text(),
                QStringLiteral("1520.5"));
            QCOMPARE(dialog.findChild<QLabel *>("lbl_balance")->text(), QStringLiteral("88.50"));
        }
        // The dialog opens full screen in every row.
        QVERIFY(dialog.windowState() & Qt::WindowFullScreen);
    }

    // Thirty lines: the slider runs over the rows and scrolls the tree; the count names the lines.
    void manyLines()
    {
        // Thirty one-unit lines at price 1 give the 30.00 cash payment.
        QVector<OrderLineCreateRequest> lines;
        for (int i = 1; i <= 30; ++i)
            lines.append(goods(QString::number(i), QStringLiteral("商品%1").arg(i), 1, 1));
        QJsonObject order = saleContent(lines, { "CASH:CASH:30.00" });
        // The head's summary shows up as the remark text.
        order = withHead(order, "summary", "少冰");
        POS_Dlg_Recent_Orders_Detail dialog(order);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *slider = dialog.findChild<QSlider *>("verticalSlider");
        // The slider's maximum equals the row count, 30, and it starts at the top.
        QCOMPARE(slider->maximum(), 30);
        QCOMPARE(slider->value(), 0);
        QCOMPARE(
            dialog.findChild<QLabel *>("lbl_item_count")->text(), QStringLiteral("订单数：30"));
        QCOMPARE(
            dialog.findChild<QTextEdit *>("txtedt_remarks")->toPlainText(), QStringLiteral("少冰"));
        auto *tree = dialog.findChild<QTreeWidget *>("treewg_detailed");
        // Moving the slider to 12 must scroll the tree down. Only bounds are checked: above zero
        // and at most the slider value.
        slider->setValue(12);
        QVERIFY(tree->verticalScrollBar()->value() > 0);
        QVERIFY(tree->verticalScrollBar()->value() <= 12);

        // Cancel closes the dialog exactly once with result 0.
        QSignalSpy finished(&dialog, &QDialog::finished);
        QTest::mouseClick(dialog.findChild<QPushButton *>("btn_cancel"), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), 0);
    }
};

POS_TEST_APP_MAIN(TestStoredOrderDetail)

#include "tst_storedorderdetail.moc"
