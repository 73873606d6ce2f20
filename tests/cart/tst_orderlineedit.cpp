// The order line edit dialog driven as a cashier drives it: the function keys and typing, the
// gift and held discount buttons, the purchase boxes, the number pad (and its state kept for the
// next dialog), the preset and free-text remarks, the points message, and how it ends.
#include "cart/POS_Dlg_OrderLine_Edit.h"
#include "support/checkoutfixtures.h"
#include "support/dialogdriver.h"
#include "support/linefixtures.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using LineFixtures::cartLine;
using LineFixtures::member;

namespace {

// The dialog with its widgets at hand, shown on screen.
class EditDialog
{
public:
    // An empty cart means a cart of just this line. The dialog is shown and activated so that key
    // clicks reach it.
    EditDialog(const OrderLineCreateRequest &line, const NativeMember &customer = member(),
        QVector<OrderLineCreateRequest> cart = {})
        : dialog(line, cart.isEmpty() ? QVector<OrderLineCreateRequest> { line } : cart, customer)
    {
        CheckoutFixtures::showAndWait(&dialog);
        dialog.activateWindow();
    }

    // Returns null when no child has the name.
    template<class T = QWidget> T *get(const char *name) const
    {
        return dialog.findChild<T *>(QString::fromLatin1(name));
    }
    QString text(const char *name) const
    {
        if (auto *edit = get<QLineEdit>(name))
            return edit->text();
        // Falls back to a label; a name that matches neither widget type dereferences null.
        return get<QLabel>(name)->text();
    }
    // Touches a widget as a cashier would.
    void touch(const char *name) const { CheckoutFixtures::touch(get(name)); }
    void key(Qt::Key key) const
    {
        // const_cast because key is const while keyClick needs a mutable dialog.
        QTest::keyClick(const_cast<POS_Dlg_OrderLine_Edit *>(&dialog), key);
    }
    // Types into the field that has the focus, replacing its selected text.
    void type(const QString &text) const { QTest::keyClicks(dialog.focusWidget(), text); }
    // Finds a preset remark button by its stored id; null when none matches.
    QPushButton *remarkButton(const QString &id) const
    {
        for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
            if (button->property("PROPERTY_ID_STRING").toString() == id)
                return button;
        }
        return nullptr;
    }

    POS_Dlg_OrderLine_Edit dialog;
};

// Types any text, one key per character (QTest's key clicks take ASCII only).
void typeText(QWidget *widget, const QString &text)
{
    // Key_unknown carries the character as the event's text, so non-ASCII remarks still reach the
    // line edit.
    for (const QChar character : text)
        QTest::sendKeyEvent(
            QTest::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
}

// Three presets, ids r1 to r3, in the order the grid should lay them out.
QJsonArray presetRemarkList()
{
    return QJsonArray { QJsonObject { { "id", "r1" }, { "name", "少冰" } },
        QJsonObject { { "id", "r2" }, { "name", "去辣" } },
        QJsonObject { { "id", "r3" }, { "name", "加糖" } } };
}

} // namespace

class TestOrderLineEdit : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;

    // Replaces the terminal details with ones that hold only the remark list.
    void usePresetRemarks(const QJsonArray &list)
    {
        POS_App::instance()->setPosDetail(PosDetail(QJsonObject { { "requirementList", list } }));
    }

private slots:
    void init()
    {
        // A fresh temporary app directory for each test; it is released in cleanup after the
        // dialog answers and the terminal details are reset.
        m_dir = std::make_unique<TempAppDir>();
        QVERIFY(m_dir->isValid());
        // Each test starts with no preset remarks unless it sets its own.
        usePresetRemarks(QJsonArray());
    }
    void cleanup()
    {
        DialogDriver::reset();
        POS_App::instance()->setPosDetail(PosDetail());
        m_dir.reset();
    }

    // F4 and F3 select their field; a discount reprices, a typed price then stays; F1 and an
    // emptied quantity give 1.
    void functionKeysAndTyping()
    {
        EditDialog edit(cartLine(QStringLiteral("money"), 2));
        // The dialog opens with the focus on the quantity.
        QCOMPARE(edit.dialog.focusWidget(), edit.get("ldt_count"));
        QCOMPARE(edit.text("lbl_name"), QStringLiteral("拿铁"));
        QCOMPARE(edit.text("lbl_origan_price"), QStringLiteral("10.00"));

        edit.key(Qt::Key_F4);
        QCOMPARE(edit.dialog.focusWidget(), edit.get("ldt_discount"));
        // F4 selects the whole discount, so typing replaces 100 instead of appending to it.
        QCOMPARE(edit.get<QLineEdit>("ldt_discount")->selectedText(), QStringLiteral("100"));
        edit.type(QStringLiteral("90"));
        // A discount of 90 on the 10.00 list price gives 9.00, and 9.00 × 2 gives 18.00.
        QCOMPARE(edit.text("ldt_sale_price"), QStringLiteral("9.00"));
        QCOMPARE(edit.text("lbl_amount"), QStringLiteral("18.00"));

        edit.key(Qt::Key_F3);
        QCOMPARE(edit.dialog.focusWidget(), edit.get("ldt_sale_price"));
        QCOMPARE(edit.get<QLineEdit>("ldt_sale_price")->selectedText(), QStringLiteral("9.00"));
        edit.type(QStringLiteral("7.5"));
        QCOMPARE(edit.text("ldt_sale_price"), QStringLiteral("7.5"));
        // A typed price is kept as typed and the discount resets to 100; 7.5 × 2 gives 15.00.
        QCOMPARE(edit.text("ldt_discount"), QStringLiteral("100"));
        QCOMPARE(edit.text("lbl_amount"), QStringLiteral("15.00"));

        edit.key(Qt::Key_F1);
        QCOMPARE(edit.dialog.focusWidget(), edit.get("ldt_count"));
        QCOMPARE(edit.get<QLineEdit>("ldt_count")->selectedText(), QStringLiteral("2"));
        QTest::keyClick(edit.get("ldt_count"), Qt::Key_Backspace);
        // Backspace on the selected "2" empties the field, which becomes 1, so the amount is 7.50.
        QCOMPARE(edit.text("ldt_count"), QStringLiteral("1"));
        QCOMPARE(edit.text("lbl_amount"), QStringLiteral("7.50"));
        edit.key(Qt::Key_F1);
        edit.type(QStringLiteral("5"));
        QCOMPARE(edit.text("ldt_count"), QStringLiteral("5"));
        // 7.5 × 5 gives 37.50.
        QCOMPARE(edit.text("lbl_amount"), QStringLiteral("37.50"));

        edit.touch("btn_ok");
        QCOMPARE(edit.dialog.result(), 1);
        const OrderLineCreateRequest line = edit.dialog.getOrderLines().value(0);
        QCOMPARE(line.getUnitPrice(), 7.5);
        QCOMPARE(line.getQuantity(), 5.0);
        QCOMPARE(line.getAmount(), 37.5);
        // The price was typed after the discount, so the line is written with no discount and a
        // rate of 1.
        QCOMPARE(line.getEnableDiscount(), false);
        QCOMPARE(line.getDiscountRate(), 1.0);
    }

    void giftAndPlusMinus()
    {
        EditDialog edit(cartLine(QStringLiteral("money"), 2));
        edit.touch("btn_add");
        // btn_add raises 2 to 3.
        QCOMPARE(edit.text("ldt_count"), QStringLiteral("3"));
        edit.touch("btn_sub");
        edit.touch("btn_sub");
        edit.touch("btn_sub");
        // Three decrements from 3 give 2, then 1, then stay at 1: the quantity never goes below 1.
        QCOMPARE(edit.text("ldt_count"), QStringLiteral("1"));
        edit.touch("btn_free");
        // The gift button sets the discount to 0, so the price and amount become 0.00.
        QCOMPARE(edit.text("ldt_discount"), QStringLiteral("0"));
        QCOMPARE(edit.text("ldt_sale_price"), QStringLiteral("0.00"));
        QCOMPARE(edit.text("lbl_amount"), QStringLiteral("0.00"));
        edit.touch("btn_ok");
        const OrderLineCreateRequest line = edit.dialog.getOrderLines().value(0);
        // Unlike a typed price, the gift is stored as an enabled discount at rate 0.
        QCOMPARE(line.getEnableDiscount(), true);
        QCOMPARE(line.getDiscountRate(), 0.0);
        QCOMPARE(line.getAmount(), 0.0);
    }

    // Held, the discount steps by 5 after 600 ms and then every 200 ms; a click steps by 1.
    void discountButtons()
    {
        EditDialog edit(cartLine());
        auto *discount = edit.get<QLineEdit>("ldt_discount");
        auto *timer = edit.get<QTimer>("discountTimer");
        QVERIFY(timer);
        edit.key(Qt::Key_F4);
        edit.type(QStringLiteral("90"));

        auto *up = edit.get<QPushButton>("btn_discountAdd");
        QTest::mousePress(up, Qt::LeftButton);
        QVERIFY(timer->isActive());
        // The first step waits 600 ms.
        QCOMPARE(timer->interval(), 600);
        // After that the step is 5, so 90 becomes 95.
        QTRY_COMPARE_WITH_TIMEOUT(discount->text(), QStringLiteral("95"), 5000);
        // Later steps come every 200 ms.
        QCOMPARE(timer->interval(), 200);
        QTRY_COMPARE_WITH_TIMEOUT(discount->text(), QStringLiteral("100"), 5000);
        QTest::qWait(450);
        // 450 ms covers two more 200 ms ticks, yet the value stays at the 100 cap.
        QCOMPARE(discount->text(), QStringLiteral("100"));
        QTest::mouseRelease(up, Qt::LeftButton);
        // Releasing stops the timer, and no extra step is added.
        QVERIFY(!timer->isActive());
        QCOMPARE(discount->text(), QStringLiteral("100"));
        QCOMPARE(edit.text("ldt_sale_price"), QStringLiteral("10.00"));

        // A release after one step adds nothing.
        auto *down = edit.get<QPushButton>("btn_discountSub");
        QTest::mousePress(down, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(discount->text(), QStringLiteral("95"), 5000);
        QTest::mouseRelease(down, Qt::LeftButton);
        QCOMPARE(discount->text(), QStringLiteral("95"));
        // A discount of 95 on 10.00 gives 9.50.
        QCOMPARE(edit.text("ldt_sale_price"), QStringLiteral("9.50"));

        // Single clicks.
        QTest::mouseClick(down, Qt::LeftButton);
        // A single click steps by 1: 95 becomes 94.
        QCOMPARE(discount->text(), QStringLiteral("94"));
        edit.key(Qt::Key_F4);
        edit.type(QStringLiteral("100"));
        QTest::mouseClick(up, Qt::LeftButton);
        // At 100 a click up stays at 100.
        QCOMPARE(discount->text(), QStringLiteral("100"));
        edit.touch("btn_free");
        QTest::mouseClick(down, Qt::LeftButton);
        // After the gift, the discount is 0 and a click down stays at 0.
        QCOMPARE(discount->text(), QStringLiteral("0"));
        QVERIFY(!timer->isActive());
    }

    void purchaseBoxes()
    {
        OrderLineCreateRequest mixed = cartLine(QStringLiteral("mixed"), 2);
        mixed.setUnitPrice(4.5);
        mixed.setUnitPoint(20);
        // 2 units at 4.50 and 20 points each give the amount 9 and 40 points.
        mixed.setAmount(9);
        mixed.setPoint(40);
        EditDialog edit(mixed);
        auto *money = edit.get<QCheckBox>("checkBox_amount");
        auto *points = edit.get<QCheckBox>("checkBox_point");
        auto *price = edit.get<QLineEdit>("ldt_sale_price");
        QVERIFY(money->isChecked() && money->isEnabled());
        QVERIFY(points->isChecked() && points->isEnabled());
        // While both payment boxes are checked, the price and discount are read-only and the
        // coupon widgets hide.
        QVERIFY(price->isReadOnly());
        QVERIFY(edit.get<QLineEdit>("ldt_discount")->isReadOnly());
        QCOMPARE(edit.text("lbl_amount"), QStringLiteral("9.00"));
        QCOMPARE(edit.text("lbl_point"), QStringLiteral("40"));
        QVERIFY(!edit.get("wg_coupon")->isVisible());
        QVERIFY(!edit.get("lbl_coupon")->isVisible());

        edit.touch("checkBox_point");
        QVERIFY(!points->isChecked());
        QVERIFY(money->isChecked());
        QVERIFY(!price->isReadOnly());
        // Money alone restores the 10.00 list price: 10 × 2 gives 20.00 and 0 points.
        QCOMPARE(price->text(), QStringLiteral("10.00"));
        QCOMPARE(edit.text("lbl_amount"), QStringLiteral("20.00"));
        QCOMPARE(edit.text("lbl_point"), QStringLiteral("0"));
        QVERIFY(edit.get("wg_coupon")->isVisible());
        QVERIFY(edit.get("lbl_coupon")->isVisible());

        edit.touch("checkBox_amount");
        // Unchecking money when points is off turns points back on, so one box always stays
        // checked.
        QVERIFY(points->isChecked());
        QVERIFY(!money->isChecked());
        QCOMPARE(price->text(), QStringLiteral("0.00"));
        // Points alone cost 50 per unit: 50 × 2 gives 100.
        QCOMPARE(edit.text("lbl_point"), QStringLiteral("100"));
        QVERIFY(!edit.get("wg_coupon")->isVisible());
        edit.touch("btn_ok");
        const OrderLineCreateRequest line = edit.dialog.getOrderLines().value(0);
        QCOMPARE(line.getUnitPoint(), 50.0);
        QCOMPARE(line.getPoint(), 100.0);
        QCOMPARE(line.getUnitPrice(), 0.0);
        QCOMPARE(line.getAmount(), 0.0);

        // Points-only goods: both boxes locked. No member: both locked, money it is.
        EditDialog pointsOnly(cartLine(QStringLiteral("points")));
        // Points-only goods lock both boxes with points checked.
        QVERIFY(!pointsOnly.get<QCheckBox>("checkBox_amount")->isEnabled());
        QVERIFY(!pointsOnly.get<QCheckBox>("checkBox_point")->isEnabled());
        QVERIFY(pointsOnly.get<QCheckBox>("checkBox_point")->isChecked());
        QVERIFY(pointsOnly.get<QLineEdit>("ldt_sale_price")->isReadOnly());
        EditDialog noMember(cartLine(QStringLiteral("mixed")), NativeMember());
        // With no member, both boxes lock on money, and coupons stay available.
        QVERIFY(!noMember.get<QCheckBox>("checkBox_amount")->isEnabled());
        QVERIFY(!noMember.get<QCheckBox>("checkBox_point")->isEnabled());
        QVERIFY(!noMember.get<QCheckBox>("checkBox_point")->isChecked());
        QVERIFY(noMember.get("wg_coupon")->isVisible());
    }

    // A member-price line carries the mark; a coupon line's prices and quantity are locked.
    void marksAndLocks()
    {
        OrderLineCreateRequest line = cartLine();
        line.setMemberPrice1(8.0);
        const QJsonObject level { { "pricingMethod", "MEMBER_PRICE" }, { "memberPrice", "1" } };
        // This level prices by member price, and its memberPrice value "1" selects memberPrice1,
        // 8.00.
        EditDialog memberPrice(line, member(1000, level));
        // The member price mark is set as a pixmap on the label.
        QVERIFY(!memberPrice.get<QLabel>("lbl_priceType")->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(memberPrice.text("ldt_sale_price"), QStringLiteral("8.00"));
        QVERIFY(memberPrice.get("wg_left")->isEnabled());

        EditDialog plain(line);
        QVERIFY(plain.get<QLabel>("lbl_priceType")->pixmap(Qt::ReturnByValue).isNull());

        line.setPromotionObjectId(QStringLiteral("77"));
        EditDialog coupon(line);
        // A line that already carries coupon 77 locks its price and quantity area.
        QVERIFY(!coupon.get("wg_left")->isEnabled());
    }

    // The pad types into the focused field; whether it shows is kept for the next dialog.
    void numberPad()
    {
        {
            // Each dialog sits in its own scope so it is destroyed before the next one opens; the
            // pad's shown state carries across.
            EditDialog edit(cartLine(QStringLiteral("money"), 2));
            QVERIFY(!edit.get("wg_keyboard")->isVisible());
            edit.touch("btn_keyboard");
            QVERIFY(edit.get("wg_keyboard")->isVisible());
            edit.key(Qt::Key_F1);
            edit.touch("btn_num_5");
            // Pad key 5 replaces the selected "2".
            QCOMPARE(edit.text("ldt_count"), QStringLiteral("5"));
            edit.touch("btn_backspace");
            // Pad backspace empties the field, and an empty quantity becomes 1.
            QCOMPARE(edit.text("ldt_count"), QStringLiteral("1"));
            edit.key(Qt::Key_F3);
            for (const char *key : { "btn_num_7", "btn_dot", "btn_num_2", "btn_num_5" })
                edit.touch(key);
            // Pad keys 7, dot, 2, 5 build 7.25; with a quantity of 1 the amount is also 7.25.
            QCOMPARE(edit.text("ldt_sale_price"), QStringLiteral("7.25"));
            QCOMPARE(edit.text("lbl_amount"), QStringLiteral("7.25"));
            for (const char *key : { "btn_num_0", "btn_num_1", "btn_num_3", "btn_num_4",
                     "btn_num_6", "btn_num_8", "btn_num_9" })
                QVERIFY(edit.get(key)->focusPolicy() == Qt::NoFocus);
        }
        {
            EditDialog next(cartLine());
            QVERIFY(next.get("wg_keyboard")->isVisible());
            // The next dialog opens with the pad shown and its toggle checked.
            QVERIFY(next.get<QPushButton>("btn_keyboard")->isChecked());
            next.touch("btn_keyboard");
        }
        EditDialog last(cartLine());
        // Hiding the pad in the previous dialog is remembered too.
        QVERIFY(!last.get("wg_keyboard")->isVisible());
    }

    void remarks()
    {
        usePresetRemarks(presetRemarkList());
        EditDialog edit(cartLine());
        auto *grid = edit.get<QGridLayout>("gridLayout");
        QVERIFY(grid);
        QStringList cells;
        for (const char *id : { "r1", "r2", "r3" }) {
            QPushButton *button = edit.remarkButton(id);
            QVERIFY(button);
            int row, column, rows, columns;
            grid->getItemPosition(grid->indexOf(button), &row, &column, &rows, &columns);
            cells << QStringLiteral("%1 %2,%3").arg(button->text()).arg(row).arg(column);
        }
        int row, column, rows, columns;
        grid->getItemPosition(
            grid->indexOf(edit.get("ledt_custom_remark")), &row, &column, &rows, &columns);
        cells << QStringLiteral("free %1,%2").arg(row).arg(column);
        // The presets fill row 0 in list order, and the free-text field starts row 1.
        QCOMPARE(cells, QStringList({ "少冰 0,0", "去辣 0,1", "加糖 0,2", "free 1,0" }));
        QVERIFY(!edit.get("btn_remark"));

        QTest::mouseClick(edit.remarkButton("r1"), Qt::LeftButton);
        QTest::mouseClick(edit.remarkButton("r3"), Qt::LeftButton);
        // A second click on r3 unchecks it, leaving r1 and r2.
        QTest::mouseClick(edit.remarkButton("r3"), Qt::LeftButton);
        QTest::mouseClick(edit.remarkButton("r2"), Qt::LeftButton);
        // The surrounding spaces are trimmed when the remark is stored.
        typeText(edit.get("ledt_custom_remark"), QStringLiteral("  多加葱 "));
        edit.touch("btn_ok");
        const OrderLineCreateRequest line = edit.dialog.getOrderLines().value(0);
        // The free text is stored with the id "0" after the chosen presets, and its name is stored
        // among the preset names.
        QCOMPARE(line.getRequirementIds(), QStringLiteral("[\"r1\",\"r2\",\"0\"]"));
        QCOMPARE(line.getRequirementStandard(), QStringLiteral("[\"少冰\",\"去辣\",\"多加葱\"]"));

        EditDialog reopened(line);
        // Reopening from the stored line restores the checked presets and the trimmed text.
        QVERIFY(reopened.remarkButton("r1")->isChecked());
        QVERIFY(reopened.remarkButton("r2")->isChecked());
        QVERIFY(!reopened.remarkButton("r3")->isChecked());
        QCOMPARE(reopened.text("ledt_custom_remark"), QStringLiteral("多加葱"));
    }

    // Points beyond the member's (another cart line counts) keep the dialog open with a message.
    void notEnoughPoints()
    {
        const OrderLineCreateRequest edited = cartLine(QStringLiteral("points"), 1);
        OrderLineCreateRequest other = cartLine(QStringLiteral("points"), 2);
        other.setItemId(QStringLiteral("1002"));
        // The member has 80 points; the other line uses a different item, so its points count too.
        EditDialog edit(edited, member(80), { other, edited });
        auto box = DialogDriver::answerMessage();
        edit.touch("btn_ok");
        QVERIFY2(box->ok(), qPrintable(box->failure));
        QCOMPARE(box->title, QStringLiteral("提示"));
        QCOMPARE(box->text, QStringLiteral("会员积分不够, 请检查后重试！"));
        // Refused: the message shows and the dialog stays open without result 1.
        QVERIFY(edit.dialog.isVisible());
        QVERIFY(edit.dialog.result() != 1);
        edit.touch("btn_close");
        // Closing after the refusal still gives -1.
        QCOMPARE(edit.dialog.result(), -1);
    }

    void closeAndEscape_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("close") << "btn_close" << -1;
        QTest::newRow("escape") << "escape" << 0;
        QTest::newRow("ok") << "btn_ok" << 1;
        // Return ends this dialog like OK, with result 1.
        QTest::newRow("enter") << "enter" << 1;
    }

    void closeAndEscape()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        const OrderLineCreateRequest line = cartLine(QStringLiteral("money"), 2);
        POS_Dlg_OrderLine_Edit dialog(line, { line }, member());
        // exec() runs the dialog modally, so the driver acts from inside that loop once the dialog
        // appears.
        auto answer = DialogDriver::onModal<POS_Dlg_OrderLine_Edit>(
            [how](POS_Dlg_OrderLine_Edit *shown, DialogDriver::Answer &answer) {
                if (how == QLatin1String("escape"))
                    QTest::keyClick(shown, Qt::Key_Escape);
                else if (how == QLatin1String("enter"))
                    QTest::keyClick(
                        shown->focusWidget() ? shown->focusWidget() : shown, Qt::Key_Return);
                else
                    DialogDriver::clickButton(shown, how, answer);
            });
        QCOMPARE(dialog.exec(), result);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        // Every way of ending returns the single edited line.
        QCOMPARE(dialog.getOrderLines().size(), 1);
    }
};

POS_TEST_APP_MAIN(TestOrderLineEdit)

#include "tst_orderlineedit.moc"
