// The cart on the sales screen, driven as a cashier drives it: scanner keystrokes and Return,
// goods tiles, the search as one types, the function keys with their number pads, moving through
// the rows, the two-press delete, split orders with their subtotal rows, the coupon lock of every
// edit, the totals and member labels, and the mirrors on the customer and LED displays.
#include "cart/POS_Dlg_OrderLine_Edit.h"
#include "config/DeviceConfig.h"
#include "config/PosConfig.h"
#include "devices/CustomerDisplay.h"
#include "devices/LedDisplay.h"
#include "devices/POS_Dlg_Second_Display.h"
#include "dialogs/POS_Dlg_Keyboard2.h"
#include "orders/OrderCoupon.h"
#include "sales/CartView.h"
#include "sales/CustomTableItemWidget2.h"
#include "sales/ItemScanner.h"
#include "sales/POS_Dlg_Main2.h"
#include "storage/goodsqueries.h"
#include "support/checkoutfixtures.h"
#include "support/dialogdriver.h"
#include "support/fakedevicecatalog.h"
#include "support/salesscreenfixture.h"
#include "support/testsetup.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

namespace {

// Every refused edit on an order with a coupon must show exactly this message; couponLocksTheCart
// compares the dialog's text against it for each way of editing.
const QString COUPON_TEXT
    = QStringLiteral("订单已经使用优惠券，无法编辑，请进行结账或者清空重新生成订单！");

// A customer display that records what it is asked to show.
class RecordingDisplay : public CustomerDisplay
{
public:
    // Registering in the constructor makes this object the customer display the sales screen
    // calls, so the screen's refreshes land in the recorder and not on a device.
    RecordingDisplay() { registerCustomerDisplay(this); }
    // Each call appends "row count|count text|receivable text". For example, after scanning
    // 6901001 (3.50) and then 6901002 (2.50), the second entry reads "2 rows|2.00|6.00". The int
    // argument is ignored.
    void updateOrderList(const SaleState &sale, int) override
    {
        lists << QStringLiteral("%1 rows|%2|%3")
                     .arg(sale.cart().count())
                     .arg(sale.countText(), sale.receivable().text());
    }
    // The rest of the display interface is left empty, because the tests only look at the order
    // lists recorded above.
    void setMemberInfo(const NativeMember &) override { }
    void showPixmap(const QPixmap &) override { }
    void startAdTimer() override { }
    void stopAdTimer() override { }
    void hideAdvert() override { }
    void slot_wosaiSdkCall(int, const QString &) override { }

    // One entry per order-list update, in call order. Tests clear it to count only the refreshes
    // caused by the step under test.
    QStringList lists;
};

// A sales screen with a small catalogue: six goods in one category.
class CartScreen : public SalesScreenFixture
{
public:
    // Only the catalogue is filled here, not the screen. Tests call open() themselves, so they can
    // first add goods or device settings, as searchAsOneTypes and customerWindowMirrorsTheCart do.
    explicit CartScreen(const QJsonObject &settings = QJsonObject())
        : SalesScreenFixture(settings)
    {
        // 1004's bottom discount of 0.6 gives a floor of 6.00 on its 10.00 price, which the F4 and
        // member tests reach. 1005 is sold for points only. 1006 is priced by weight. Neither 1005
        // nor 1006 adds a line from a plain tile.
        const QJsonObject goods[] = {
            { { "ID", "1001" }, { "NAME", "可口可乐" }, { "NUMBER", "6901001" },
                { "UNIT_PRICE", 3.5 }, { "PINYIN", "kekoukele" }, { "PY", "KKKL" } },
            { { "ID", "1002" }, { "NAME", "薯片" }, { "NUMBER", "6901002" }, { "UNIT_PRICE", 2.5 },
                { "PINYIN", "shupian" }, { "PY", "SP" } },
            { { "ID", "1003" }, { "NAME", "牛排" }, { "NUMBER", "6901003" }, { "UNIT_PRICE", 9.99 },
                { "PINYIN", "niupai" }, { "PY", "NP" } },
            { { "ID", "1004" }, { "NAME", "红酒" }, { "NUMBER", "6901004" }, { "UNIT_PRICE", 10.0 },
                { "BOTTOM_DISCOUNT", 0.6 }, { "MEMBER_PRICE2", 5.0 } },
            { { "ID", "1005" }, { "NAME", "兑换杯" }, { "NUMBER", "6901005" },
                { "UNIT_PRICE", 0.0 }, { "ENABLE_AMOUNT_BUY", 0.0 }, { "ENABLE_POINT_BUY", 1.0 },
                { "POINT_BUY_VALUE", 30.0 } },
            { { "ID", "1006" }, { "NAME", "苹果" }, { "NUMBER", "00123" }, { "UNIT_PRICE", 24.68 },
                { "PRICING_METHOD", "WEIGHT" } },
        };
        // All six goods sit in category 1, which is the category whose rows
        // pressedTileAddsTheLineOfItsRow queries for the category page.
        catalogue.addCategory(1, QStringLiteral("全部"));
        for (const QJsonObject &item : goods)
            catalogue.addItem(item, 1);
    }

    // The accessors find widgets by object name; label(name) gives only the text of the QLabel
    // with that name.
    QTreeWidget *tree() const { return get<QTreeWidget>("treeWidget"); }
    QLineEdit *input() const { return get<QLineEdit>("ldt_input"); }
    CartModel &cart() const { return window->sale().cart(); }
    QString label(const char *name) const { return get<QLabel>(name)->text(); }

    // The keys go to the window, not to the input line, as a keyboard-wedge scanner would send
    // them. Return then submits whatever was typed.
    void scan(const QString &code) const
    {
        QTest::keyClicks(window.get(), code);
        QTest::keyClick(window.get(), Qt::Key_Return);
    }
    void key(Qt::Key key) const { QTest::keyClick(window.get(), key); }

    // Column 0 of a cart row holds a QLabel reading "name\nxquantity". A row without that widget,
    // such as a subtotal child, gives an empty string.
    QString caption(int row) const
    {
        auto *label = qobject_cast<QLabel *>(tree()->itemWidget(tree()->topLevelItem(row), 0));
        return label ? label->text() : QString();
    }
    // The amount text may hold a second line: "6.00\n最低折扣价" when a floor price was applied.
    QString amount(int row) const { return tree()->topLevelItem(row)->text(2); }
    QColor amountColour(int row) const { return tree()->topLevelItem(row)->foreground(2).color(); }
    // Column 3 of each row holds the row's delete button; a null result means the row has none.
    QPushButton *deleteButton(int row) const
    {
        return qobject_cast<QPushButton *>(tree()->itemWidget(tree()->topLevelItem(row), 3));
    }
    // Returns the row index when exactly one item is selected. Otherwise it returns the negated
    // count: 0 for no selection, -2 for two rows. A selected subtotal child gives -1, since it is
    // not a top-level item.
    int selectedRow() const
    {
        const QList<QTreeWidgetItem *> items = tree()->selectedItems();
        return items.size() == 1 ? tree()->indexOfTopLevelItem(items.first()) : -items.size();
    }
    // The subtotal row's text under a row, empty when it has none.
    QString subtotal(int row) const
    {
        QTreeWidgetItem *item = tree()->topLevelItem(row);
        if (item->childCount() != 1)
            return QString();
        auto *label = qobject_cast<QLabel *>(tree()->itemWidget(item->child(0), 0));
        return label ? label->text() : QStringLiteral("(no label)");
    }
    // A fresh order head with only a promotion object id set. couponLocksTheCart relies on this
    // alone being enough for the screen to lock every edit.
    void useCoupon() const
    {
        OrderHeadCreateRequest head;
        head.setPromotionObjectId(QStringLiteral("66"));
        window->sale().setOrderHead(head);
    }
};

// The expected subtotal caption: 132 dashes, the label, the amount, then 9 dashes. For the first
// split group the amount is "15.99" = 3.50 + 2.50 + 9.99.
QString subtotalText(const QString &amount)
{
    return QString(132, QLatin1Char('-')) + QStringLiteral("分单合计：") + amount
        + QString(9, QLatin1Char('-'));
}

// Presses the pad's keys (digits and ".") and then Enter, or Cancel for "cancel".
DialogDriver::AnswerPtr answerPad(const QString &keys, QStringList *captions = nullptr)
{
    // The handler is queued for the next POS_Dlg_Keyboard2 that opens and runs later, so keys and
    // the captions pointer are captured by value. The caller's list must outlive the pad.
    return DialogDriver::onModal<POS_Dlg_Keyboard2>(
        [keys, captions](POS_Dlg_Keyboard2 *pad, DialogDriver::Answer &answer) {
            // The three prompt labels are read before any key is pressed, so they show the pad as
            // it opened, e.g. quantity asks only in lbl_p1.
            if (captions) {
                for (const char *name : { "lbl_p1", "lbl_p2", "lbl_p3" })
                    *captions << pad->findChild<QLabel *>(QLatin1String(name))->text();
            }
            // "cancel" presses Cancel and nothing else, so the line must stay as it was.
            if (keys == QLatin1String("cancel")) {
                DialogDriver::clickButton(pad, QStringLiteral("btn_cancel"), answer);
                return;
            }
            // Each character maps to one button: "8.5" presses btn_num8, btn_dot, btn_num5 and
            // then btn_enter.
            for (const QChar key : keys) {
                const QString button = key == QLatin1Char('.') ? QStringLiteral("btn_dot")
                                                               : QStringLiteral("btn_num") + key;
                // A false result ends the presses before Enter, so the pad is never confirmed with
                // part of the value.
                if (!DialogDriver::clickButton(pad, button, answer))
                    return;
            }
            DialogDriver::clickButton(pad, QStringLiteral("btn_enter"), answer);
        });
}

} // namespace

class TestSalesCart : public QObject
{
    Q_OBJECT

private slots:
    // The LED function and DEVICE_SETTINGS_OBJECT are process-wide, and the dialog driver keeps
    // queued handlers. Resetting all three keeps one test's displays and unanswered handlers out
    // of the next test.
    void cleanup()
    {
        DialogDriver::reset();
        setLedDisplayFunction(nullptr);
        DEVICE_SETTINGS_OBJECT = QJsonObject();
    }

    // A keyboard-wedge scanner types the code and Return; the same code again merges.
    void scannerKeystrokesAddAndMerge()
    {
        // Row 0 shows the name and x1, amount 3.50 in white (not an edited price), the input line
        // shows name and code as a hint, and the new row is selected.
        CartScreen screen;
        screen.open();
        screen.scan(QStringLiteral("6901001"));
        QCOMPARE(screen.tree()->topLevelItemCount(), 1);
        QCOMPARE(screen.caption(0), QStringLiteral("可口可乐\nx1"));
        QCOMPARE(screen.amount(0), QStringLiteral("3.50"));
        QCOMPARE(screen.amountColour(0), QColor(Qt::white));
        QCOMPARE(screen.input()->text(), QStringLiteral("提示：可口可乐 [6901001]"));
        QCOMPARE(screen.selectedRow(), 0);

        // The same code again merges into the row rather than adding a second one: quantity 2,
        // amount 2 × 3.50 = 7.00. With no member, the due and list totals are both 7.00 and the
        // count label reads 2.00.
        screen.scan(QStringLiteral("6901001"));
        QCOMPARE(screen.tree()->topLevelItemCount(), 1);
        QCOMPARE(screen.caption(0), QStringLiteral("可口可乐\nx2"));
        QCOMPARE(screen.amount(0), QStringLiteral("7.00"));
        QCOMPARE(screen.label("lbl_revenue_amount_value"), QStringLiteral("7.00"));
        QCOMPARE(screen.label("lbl_total_amount_value"), QStringLiteral("7.00"));
        QCOMPARE(screen.label("lbl_total_count_value"), QStringLiteral("2.00"));
        QCOMPARE(screen.cart().line(0).getQuantity(), 2.0);
        // The row keeps a copy of its line for what reads the tree.
        QCOMPARE(screen.tree()->topLevelItem(0)->data(0, CartView::LINE_ROLE).toJsonObject(),
            screen.cart().line(0).toJsonObject());

        // An unknown code adds no row and leaves its message in red on the input line.
        screen.scan(QStringLiteral("6909999"));
        QCOMPARE(screen.input()->text(), QStringLiteral("提示:此货号无对应商品!"));
        QCOMPARE(
            screen.input()->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::red));
        // The status text gives way to the next key, in black.
        QTest::keyClick(screen.window.get(), Qt::Key_6);
        QCOMPARE(screen.input()->text(), QStringLiteral("6"));
        QCOMPARE(
            screen.input()->palette().color(QPalette::Inactive, QPalette::Text), QColor(Qt::black));
        QCOMPARE(screen.tree()->topLevelItemCount(), 1);
    }

    // The handler is queued after the code is typed but before Return, so the refusal box raised
    // by Return is the one answered. The input keeps the refused code.
    void refusedGoodsShowWhy()
    {
        CartScreen screen;
        screen.open();
        QTest::keyClicks(screen.window.get(), QStringLiteral("6901005"));
        auto box = DialogDriver::answerMessage();
        QTest::keyClick(screen.window.get(), Qt::Key_Return);
        QVERIFY2(box->ok(), qPrintable(box->failure));
        QCOMPARE(box->text, QStringLiteral("该商品无法购买!"));
        QCOMPARE(screen.cart().count(), 0);
        QCOMPARE(screen.input()->text(), QStringLiteral("6901005"));

        // A touched tile shows the line's own reason.
        QTableWidget *grid = screen.grid();
        // The scan walks the cells in row-major order: with 3 columns, k = 4 is row 1, column 1.
        // It stops at the first tile whose NAME matches.
        CustomTableItemWidget2 *tile = nullptr;
        for (int k = 0; k < grid->rowCount() * grid->columnCount() && !tile; ++k) {
            auto *cell = qobject_cast<CustomTableItemWidget2 *>(
                grid->cellWidget(k / grid->columnCount(), k % grid->columnCount()));
            if (cell && cell->itemInfo().text("NAME") == QStringLiteral("兑换杯"))
                tile = cell;
        }
        QVERIFY(tile);
        auto reason = DialogDriver::answerMessage();
        QTest::mouseClick(tile->findChild<QPushButton *>("btn_tile"), Qt::LeftButton);
        QVERIFY2(reason->ok(), qPrintable(reason->failure));
        QCOMPARE(reason->text, QStringLiteral("该商品只允许会员购买！"));

        // Cell (0,0) holds the first good added to category 1, so a press there must add one cola
        // line.
        auto *cola = qobject_cast<CustomTableItemWidget2 *>(grid->cellWidget(0, 0));
        QCOMPARE(cola->itemInfo().text("NAME"), QStringLiteral("可口可乐"));
        QTest::mouseClick(cola->findChild<QPushButton *>("btn_tile"), Qt::LeftButton);
        QCOMPARE(screen.cart().count(), 1);
        QCOMPARE(screen.caption(0), QStringLiteral("可口可乐\nx1"));
    }

    // A pressed tile puts into the cart the line of the row it shows, as the category page or
    // the search gives that row as an object.
    void pressedTileAddsTheLineOfItsRow_data()
    {
        // An empty search means the category page; otherwise the text is typed in search mode
        // after Tab.
        QTest::addColumn<QString>("search"); // empty: the category page
        QTest::addColumn<QStringList>("names");
        // 兑换杯 needs a member and 苹果 is weighed: both add no line of their own.
        QTest::newRow("category page")
            << QString() << QStringList { "可口可乐", "薯片", "牛排", "红酒" };
        QTest::newRow("search") << QStringLiteral("niu") << QStringList { "牛排" };
    }

    void pressedTileAddsTheLineOfItsRow()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, names);
        CartScreen screen;
        screen.open();
        if (!search.isEmpty()) {
            screen.key(Qt::Key_Tab);
            QTest::keyClicks(screen.window.get(), search);
            QCOMPARE(screen.tileNames(), names);
        }
        // These are the expected rows: category 1's rows, or the search results for the same text.
        // They are fetched again so that each tile's object can be compared with them field by
        // field.
        const QJsonArray rows
            = search.isEmpty() ? queryItemRows(1, 0, 100) : searchItemsByText(search, 100);
        QTableWidget *grid = screen.grid();
        const int columns = grid->columnCount();
        // For each name the test finds its row and its tile, checks the tile carries exactly that
        // row, and builds the expected line with addOrderLine. The count check after the press
        // shows that building the line did not put it in the cart.
        for (int k = 0; k < names.size(); ++k) {
            QJsonObject row;
            for (const QJsonValue &value : rows) {
                if (value.toObject().value("NAME").toString() == names.at(k))
                    row = value.toObject();
            }
            QVERIFY2(!row.isEmpty(), qPrintable(names.at(k)));
            CustomTableItemWidget2 *tile = nullptr;
            for (int cell = 0; cell < grid->rowCount() * columns && !tile; ++cell) {
                auto *shown = qobject_cast<CustomTableItemWidget2 *>(
                    grid->cellWidget(cell / columns, cell % columns));
                if (shown && shown->itemInfo().text("NAME") == names.at(k))
                    tile = shown;
            }
            QVERIFY2(tile, qPrintable(names.at(k)));
            QCOMPARE(tile->itemInfo().object(), row);
            const OrderLineCreateRequest expected = screen.window->addOrderLine(row);
            QVERIFY(!expected.getItemId().isEmpty());
            QTest::mouseClick(tile->findChild<QPushButton *>("btn_tile"), Qt::LeftButton);
            QCOMPARE(screen.cart().count(), k + 1);
            // Each line has an id of its own; all else is the row's line.
            QJsonObject added = screen.cart().line(k).toJsonObject();
            QJsonObject wanted = expected.toJsonObject();
            QVERIFY(!added.take("id").toString().isEmpty());
            wanted.remove("id");
            QCOMPARE(added, wanted);
        }
    }

    // In search mode every keystroke searches and Return adds nothing.
    void searchAsOneTypes()
    {
        // Twenty extra goods, all with pinyin "cha" and initials "C", go into category 2. They are
        // added before open() so the screen starts with them.
        CartScreen screen;
        for (int i = 1; i <= 20; ++i)
            QVERIFY(screen.catalogue.addItem(
                { { "ID", QString::number(2000 + i) }, { "NAME", QStringLiteral("茶%1").arg(i) },
                    { "NUMBER", QStringLiteral("77%1").arg(i) }, { "PINYIN", "cha" },
                    { "PY", "C" } },
                2));
        QVERIFY(screen.catalogue.addCategory(2, QStringLiteral("茶")));
        screen.open();
        QTableWidget *grid = screen.grid();
        // The grid is cut to 4 × 3 = 12 cells; one is the paging cell, which is why at most 11
        // results show later.
        grid->setRowCount(4);
        grid->setColumnCount(3);
        // Selecting the first subclass first lets the test show that starting a search clears that
        // selection.
        QListWidget *sub = screen.strip("listWidget_subclass");
        emit sub->itemClicked(sub->item(0));
        QVERIFY(!sub->selectedItems().isEmpty());

        // Tab switches the keys to search mode. "kkk" must find only cola, and Return there adds
        // nothing to the cart.
        screen.key(Qt::Key_Tab);
        QTest::keyClicks(screen.window.get(), QStringLiteral("kkk"));
        QCOMPARE(screen.tileNames(), QStringList { QStringLiteral("可口可乐") });
        QVERIFY(sub->selectedItems().isEmpty());
        screen.key(Qt::Key_Return);
        QCOMPARE(screen.cart().count(), 0);

        // At most the grid's cells less the paging cell.
        screen.key(Qt::Key_Tab);
        screen.key(Qt::Key_Tab);
        QTest::keyClicks(screen.window.get(), QStringLiteral("CHA"));
        // All twenty teas match "CHA", but only 11 fit: 12 cells less the paging cell.
        QCOMPARE(screen.tileNames().size(), 11);
        QCOMPARE(screen.tileNames().first(), QStringLiteral("茶1"));

        screen.key(Qt::Key_Tab);
        screen.key(Qt::Key_Tab);
        QTest::keyClicks(screen.window.get(), QStringLiteral("qq"));
        // A search with no match puts its message on the input line and leaves the tiles from the
        // previous search in place.
        QCOMPARE(screen.input()->text(), QStringLiteral("提示:没有匹配条件的商品!"));
        QCOMPARE(screen.tileNames().size(), 11); // the grid keeps what it showed
        // The next key starts a new search text.
        QTest::keyClicks(screen.window.get(), QStringLiteral("s"));
        QCOMPARE(screen.input()->text(), QStringLiteral("s"));
        QCOMPARE(screen.tileNames(), QStringList { QStringLiteral("薯片") });
    }

    // Columns per row: the code to scan, the function key, the keys for the pad, the pad's three
    // prompts, and the expected caption, amount and red flag afterwards.
    void functionKeysChangeTheSelectedLine_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("red");

        const QStringList quantityCaptions { "请输入数量", "", "" };
        // F1 sets the quantity: 3 × 2.50 = 7.50. The price is untouched, so the amount stays
        // white.
        QTest::newRow("F1 quantity 3 at 2.50")
            << "6901002" << int(Qt::Key_F1) << "3" << quantityCaptions << "薯片\nx3"
            << "7.50" << false;
        // A quantity of 0 is ignored, and the row keeps x1 at 2.50.
        QTest::newRow("F1 with 0 changes nothing")
            << "6901002" << int(Qt::Key_F1) << "0" << quantityCaptions << "薯片\nx1"
            << "2.50" << false;
        QTest::newRow("F1 cancelled")
            << "6901002" << int(Qt::Key_F1) << "cancel" << quantityCaptions << "薯片\nx1"
            << "2.50" << false;
        const QStringList priceCaptions { "商品:   牛排", "原价:   9.99", "请输入价格" };
        // F3 accepts 0 as a price: 0.00, shown in red as a changed price.
        QTest::newRow("F3 price 0")
            << "6901003" << int(Qt::Key_F3) << "0" << priceCaptions << "牛排\nx1"
            << "0.00" << true;
        QTest::newRow("F3 price 8.5")
            << "6901003" << int(Qt::Key_F3) << "8.5" << priceCaptions << "牛排\nx1"
            << "8.50" << true;
        const QStringList discountCaptions { "商品:   牛排", "原价:   9.99", "请输入折扣" };
        // F4 takes a percentage: 9.99 × 0.85 = 8.4915, shown as 8.49.
        QTest::newRow("F4 85 % of 9.99")
            << "6901003" << int(Qt::Key_F4) << "85" << discountCaptions << "牛排\nx1"
            << "8.49" << true;
        // 50 % of 10.00 would be 5.00, but the bottom discount of 0.6 raises it to 6.00, and the
        // amount gains the floor line.
        QTest::newRow("F4 raised to the lowest discount price")
            << "6901004" << int(Qt::Key_F4) << "50"
            << QStringList { "商品:   红酒", "原价:   10.00", "请输入折扣" } << "红酒\nx1"
            << "6.00\n最低折扣价" << true;
    }

    void functionKeysChangeTheSelectedLine()
    {
        QFETCH(QString, number);
        QFETCH(int, key);
        QFETCH(QString, keys);
        QFETCH(QStringList, captions);
        QFETCH(QString, caption);
        QFETCH(QString, amount);
        QFETCH(bool, red);

        CartScreen screen;
        // The recorder exists and the second display is enabled before open(), so refreshes reach
        // it. It is cleared after the scan so that only the key's refresh is counted.
        RecordingDisplay display;
        DEVICE_SETTINGS_OBJECT = QJsonObject { { "second_display",
            QJsonObject { { "second_display_isEnabled", true } } } };
        screen.open();
        screen.scan(number);
        QCOMPARE(screen.selectedRow(), 0);
        display.lists.clear();

        QStringList shownCaptions;
        auto pad = answerPad(keys, &shownCaptions);
        screen.key(Qt::Key(key));
        QVERIFY2(pad->ok(), qPrintable(pad->failure));
        QCOMPARE(shownCaptions, captions);
        QCOMPARE(screen.caption(0), caption);
        QCOMPARE(screen.amount(0), amount);
        QCOMPARE(screen.amountColour(0), red ? QColor(Qt::red) : QColor(Qt::white));
        // The revenue label carries only the first line of the amount: "6.00\n最低折扣价" gives "6.00".
        const QString total = amount.left(amount.indexOf(QLatin1Char('\n')));
        QCOMPARE(screen.label("lbl_revenue_amount_value"), total);
        // A confirmed change refreshes the totals and their mirror once.
        // (F1 ignores "0"; F3 takes it as a price.)
        const bool changed
            = keys != QLatin1String("cancel") && (keys != QLatin1String("0") || key == Qt::Key_F3);
        QCOMPARE(display.lists.size(), changed ? 1 : 0);
    }

    // The selected row is drawn in the screen's own blue (that of its keys), neither the style's
    // highlight nor a bright pure blue.
    void selectedRowInTheScreensBlue()
    {
        CartScreen screen;
        screen.open();
        screen.scan(QStringLiteral("6901001"));
        screen.scan(QStringLiteral("6901002"));
        // The scan leaves the row just added selected, which is the row whose colour is sampled.
        const int row = screen.selectedRow(); // the row scanned last
        QVERIFY(row >= 0);
        // Pending events are processed so the tree is painted before its viewport is grabbed.
        settleEvents();

        // The colour most of the price cell of the selected row is drawn in, around its text.
        QTreeWidget *tree = screen.tree();
        // The row's rectangle is cut down to column 2's span, giving just the price cell of the
        // selected row.
        const QRect cell = tree->visualItemRect(tree->topLevelItem(row))
                               .intersected(QRect(tree->header()->sectionViewportPosition(2), 0,
                                   tree->header()->sectionSize(2), tree->viewport()->height()));
        QVERIFY(!cell.isEmpty());
        const QImage picture = tree->viewport()->grab(cell).toImage();
        QHash<QRgb, int> counts;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                ++counts[picture.pixel(x, y)];
        }
        // The colour with the highest pixel count in the cell is taken as its background, so the
        // price text drawn over it does not decide the result.
        QRgb background = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > counts.value(background))
                background = it.key();
        }
        const QColor drawn = QColor(background);
        QVERIFY(drawn != QColor(0, 0, 255));
        QVERIFY(drawn != QApplication::palette().color(QPalette::Highlight));
        // The expected fill is 66,139,202, not pure blue and not the palette's highlight.
        QCOMPARE(drawn, QColor(66, 139, 202));
    }

    // The keys that need a row do nothing without one; F2 deletes at once.
    void deleteKeyAndKeysWithoutARow()
    {
        CartScreen screen;
        screen.open();
        screen.scan(QStringLiteral("6901001"));
        screen.scan(QStringLiteral("6901002"));
        // With nothing selected, F1 to F4 must neither open a pad nor change the cart, and no
        // modal widget may be left open.
        screen.tree()->clearSelection();
        for (const Qt::Key key : { Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4 })
            screen.key(key);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(screen.cart().count(), 2);

        // Up with no selection selects the last row, row 1 of two.
        screen.key(Qt::Key_Up); // the last row
        QCOMPARE(screen.selectedRow(), 1);
        // F2 deletes the selected row at once, with no confirmation. Only cola is left, so the due
        // total is 3.50.
        screen.key(Qt::Key_F2);
        QCOMPARE(screen.cart().count(), 1);
        QCOMPARE(screen.caption(0), QStringLiteral("可口可乐\nx1"));
        QCOMPARE(screen.label("lbl_revenue_amount_value"), QStringLiteral("3.50"));
    }

    void upAndDownWrap()
    {
        CartScreen screen;
        screen.open();
        for (const char *code : { "6901001", "6901002", "6901003" })
            screen.scan(QString::fromLatin1(code));
        screen.tree()->clearSelection();
        // With no selection, Down selects row 1 rather than row 0, and Up selects the last row.
        screen.key(Qt::Key_Down); // nothing selected: the second row
        QCOMPARE(screen.selectedRow(), 1);
        screen.tree()->clearSelection();
        screen.key(Qt::Key_Up); // nothing selected: the last row
        QCOMPARE(screen.selectedRow(), 2);

        // Down from the last row wraps to 0; four more presses visit 1, 2, 0, 1.
        screen.key(Qt::Key_Down);
        QCOMPARE(screen.selectedRow(), 0);
        QList<int> visited;
        for (int i = 0; i < 4; ++i) {
            screen.key(Qt::Key_Down);
            visited << screen.selectedRow();
        }
        QCOMPARE(visited, (QList<int> { 1, 2, 0, 1 }));
        // Two Ups from row 1 go to 0 and then wrap to 2. The tree's current item moves with the
        // selection.
        screen.key(Qt::Key_Up);
        screen.key(Qt::Key_Up);
        QCOMPARE(screen.selectedRow(), 2);
        QCOMPARE(screen.tree()->currentItem(), screen.tree()->topLevelItem(2));
    }

    // Typed text goes to the input line; Backspace deletes there; a line holding other than
    // plain characters is replaced by the next key, and keys without text empty it.
    void inputLineTakesTheKeys()
    {
        CartScreen screen;
        screen.open();
        // Keys typed at the window go into the input line, and Backspace removes its last
        // character there.
        QTest::keyClicks(screen.window.get(), QStringLiteral("69a"));
        QCOMPARE(screen.input()->text(), QStringLiteral("69a"));
        screen.key(Qt::Key_Backspace);
        QCOMPARE(screen.input()->text(), QStringLiteral("69"));
        // Shift has no text and leaves plain text alone. A line holding 可乐 is replaced by the next
        // text key, and emptied by a key without text such as F8.
        screen.key(Qt::Key_Shift);
        QCOMPARE(screen.input()->text(), QStringLiteral("69"));
        screen.input()->setText(QStringLiteral("可乐"));
        QTest::keyClick(screen.window.get(), Qt::Key_7);
        QCOMPARE(screen.input()->text(), QStringLiteral("7"));
        screen.input()->setText(QStringLiteral("可乐"));
        screen.key(Qt::Key_F8);
        QCOMPARE(screen.input()->text(), QString());
    }

    // An order that uses a coupon refuses every edit of the cart, and opens no pad.
    void couponLocksTheCart_data()
    {
        // One row per way of editing the cart, each run against a scanned chips line under a
        // coupon.
        QTest::addColumn<QString>("how");
        for (const char *how :
            { "F1", "F2", "F3", "F4", "delete button", "row click", "scan", "goods tile" })
            QTest::newRow(how) << QString::fromLatin1(how);
    }

    void couponLocksTheCart()
    {
        QFETCH(QString, how);
        CartScreen screen;
        screen.open();
        screen.scan(QStringLiteral("6901002"));
        const QJsonObject before = screen.cart().line(0).toJsonObject();
        screen.useCoupon();

        auto box = DialogDriver::answerMessage();
        // The digit after "F" picks the key: "F3" gives index 2, Qt::Key_F3.
        if (how.startsWith(QLatin1Char('F'))) {
            const Qt::Key keys[] = { Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4 };
            screen.key(keys[how.mid(1).toInt() - 1]);
        } else if (how == QLatin1String("delete button")) {
            // After the refusal, the delete button must not stay armed.
            QTest::mouseClick(screen.deleteButton(0), Qt::LeftButton);
            QVERIFY(!screen.deleteButton(0)->isChecked());
        } else if (how == QLatin1String("row click")) {
            // The click lands 5 px inside the row's top-left corner, on the row itself and not on
            // its widgets' edges.
            QTreeWidget *tree = screen.tree();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                tree->visualItemRect(tree->topLevelItem(0)).topLeft() + QPoint(5, 5));
        } else if (how == QLatin1String("scan")) {
            screen.scan(QStringLiteral("6901002"));
        } else {
            auto *tile = qobject_cast<CustomTableItemWidget2 *>(screen.grid()->cellWidget(0, 0));
            QTest::mouseClick(tile->findChild<QPushButton *>("btn_tile"), Qt::LeftButton);
        }
        QVERIFY2(box->ok(), qPrintable(box->failure));
        QCOMPARE(box->title, QStringLiteral("提示"));
        QCOMPARE(box->text, COUPON_TEXT);
        // The message handler was used and no other queued handler is waiting. With the count and
        // line JSON unchanged, this shows the refusal left the line exactly as it was.
        QCOMPARE(DialogDriver::pendingCount(), 0);
        QCOMPARE(screen.cart().count(), 1);
        QCOMPARE(screen.cart().line(0).toJsonObject(), before);
    }

    // Touching a row edits its line; OK puts it back, the totals follow and the row is selected
    // again. Closing the editor changes nothing; a subtotal row opens no editor.
    void touchingARowEditsIt()
    {
        // Split orders are enabled so that F11 later creates a subtotal row to touch.
        CartScreen screen(QJsonObject { { "isEnableSeparateLine", true } });
        screen.open();
        screen.scan(QStringLiteral("6901002"));
        screen.scan(QStringLiteral("6901003"));
        QTreeWidget *tree = screen.tree();
        // Clicks 5 px inside the item's rectangle; this works for a top-level row and for a
        // subtotal child.
        const auto touchRow = [tree](QTreeWidgetItem *item) {
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                tree->visualItemRect(item).topLeft() + QPoint(5, 5));
        };

        QStringList seen;
        // The editor handler records the name it shows, replaces the count with 3 and confirms.
        // Only one editor may open, which the single entry in seen checks.
        auto edited = DialogDriver::onModal<POS_Dlg_OrderLine_Edit>(
            [&seen](POS_Dlg_OrderLine_Edit *editor, DialogDriver::Answer &answer) {
                seen << editor->findChild<QLabel *>("lbl_name")->text();
                auto *count = editor->findChild<QLineEdit *>("ldt_count");
                count->selectAll();
                QTest::keyClicks(count, QStringLiteral("3"));
                DialogDriver::clickButton(editor, QStringLiteral("btn_ok"), answer);
            });
        touchRow(tree->topLevelItem(0));
        QVERIFY2(edited->ok(), qPrintable(edited->failure));
        QCOMPARE(seen, QStringList { QStringLiteral("薯片") });
        QCOMPARE(screen.cart().count(), 2);
        QCOMPARE(screen.caption(0), QStringLiteral("薯片\nx3"));
        QCOMPARE(screen.amount(0), QStringLiteral("7.50"));
        // The due total follows the edit: 3 × 2.50 + 9.99 = 17.49.
        QCOMPARE(screen.label("lbl_revenue_amount_value"), QStringLiteral("17.49"));
        QCOMPARE(screen.selectedRow(), 0);

        const QJsonObject before = screen.cart().line(1).toJsonObject();
        // Closing the editor must leave the steak line and the totals as they were, while the
        // touched row becomes the selected one.
        auto closed = DialogDriver::clickInModal<POS_Dlg_OrderLine_Edit>({ "btn_close" });
        touchRow(tree->topLevelItem(1));
        QVERIFY2(closed->ok(), qPrintable(closed->failure));
        QCOMPARE(screen.cart().line(1).toJsonObject(), before);
        QCOMPARE(screen.label("lbl_revenue_amount_value"), QStringLiteral("17.49"));
        QCOMPARE(screen.selectedRow(), 1);

        // F11 groups both rows, and the subtotal row becomes the only child of the group's last
        // row, row 1.
        screen.key(Qt::Key_F11);
        QTreeWidgetItem *subtotalRow = tree->topLevelItem(1)->child(0);
        QVERIFY(subtotalRow);
        // This handler waits 500 ms for an editor. It is still queued afterwards, so a pending
        // count of 1 proves the subtotal row opened none; reset discards it.
        DialogDriver::clickInModal<POS_Dlg_OrderLine_Edit>({ "btn_close" }, 500);
        touchRow(subtotalRow);
        QCOMPARE(DialogDriver::pendingCount(), 1);
        DialogDriver::reset();
        QCOMPARE(screen.cart().count(), 2);
    }

    // A whole-order coupon spread over the cart shows in the rows and locks them: a touched row
    // opens no editor.
    void orderCouponLocksTheCart()
    {
        CartScreen screen;
        screen.open();
        screen.scan(QStringLiteral("6901002"));
        screen.scan(QStringLiteral("6901003"));
        SaleState &sale = screen.window->sale();
        // chosen carries the coupon (id 31, 90 %), while head is a plain copy. apply spreads the
        // coupon over the cart and writes its result into head.
        OrderHeadCreateRequest chosen = sale.orderHead();
        chosen.setPromotionObjectId(QStringLiteral("31"));
        chosen.setCouponDefinition(CouponDefinition(QJsonObject {
            { "id", "31" }, { "profitType", "DISCOUNT_PERCENT" }, { "profitQuantity", 90 } }));
        OrderHeadCreateRequest head = sale.orderHead();
        QVERIFY(!OrderCoupon::apply(sale.cart(), head, chosen).refused());
        sale.setOrderHead(head);
        // The spread shows in the rows: 2.50 × 0.9 = 2.25 and 9.99 × 0.9 = 8.991, shown as 8.99.
        QCOMPARE(screen.amount(0), QStringLiteral("2.25"));
        QCOMPARE(screen.amount(1), QStringLiteral("8.99"));

        QTreeWidget *tree = screen.tree();
        // Both a message handler and an editor handler are queued. The message is answered, and
        // the editor handler stays pending because no editor opens.
        const DialogDriver::AnswerPtr refused = DialogDriver::answerMessage();
        DialogDriver::clickInModal<POS_Dlg_OrderLine_Edit>({ "btn_close" }, 500);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
            tree->visualItemRect(tree->topLevelItem(0)).topLeft() + QPoint(5, 5));
        QVERIFY2(refused->ok(), qPrintable(refused->failure));
        QCOMPARE(refused->text, SalesTexts::couponLocked);
        QCOMPARE(DialogDriver::pendingCount(), 1); // no editor opened
        DialogDriver::reset();
        // The unit price kept its coupon value of 225 fen, 2.25, so touching the row changed
        // nothing.
        QCOMPARE(screen.cart().line(0).unitPriceToFen(), Money::fromFen(225));
    }

    // One press arms the delete button for a second, a second press within it deletes.
    void deleteTakesTwoPresses()
    {
        CartScreen screen;
        screen.open();
        screen.scan(QStringLiteral("6901001"));
        screen.scan(QStringLiteral("6901002"));
        QPushButton *button = screen.deleteButton(0);
        // The first press only arms the button: it is checked, the row's DELETE_ARMED_ROLE is
        // true, and both lines remain.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isChecked());
        QVERIFY(screen.tree()->topLevelItem(0)->data(3, CartView::DELETE_ARMED_ROLE).toBool());
        QCOMPARE(screen.cart().count(), 2);
        // With no second press the arming runs out by itself, and the row is disarmed without a
        // delete.
        QTRY_VERIFY_WITH_TIMEOUT(!button->isChecked(), 5000);
        QVERIFY(!screen.tree()->topLevelItem(0)->data(3, CartView::DELETE_ARMED_ROLE).toBool());
        QCOMPARE(screen.cart().count(), 2);

        // Two quick presses delete row 0, the cola. 薯片 moves up to row 0 and the due total becomes
        // 2.50.
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(screen.cart().count(), 1);
        QCOMPARE(screen.tree()->topLevelItemCount(), 1);
        QCOMPARE(screen.caption(0), QStringLiteral("薯片\nx1"));
        QCOMPARE(screen.label("lbl_revenue_amount_value"), QStringLiteral("2.50"));
    }

    // F11 closes a group under a subtotal row; a line scanned with the subtotal row selected joins
    // the group above it; deleting the group's last row hands the subtotal row on.
    void splitOrder()
    {
        CartScreen screen(QJsonObject { { "isEnableSeparateLine", true } });
        screen.open();
        for (const char *code : { "6901001", "6901002", "6901003" })
            screen.scan(QString::fromLatin1(code));
        // F11 puts all three rows into one group, with the subtotal under row 2: 3.50 + 2.50 +
        // 9.99 = 15.99. That row is expanded so its subtotal shows.
        screen.key(Qt::Key_F11);
        const QString group = screen.cart().line(0).getSeparateOrderLineId();
        QVERIFY(CartModel::isGroupId(group));
        QCOMPARE(screen.cart().splitGroupRows(group), (QVector<int> { 0, 1, 2 }));
        QCOMPARE(screen.subtotal(2), subtotalText(QStringLiteral("15.99")));
        QVERIFY(screen.subtotal(0).isEmpty());
        QVERIFY(screen.tree()->topLevelItem(2)->isExpanded());

        // Outside the group: a new row after it.
        screen.scan(QStringLiteral("6901001"));
        QCOMPARE(screen.cart().count(), 4);
        QVERIFY(screen.cart().line(3).getSeparateOrderLineId().isEmpty());

        // With the subtotal row selected the same goods join the group's row.
        QTreeWidgetItem *subtotalRow = screen.tree()->topLevelItem(2)->child(0);
        screen.tree()->clearSelection();
        subtotalRow->setSelected(true);
        screen.scan(QStringLiteral("6901001"));
        QCOMPARE(screen.cart().line(0).getQuantity(), 2.0);
        QCOMPARE(screen.subtotal(2), subtotalText(QStringLiteral("19.49")));
        // New goods go above the group's last row.
        screen.tree()->clearSelection();
        screen.tree()->topLevelItem(2)->child(0)->setSelected(true);
        screen.scan(QStringLiteral("6901004"));
        QCOMPARE(screen.cart().count(), 5);
        QCOMPARE(screen.cart().line(2).getItemName(), QStringLiteral("红酒"));
        QCOMPARE(screen.cart().line(2).getSeparateOrderLineId(), group);
        QCOMPARE(screen.subtotal(3), subtotalText(QStringLiteral("29.49")));
        QCOMPARE(screen.label("lbl_revenue_amount_value"), QStringLiteral("32.99"));

        // Deleting the holder moves the subtotal row up.
        QTest::mouseClick(screen.deleteButton(3), Qt::LeftButton);
        QTest::mouseClick(screen.deleteButton(3), Qt::LeftButton);
        QCOMPARE(screen.cart().count(), 4);
        QCOMPARE(screen.subtotal(2), subtotalText(QStringLiteral("19.50")));
        QVERIFY(screen.tree()->topLevelItem(2)->isExpanded());

        // The delete key takes the subtotal row along.
        screen.tree()->clearSelection();
        screen.tree()->topLevelItem(2)->setSelected(true);
        screen.key(Qt::Key_F2);
        QCOMPARE(screen.cart().count(), 3);
        for (int row = 0; row < 3; ++row)
            QVERIFY(screen.subtotal(row).isEmpty());

        // A second split takes only the rows rung up since.
        screen.scan(QStringLiteral("6901003"));
        screen.key(Qt::Key_F11);
        const QString second = screen.cart().line(3).getSeparateOrderLineId();
        QVERIFY(CartModel::isGroupId(second) && second != group);
        QCOMPARE(screen.cart().splitGroupRows(second), (QVector<int> { 2, 3 }));
        QCOMPARE(screen.subtotal(3), subtotalText(QStringLiteral("13.49")));
    }

    // Without isEnableSeparateLine, F11 sets no group id and adds no subtotal row.
    void splitKeyIsOffWithoutTheSetting()
    {
        CartScreen screen;
        screen.open();
        screen.scan(QStringLiteral("6901001"));
        screen.key(Qt::Key_F11);
        QVERIFY(screen.cart().line(0).getSeparateOrderLineId().isEmpty());
        QCOMPARE(screen.tree()->topLevelItem(0)->childCount(), 0);
    }

    // The tag-scan button shows the sale state's scan: with split orders on, a totals refresh
    // puts the tags recorded on the lines there unless a scan is counting; without them only the
    // scan itself changes the caption.
    void tagScanButtonShowsTheState_data()
    {
        // split chooses whether isEnableSeparateLine is on. The three captions are the expected
        // button texts at the three checkpoints of the test.
        QTest::addColumn<bool>("split");
        QTest::addColumn<QStringList>("captions"); // after the scan, while counting, after a stop
        QTest::newRow("split orders")
            << true << QStringList { "扫描[2]", "停止扫描[5]", "扫描[3]" };
        QTest::newRow("no split orders")
            << false << QStringList { "扫描(F9)", "停止扫描[5]", "扫描" };
    }
    void tagScanButtonShowsTheState()
    {
        QFETCH(bool, split);
        QFETCH(QStringList, captions);
        CartScreen screen(
            QJsonObject { { "isEnableSeparateLine", split }, { "rfidPort", "COM3" } });
        screen.open();
        auto *button = screen.get<QPushButton>("btn_rfid_scan");
        QCOMPARE(button->text(), QStringLiteral("扫描(F9)"));
        // Adds a line whose quantity is its number of tags, with those tags recorded on it,
        // through the same refresh path the screen uses.
        const auto tagged = [&screen](const QString &itemId, const QStringList &tags) {
            OrderLineCreateRequest line = CheckoutFixtures::goodsLine(itemId, 3.5, tags.size());
            line.setRfIdDeviceIds(tags);
            screen.window->refreshOrderTree(line, true, false);
        };
        // With split orders on, the refresh shows the 2 recorded tags; without them the idle
        // caption stays.
        tagged(QStringLiteral("1001"), { "e2801", "e2802" });
        QCOMPARE(button->text(), captions.at(0));

        // While the state is Counting with 5, the caption shows the scan's count, and the tags on
        // the lines are not shown.
        screen.window->sale().setTagScan(SaleState::TagScan::Counting, 5);
        tagged(QStringLiteral("1002"), { "e2803" });
        QCOMPARE(button->text(), captions.at(1));

        // Back at Idle, any refresh (here a scan) shows the 3 tags recorded on the lines (2 + 1)
        // with split orders. Without split orders it shows the plain idle text.
        screen.window->sale().setTagScan(SaleState::TagScan::Idle);
        screen.scan(QStringLiteral("6901003"));
        QCOMPARE(button->text(), captions.at(2));
    }

    // Every totals refresh shows the count and amount on the customer display and the LED
    // display; neither is called when it is not set up.
    void displaysFollowTheTotals()
    {
        // A device catalogue that lists COM7, the port the LED settings name first.
        FakeDeviceCatalog ports({}, { QStringLiteral("COM7") });
        QStringList led;
        // Each LED call is recorded as "port|first text|second text"; here the texts are the count
        // and the amount.
        setLedDisplayFunction([&led](const QString &port, const QString &a, const QString &b) {
            led << QStringLiteral("%1|%2|%3").arg(port, a, b);
        });
        RecordingDisplay display;
        DEVICE_SETTINGS_OBJECT = QJsonObject { { "led_display_comport", "COM7" },
            { "second_display", QJsonObject { { "second_display_isEnabled", true } } } };
        CartScreen screen;
        screen.open();
        screen.scan(QStringLiteral("6901001"));
        screen.scan(QStringLiteral("6901002"));
        // One entry per scan on each display: the count and receivable total after 3.50, then
        // after 3.50 + 2.50 = 6.00.
        QCOMPARE(display.lists,
            (QStringList {
                QStringLiteral("1 rows|1.00|3.50"), QStringLiteral("2 rows|2.00|6.00") }));
        QCOMPARE(led,
            (QStringList { QStringLiteral("COM7|1.00|3.50"), QStringLiteral("COM7|2.00|6.00") }));

        // The settings are replaced after open(): LED port COM9 and the second display off. The
        // next scan reaches neither, so both are looked up again at each refresh.
        DEVICE_SETTINGS_OBJECT = QJsonObject { { "led_display_comport", "COM9" },
            { "second_display", QJsonObject { { "second_display_isEnabled", false } } } };
        screen.scan(QStringLiteral("6901002"));
        QCOMPARE(display.lists.size(), 2);
        QCOMPARE(led.size(), 2);
    }

    // With the customer display on, the screen opens the customer window, which then mirrors the
    // cart and its totals; it lives on its own until the process ends.
    void customerWindowMirrorsTheCart()
    {
        // The device settings are written to the fixture's folder before open(), because the
        // customer window reads them from the file there.
        CartScreen screen;
        // The window reads "pos.config" of the screen's folder again.
        DEVICE_SETTINGS_OBJECT = QJsonObject { { "second_display",
            QJsonObject { { "second_display_isEnabled", true } } } };
        QVERIFY(saveDeviceConfigFile());
        screen.open();
        // The window has no parent, so the test takes ownership to delete it at the end rather
        // than leave it for the process exit.
        std::unique_ptr<POS_Dlg_Second_Display> display(POS_Dlg_Second_Display::instance());
        QVERIFY(display);
        QVERIFY(display->isVisible());
        QCOMPARE(display->parent(), nullptr);
        screen.scan(QStringLiteral("6901001"));
        screen.scan(QStringLiteral("6901002"));
        auto *mirror = display->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
        QCOMPARE(mirror->topLevelItemCount(), 2);
        QCOMPARE(mirror->topLevelItem(1)->text(0), QStringLiteral("薯片\nx1"));
        // The mirror selects the same row as the screen, here the row scanned last.
        QCOMPARE(mirror->selectedItems().size(), 1);
        QCOMPARE(mirror->selectedItems().first(), mirror->topLevelItem(1));
        QCOMPARE(display->findChild<QLabel *>(QStringLiteral("lbl_total_amount_value"))->text(),
            QStringLiteral("6.00"));
    }

    // A member level that discounts shows the list total struck through beside the amount due;
    // a member price line carries its mark.
    void memberPricesAndLabels()
    {
        // A level with a discount rate of 85 prices the steak at 9.99 × 0.85 = 8.49 due. The list
        // total 9.99 stays visible with the member flag.
        CartScreen screen;
        screen.open();
        screen.window->sale().setMember(NativeMember(QJsonObject { { "id", "88" },
            { "level",
                QJsonObject { { "pricingMethod", "DISCOUNT_RATE" }, { "discountRate", 85 } } } }));
        screen.scan(QStringLiteral("6901003"));
        QCOMPARE(screen.amount(0), QStringLiteral("8.49"));
        QCOMPARE(screen.label("lbl_revenue_amount_value"), QStringLiteral("8.49"));
        QCOMPARE(screen.label("lbl_total_amount_value"), QStringLiteral("9.99"));
        QVERIFY(screen.get("lbl_total_amount_value")->isVisible());
        QVERIFY(screen.get("lbl_member_amount_flag")->isVisible());

        // Under the member-price level, 红酒 still lands on its 6.00 floor and gets the floor line.
        screen.window->sale().setMember(NativeMember(QJsonObject { { "id", "89" },
            { "level",
                QJsonObject { { "pricingMethod", "MEMBER_PRICE" }, { "memberPrice", "2" } } } }));
        screen.scan(QStringLiteral("6901004"));
        QCOMPARE(screen.amount(1), QStringLiteral("6.00\n最低折扣价"));
        // Row 0 has no widget in column 1, so no price mark is shown there.
        QWidget *holder = screen.tree()->itemWidget(screen.tree()->topLevelItem(0), 1);
        QVERIFY(!holder);
        // A copy of the line without the floor, priced at 5.00 and refreshed in place, must gain
        // the member-price mark and not the coupon mark.
        OrderLineCreateRequest memberPriced = screen.cart().line(1);
        memberPriced.setBottomDiscount(0);
        memberPriced.setUnitPrice(5.0);
        memberPriced.setAmount(5.0);
        screen.window->refreshOrderLine(screen.tree()->topLevelItem(1), memberPriced);
        holder = screen.tree()->itemWidget(screen.tree()->topLevelItem(1), 1);
        QVERIFY(holder);
        QVERIFY(holder->property("PROPERTY_MEMBER_PRICE").isValid());
        QVERIFY(!holder->property("PROPERTY_COUPON_PRICE").isValid());
        QCOMPARE(screen.amount(1), QStringLiteral("5.00"));

        // A line with a coupon gets the coupon mark; a remark turns the caption red.
        OrderLineCreateRequest coupon = screen.cart().line(0);
        coupon.setPromotionObjectId(QStringLiteral("66"));
        coupon.setRequirementIds(QStringLiteral("5"));
        screen.window->refreshOrderTree(coupon, true, true);
        QTreeWidgetItem *row = screen.tree()->topLevelItem(2);
        holder = screen.tree()->itemWidget(row, 1);
        QVERIFY(holder && holder->property("PROPERTY_COUPON_PRICE").isValid());
        auto *caption = qobject_cast<QLabel *>(screen.tree()->itemWidget(row, 0));
        QVERIFY(caption->styleSheet().contains(QStringLiteral("color: red;")));
        QCOMPARE(screen.window->sale().cart().usedPointsTotal(), 0.0);
    }
};

POS_TEST_APP_MAIN(TestSalesCart)

#include "tst_salescart.moc"
