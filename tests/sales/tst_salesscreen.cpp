// The sales screen window: its state after construction by the settings, the cashier caption, the
// input modes, the category strips, the goods grid and its pages, and the close question. The test
// runs inside a POS_App of its own, which holds the terminal record and the cashier.
#include "config/PosConfig.h"
#include "platform/platform.h"
#include "sales/CustomTableItemWidget2.h"
#include "sales/POS_Dlg_Main2.h"
#include "session/POS_App.h"
#include "session/SalesScreenServices.h"
#include "support/dialogdriver.h"
#include "support/fakecloud.h"
#include "support/salesscreenfixture.h"
#include "support/testclock.h"
#include "support/testsetup.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

using Screen = SalesScreenFixture;

// Builds the expected tile captions, the prefix followed by each number from first to last
// inclusive: numbered("商品", 12, 22) gives 商品12 through 商品22, eleven names. It gives an empty list
// when first is greater than last.
QStringList numbered(const QString &prefix, int first, int last)
{
    QStringList names;
    for (int i = first; i <= last; ++i)
        names << prefix + QString::number(i);
    return names;
}

} // namespace

// Each test function builds its own SalesScreenFixture, so no window, catalogue or answered dialog
// carries over from one function to the next.
class TestSalesScreen : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function. It drops any message-box answers still queued in
    // DialogDriver and removes the exit hook that closeQuestion installs. That hook captures a
    // local list by reference, so leaving it in place would let a later exit write into a list
    // that no longer exists.
    void cleanup()
    {
        DialogDriver::reset();
        Platform::setExitProcessFunction(nullptr);
    }

    void layoutBySettings_data()
    {
        // Each row gives the settings JSON and the salesPerson flag, whether the separate-order,
        // tag-reader and clerk controls should be shown, and which of the layouts retail, goods
        // left or market should result.
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<bool>("salesPerson");
        QTest::addColumn<bool>("separate");
        QTest::addColumn<bool>("rfid");
        QTest::addColumn<bool>("clerk");
        QTest::addColumn<QString>("layout");

        QTest::newRow("retail") << QJsonObject() << false << false << false << false << "retail";
        QTest::newRow("split orders") << QJsonObject { { "isEnableSeparateLine", true } } << false
                                      << true << false << false << "retail";
        QTest::newRow("tag reader") << QJsonObject { { "rfidPort", "COM3" } } << false << false
                                    << true << false << "retail";
        QTest::newRow("sales clerks")
            << QJsonObject() << true << false << false << true << "retail";
        // Disabling the order preview page is the only setting among these rows that swaps the two
        // panels, putting the goods on the left.
        QTest::newRow("preview page disabled")
            << QJsonObject { { "isDisableOrderPriviewPage", true } } << false << false << false
            << false << "goods left";
        QTest::newRow("market") << QJsonObject { { "posType", "MARKET" } } << false << false
                                << false << false << "market";
        // Giving RETAIL with false and empty values must produce the same screen as giving no
        // settings at all.
        QTest::newRow("retail posType") << QJsonObject { { "posType", "RETAIL" },
            { "isEnableSeparateLine", false }, { "rfidPort", "" } }
                                        << false << false << false << false << "retail";
    }

    void layoutBySettings()
    {
        QFETCH(QJsonObject, settings);
        QFETCH(bool, salesPerson);
        QFETCH(bool, separate);
        QFETCH(bool, rfid);
        QFETCH(bool, clerk);
        QFETCH(QString, layout);
        // The fixture takes the settings and the sales-person flag before the window exists,
        // because the window reads them during construction.
        Screen screen(settings, salesPerson);
        // Seeding must succeed first, so that a bad catalogue fails here instead of showing up as
        // a wrong layout further down.
        QVERIFY2(screen.catalogue.ok(), qPrintable(screen.catalogue.error()));
        POS_Dlg_Main2 *window = screen.open();

        QCOMPARE(window->windowTitle(), QStringLiteral("POS"));
        // isHidden reads each widget's own hidden flag, so these checks do not depend on whether
        // the widget's ancestors are visible.
        QCOMPARE(!screen.get("btn_separate")->isHidden(), separate);
        QCOMPARE(!screen.get("btn_rfid_scan")->isHidden(), rfid);
        QCOMPARE(!screen.get("wg_clerk")->isHidden(), clerk);

        auto *center = screen.get<QHBoxLayout>("horizontalLayout_center");
        auto *checkoutRow = screen.get<QHBoxLayout>("horizontalLayout_2");
        QWidget *left = screen.get("wg_left");
        QWidget *right = screen.get("wg_right");
        QWidget *bottom = screen.get("wg_bottom2");
        const bool goodsLeft = layout == QLatin1String("goods left");
        // In the retail layout wg_left sits at index 0 with stretch 20 and wg_right at index 1
        // with stretch 40, a one-to-two split. Goods left reverses both the positions and the
        // stretches.
        QCOMPARE(center->indexOf(right), goodsLeft ? 0 : 1);
        QCOMPARE(center->indexOf(left), goodsLeft ? 1 : 0);
        QCOMPARE(center->stretch(0), goodsLeft ? 40 : 20);
        QCOMPARE(center->stretch(1), goodsLeft ? 20 : 40);
        // The market layout hides the right panel and moves wg_bottom2 into the checkout row as
        // its third item, with stretches 15, 5 and 40.
        if (layout == QLatin1String("market")) {
            QVERIFY(right->isHidden());
            QCOMPARE(checkoutRow->indexOf(bottom), 2);
            QCOMPARE(checkoutRow->stretch(0), 15);
            QCOMPARE(checkoutRow->stretch(1), 5);
            QCOMPARE(checkoutRow->stretch(2), 40);
            QVERIFY(bottom->isVisible());
        } else {
            QVERIFY(right->isVisible());
            // In the other layouts wg_bottom2 stays inside wg_right, so indexOf on the checkout
            // row returns -1.
            QCOMPARE(bottom->parentWidget(), right);
            QCOMPARE(checkoutRow->indexOf(bottom), -1);
            // The geometry check confirms that the layout index order also holds on screen, left
            // edge against right edge.
            if (!goodsLeft)
                QVERIFY(left->geometry().right() < right->geometry().left());
            else
                QVERIFY(right->geometry().right() < left->geometry().left());
        }

        // The state every layout starts in.
        QCOMPARE(screen.get<QStackedWidget>("stackedWidget")->currentWidget(), screen.get("page"));
        // The strip arrows, the clerk-clear button, the total amount and the member flag all start
        // hidden, whatever the layout.
        for (const char *name :
            { "btn_parent_left", "btn_parent_right", "btn_subclass_left", "btn_subclass_right",
                "btn_clerk_clear", "lbl_total_amount_value", "lbl_member_amount_flag" })
            QVERIFY2(screen.get(name)->isHidden(), name);
        auto *cart = screen.get<QTreeWidget>("treeWidget");
        QCOMPARE(cart->topLevelItemCount(), 0);
        // The cart allows several rows to be selected at once. It has fixed widths of 35, 90 and
        // 70 for columns 1 to 3, and column 0 stretches to take the remaining width.
        QCOMPARE(cart->selectionMode(), QAbstractItemView::MultiSelection);
        QCOMPARE(cart->columnWidth(1), 35);
        QCOMPARE(cart->columnWidth(2), 90);
        QCOMPARE(cart->columnWidth(3), 70);
        QCOMPARE(cart->header()->sectionResizeMode(0), QHeaderView::Stretch);
        // The window starts in scan mode, meaning the mode button is unchecked, and input methods
        // are disabled on the window itself.
        QVERIFY(!screen.get<QPushButton>("btn_input")->isChecked());
        QVERIFY(!window->testAttribute(Qt::WA_InputMethodEnabled));
    }

    void opensFullScreen()
    {
        // The fixture is still needed for the terminal record and the cashier, even though the
        // window is built directly rather than through open().
        Screen screen;
        // Before the test's small offscreen screen gets a say in the window's size.
        POS_Dlg_Main2 window(QStringLiteral("EARLY"));
        // The window is visible and full screen straight out of its constructor, with no show()
        // call made by the test.
        QVERIFY(window.isVisible());
        QVERIFY(window.windowState() & Qt::WindowFullScreen);
    }

    void cashierShiftAndTerminal_data()
    {
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QString>("caption");
        // Known shift codes add the shift name in brackets after the cashier's name. NONE and any
        // unrecognised code show the bare name.
        QTest::newRow("early") << "EARLY"
                               << "张三(早班)";
        QTest::newRow("swing") << "SWING"
                               << "张三(中班)";
        QTest::newRow("night") << "NIGHT"
                               << "张三(晚班)";
        QTest::newRow("shifts not divided") << "NONE"
                                            << "张三";
        QTest::newRow("unknown code") << "LATE"
                                      << "张三";
    }

    void cashierShiftAndTerminal()
    {
        QFETCH(QString, shift);
        QFETCH(QString, caption);
        Screen screen;
        screen.open(shift);
        QCOMPARE(screen.get<QLabel>("lbl_user")->text(), caption);
        // The shop name and the terminal number come from the terminal record that the fixture
        // puts into the application.
        QCOMPARE(screen.get<QLabel>("lbl_shop_name")->text(), QStringLiteral("人民路店"));
        QCOMPARE(screen.get<QLabel>("lbl_pos_id_value")->text(), QStringLiteral("0000000042"));
        QVERIFY(!screen.get<QLabel>("lbl_datetime")->text().isEmpty());
    }

    // The clock in the top bar follows the till's clock, refreshed every second.
    void clock()
    {
        // The till clock is pinned to 09:07:30 on 5 March 2024, so the label's text can be
        // predicted.
        TestClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 30)));
        Screen screen;
        screen.open();
        auto *label = screen.get<QLabel>("lbl_datetime");
        QVERIFY2(
            label->text().startsWith(QStringLiteral("03-05 09:07 ")), qPrintable(label->text()));
        // Moving the clock by one day and one minute gives 09:08:30 on the 6th. QTRY waits up to
        // three seconds for the label to refresh, which it does every second.
        clock.advanceMSecs(24 * 3600 * 1000 + 60 * 1000);
        QTRY_VERIFY_WITH_TIMEOUT(label->text().startsWith(QStringLiteral("03-06 09:08 ")), 3000);
        // The third space-separated field is the short day name. QLocale counts Monday as 1, so 3
        // is Wednesday, the weekday of 6 March 2024.
        QCOMPARE(
            label->text().section(QLatin1Char(' '), 2), QLocale().dayName(3, QLocale::ShortFormat));
    }

    void windowIsReachableWhileItExists()
    {
        Screen screen;
        POS_Dlg_Main2 *window = screen.open();
        // Parts below the sales screen reach it through the services it registers, and only so.
        QVERIFY(salesScreenServices());
        QCOMPARE(salesScreenServices()->mainWindow(), static_cast<QWidget *>(window));
        QCOMPARE(registeredSalesScreen(), window);
        // Resetting the fixture's pointer destroys the window, after which both lookups must
        // return null. This ties the registration to the window's lifetime, not to the session.
        screen.window.reset();
        QVERIFY(!registeredSalesScreen());
        QVERIFY(!salesScreenServices());
    }

    // Tab and F12 switch between scan and search mode, emptying the line; so does the button.
    void inputModes()
    {
        Screen screen;
        POS_Dlg_Main2 *window = screen.open();
        auto *line = screen.get<QLineEdit>("ldt_input");
        auto *mode = screen.get<QPushButton>("btn_input");
        const QString scan = QStringLiteral("扫码商品...按TAB可切换搜索模式");
        const QString search = QStringLiteral("搜索商品...按TAB可切换扫码模式");
        QCOMPARE(line->placeholderText(), scan);

        // The line is filled before each switch so that the emptiness checked afterwards proves
        // the switch cleared it.
        line->setText(QStringLiteral("6901234"));
        line->setFocus();
        // The key goes to the window while the line has focus. Tab would normally move focus to
        // the next widget, but here it toggles the mode instead.
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(mode->isChecked());
        QCOMPARE(line->placeholderText(), search);
        QVERIFY(line->text().isEmpty());

        line->setText(QStringLiteral("kl"));
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(!mode->isChecked());
        QCOMPARE(line->placeholderText(), scan);
        QVERIFY(line->text().isEmpty());

        // F12 toggles the mode just as Tab does; the line happens to be empty already at this
        // point.
        QTest::keyClick(window, Qt::Key_F12);
        QVERIFY(mode->isChecked());
        QCOMPARE(line->placeholderText(), search);

        // Clicking the mode button toggles it, and the placeholder follows the button's checked
        // state each time.
        QTest::mouseClick(mode, Qt::LeftButton);
        QVERIFY(!mode->isChecked());
        QCOMPARE(line->placeholderText(), scan);
        QTest::mouseClick(mode, Qt::LeftButton);
        QCOMPARE(line->placeholderText(), search);
    }

    // While the menu of further functions is open, keys move within it and do nothing else.
    void keysGoToTheOpenMenu()
    {
        Screen screen;
        POS_Dlg_Main2 *window = screen.open();
        auto *menu = window->findChild<QMenu *>(QStringLiteral("menu_more"));
        QVERIFY(menu);
        // The menu needs actions for the Down key to land on, and the first action is the one
        // expected to become active.
        QVERIFY(menu->actions().size() >= 2);
        QAction *first = menu->actions().first();
        // The test waits until the popup is exposed so that the keys sent next reach an open menu.
        menu->popup(window->geometry().center());
        QVERIFY(QTest::qWaitForWindowExposed(menu));

        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(menu->activeAction(), first);
        // Tab while the menu is open only moves within the menu, so the mode button stays
        // unchecked.
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(!screen.get<QPushButton>("btn_input")->isChecked());

        menu->hide();
        // Once the menu is hidden, the same Tab key toggles the mode again.
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(screen.get<QPushButton>("btn_input")->isChecked());
    }

    void minimiseButton()
    {
        Screen screen;
        POS_Dlg_Main2 *window = screen.open();
        QTest::mouseClick(screen.get("btn_minimum"), Qt::LeftButton);
        // QTRY is used because the platform can apply the minimised state after the click has
        // returned.
        QTRY_VERIFY(window->isMinimized());
    }

    // A window larger than 1024 x 768 in either direction uses 150-px cells, others 120-px cells;
    // the last cell holds the page buttons, every other one a tile.
    void gridSizeFollowsTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("tile");
        // Exactly 1024 x 768 is not larger, so it gets 120-px cells with 110-px tiles. Exceeding
        // either dimension alone is enough for 150-px cells with 140-px tiles.
        QTest::newRow("1024 x 768") << QSize(1024, 768) << 120 << 110;
        QTest::newRow("1280 x 1024") << QSize(1280, 1024) << 150 << 140;
        QTest::newRow("wider only") << QSize(1100, 768) << 150 << 140;
        QTest::newRow("taller only") << QSize(1024, 800) << 150 << 140;
    }

    void gridSizeFollowsTheWindow()
    {
        QFETCH(QSize, size);
        QFETCH(int, cell);
        QFETCH(int, tile);
        Screen screen;
        QVERIFY(screen.catalogue.addCategory(1, QStringLiteral("饮料")));
        // Forty goods are seeded so that the first page is expected to be completely full of
        // tiles.
        QVERIFY(screen.catalogue.addItems(1, 40, 100, QStringLiteral("商品")));
        POS_Dlg_Main2 *window = screen.openAt(size);
        QCOMPARE(window->size(), size);

        QTableWidget *table = screen.grid();
        // The column count is the table width divided by the cell size, rounded down. For example,
        // a 700-px-wide table with 150-px cells gives 4 columns.
        QCOMPARE(window->gridColumns(), table->width() / cell);
        QCOMPARE(window->gridRows(), table->height() / cell);
        QVERIFY(window->gridColumns() >= 2 && window->gridRows() >= 2);
        QCOMPARE(table->columnCount(), window->gridColumns());
        QCOMPARE(table->rowCount(), window->gridRows());
        QCOMPARE(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
        QCOMPARE(table->verticalHeader()->sectionResizeMode(0), QHeaderView::Stretch);

        // One cell on each page holds the page buttons, so a page shows rows times columns minus
        // one goods; a 4 x 3 grid shows 11.
        const int perPage = table->rowCount() * table->columnCount() - 1;
        QCOMPARE(screen.tileNames(), numbered(QStringLiteral("商品"), 1, perPage));
        // The page-button widget sits in the bottom-right cell, and it has the same size as a
        // goods tile.
        QWidget *last = table->cellWidget(table->rowCount() - 1, table->columnCount() - 1);
        QCOMPARE(last->objectName(), QStringLiteral("wg_tableWidget_page"));
        QCOMPARE(last->size(), QSize(tile, tile));
        QCOMPARE(table->cellWidget(0, 0)->size(), QSize(tile, tile));

        // The goods area holds whole category cells.
        QCOMPARE(screen.get("wg_right")->width(), window->categoryCapacity() * 97 + 2);
        QCOMPARE(window->categoryCapacity(), screen.get("wg_right")->width() / 96);
    }

    // A 4 x 3 grid shows 11 goods a page: 23 goods make pages of 11, 11 and 1.
    void goodsPages()
    {
        Screen screen;
        QVERIFY(screen.catalogue.addCategory(1, QStringLiteral("饮料")));
        QVERIFY(screen.catalogue.addItems(1, 23, 100, QStringLiteral("商品")));
        screen.open();
        QTableWidget *table = screen.grid();
        // The grid is forced to 4 rows by 3 columns after opening, so the page size is 11 whatever
        // the window size.
        table->setRowCount(4);
        table->setColumnCount(3);
        QListWidget *sub = screen.strip("listWidget_subclass");
        // Emitting the click on the first sub-category refills the grid at the forced size,
        // starting again from page 0.
        emit sub->itemClicked(sub->item(0));
        QCOMPARE(screen.tileNames(), numbered(QStringLiteral("商品"), 1, 11));
        QCOMPARE(screen.pageIndex(), 0);
        QPushButton *next = screen.pageButton("btn_right");
        QPushButton *previous = screen.pageButton("btn_left");
        QVERIFY(next && previous);
        // The page buttons now sit at (3, 2), the last cell of the 4 x 3 grid.
        QCOMPARE(table->cellWidget(3, 2)->objectName(), QStringLiteral("wg_tableWidget_page"));

        // Going back from the first page stays on page 0 and keeps its goods.
        QTest::mouseClick(previous, Qt::LeftButton);
        QCOMPARE(screen.pageIndex(), 0);
        QCOMPARE(screen.tileNames(), numbered(QStringLiteral("商品"), 1, 11));

        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(screen.tileNames(), numbered(QStringLiteral("商品"), 12, 22));
        QCOMPARE(screen.pageIndex(), 1);
        QTest::mouseClick(next, Qt::LeftButton);
        // The third page holds only 商品23, since 23 goods minus two full pages of 11 leaves 1.
        QCOMPARE(screen.tileNames(), QStringList { QStringLiteral("商品23") });
        QCOMPARE(screen.pageIndex(), 2);
        // The cells after the last goods are empty, and say so to a touch.
        QVERIFY(table->item(0, 1)->data(Qt::UserRole + 1).isNull());
        // Going forward from the last page stays on page 2, and the next button stays visible and
        // enabled instead of being hidden.
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(screen.tileNames(), QStringList { QStringLiteral("商品23") });
        QCOMPARE(screen.pageIndex(), 2);
        QVERIFY(next->isVisible() && next->isEnabled());

        QTest::mouseClick(previous, Qt::LeftButton);
        QCOMPARE(screen.tileNames(), numbered(QStringLiteral("商品"), 12, 22));
        QTest::mouseClick(previous, Qt::LeftButton);
        QCOMPARE(screen.pageIndex(), 0);
        QCOMPARE(screen.tileNames(), numbered(QStringLiteral("商品"), 1, 11));
        // The cell item carries the row shown on its tile.
        QCOMPARE(table->item(0, 0)->data(Qt::UserRole + 1).value<GoodsRow>().text("ITEM_ID"),
            QStringLiteral("100"));

        // Without a chosen sub-category the page buttons do nothing.
        sub->clearSelection();
        // With nothing selected in the sub-category strip, a click on next stays on page 0.
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(screen.pageIndex(), 0);
    }

    // Choosing a top category fills the sub-category strip with its children, or with the
    // category itself when it has none, and shows the first one's goods.
    void categoryStrips()
    {
        Screen screen;
        SeededCatalogue &c = screen.catalogue;
        QVERIFY(c.addCategory(1, QStringLiteral("饮料"), 0, 1));
        QVERIFY(c.addCategory(2, QStringLiteral("零食"), 0, 2));
        QVERIFY(c.addCategory(3, QStringLiteral("日用")));
        // Categories 11 and 12 are seeded with 1 as their third argument, and they appear as the
        // sub-categories of 饮料, whose id is 1.
        QVERIFY(c.addCategory(11, QStringLiteral("果汁"), 1, 2));
        QVERIFY(c.addCategory(12, QStringLiteral("碳酸"), 1, 1));
        QVERIFY(c.addItems(12, 3, 100, QStringLiteral("汽水")));
        QVERIFY(c.addItems(11, 2, 200, QStringLiteral("果汁")));
        QVERIFY(c.addItems(2, 2, 300, QStringLiteral("薯片")));
        // This adds a child with id 0 under category 3, 日用, for the check at the end of this test.
        QVERIFY(c.addCategory(0, QStringLiteral("未分类"), 3));
        screen.openAt(QSize(1280, 1024));

        QCOMPARE(screen.texts("listWidget_parent"),
            QStringList(
                { QStringLiteral("饮料"), QStringLiteral("零食"), QStringLiteral("日用") }));
        QListWidget *top = screen.strip("listWidget_parent");
        // Each top-strip item stores its category JSON under UserRole + 1, with the ID held as a
        // string.
        QCOMPARE(top->item(0)->data(Qt::UserRole + 1).toJsonObject().value("ID"), QJsonValue("1"));
        QCOMPARE(top->item(0)->textAlignment(), int(Qt::AlignCenter));
        // On opening, the first top category is selected, then the first of its children, and that
        // child's goods fill the grid.
        QCOMPARE(screen.selected("listWidget_parent"), QStringLiteral("饮料"));
        // Children with an order index come first, then the stored order holds.
        QCOMPARE(screen.texts("listWidget_subclass"),
            QStringList({ QStringLiteral("果汁"), QStringLiteral("碳酸") }));
        QCOMPARE(screen.selected("listWidget_subclass"), QStringLiteral("果汁"));
        QCOMPARE(screen.tileNames(), numbered(QStringLiteral("果汁"), 1, 2));

        QListWidget *sub = screen.strip("listWidget_subclass");
        // Clicking the centre of the item's visual rect in the viewport goes through real mouse
        // handling instead of emitting the signal directly.
        QTest::mouseClick(
            sub->viewport(), Qt::LeftButton, {}, sub->visualItemRect(sub->item(1)).center());
        QCOMPARE(screen.tileNames(), numbered(QStringLiteral("汽水"), 1, 3));

        QTest::mouseClick(
            top->viewport(), Qt::LeftButton, {}, top->visualItemRect(top->item(1)).center());
        // 零食 has no children, so the strip shows 零食 itself, whose UserRole holds the id "2", and
        // the grid shows its own goods.
        QCOMPARE(screen.texts("listWidget_subclass"), QStringList { QStringLiteral("零食") });
        QCOMPARE(screen.selected("listWidget_subclass"), QStringLiteral("零食"));
        QCOMPARE(sub->item(0)->data(Qt::UserRole).toString(), QStringLiteral("2"));
        QCOMPARE(screen.tileNames(), numbered(QStringLiteral("薯片"), 1, 2));

        // A child category with id 0 shows its (empty) page and is not kept selected.
        QTest::mouseClick(
            top->viewport(), Qt::LeftButton, {}, top->visualItemRect(top->item(2)).center());
        QCOMPARE(screen.texts("listWidget_subclass"), QStringList { QStringLiteral("未分类") });
        QVERIFY(screen.selected("listWidget_subclass").isEmpty());
        QVERIFY(screen.tileNames().isEmpty());
        // These three top categories fit in the strip, so its arrows stay hidden.
        QVERIFY(screen.get("btn_subclass_left")->isHidden());
        QVERIFY(screen.get("btn_parent_left")->isHidden());
    }

    // Strips with more categories than fit get their arrows; an arrow pages the strip and makes
    // the category at its left edge the current one.
    void stripArrows()
    {
        Screen screen;
        // Twenty top categories and fifteen children of category 1 are seeded; at 1280 x 1024 both
        // exceed the capacity, so both strips overflow.
        for (int i = 1; i <= 20; ++i)
            QVERIFY(screen.catalogue.addCategory(i, QStringLiteral("类%1").arg(i), 0, i));
        for (int i = 1; i <= 15; ++i)
            QVERIFY(screen.catalogue.addCategory(100 + i, QStringLiteral("子%1").arg(i), 1, i));
        POS_Dlg_Main2 *window = screen.openAt(QSize(1280, 1024));
        QVERIFY(window->categoryCapacity() < 15);
        for (const char *name :
            { "btn_parent_left", "btn_parent_right", "btn_subclass_left", "btn_subclass_right" })
            QVERIFY2(screen.get(name)->isVisible(), name);

        QListWidget *top = screen.strip("listWidget_parent");
        QScrollBar *bar = top->horizontalScrollBar();
        QCOMPARE(bar->value(), 0);
        QTest::mouseClick(screen.get("btn_parent_right"), Qt::LeftButton);
        QVERIFY(bar->value() > 0);
        // After one page, the selected item is the one at point (10, 10) of the viewport, the
        // category now at the strip's left edge.
        QCOMPARE(top->selectedItems().value(0), top->itemAt(10, 10));
        QVERIFY(screen.selected("listWidget_parent") != QStringLiteral("类1"));
        // Its sub-categories follow: category 2 and on have none, so the strip shows itself.
        QCOMPARE(screen.texts("listWidget_subclass"),
            QStringList { screen.selected("listWidget_parent") });

        // Five more clicks reach the scroll bar's maximum, and the left-edge category is selected
        // there as well.
        for (int i = 0; i < 5; ++i)
            QTest::mouseClick(screen.get("btn_parent_right"), Qt::LeftButton);
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(top->selectedItems().value(0), top->itemAt(10, 10));

        // Six clicks back return the bar to 0. 类1 is selected again, and its 15 children fill the
        // sub-category strip.
        for (int i = 0; i < 6; ++i)
            QTest::mouseClick(screen.get("btn_parent_left"), Qt::LeftButton);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(screen.selected("listWidget_parent"), QStringLiteral("类1"));
        QCOMPARE(screen.texts("listWidget_subclass").size(), 15);

        QListWidget *sub = screen.strip("listWidget_subclass");
        // The sub-category strip's arrow pages that strip in the same way and selects its
        // left-edge item.
        QTest::mouseClick(screen.get("btn_subclass_right"), Qt::LeftButton);
        QVERIFY(sub->horizontalScrollBar()->value() > 0);
        QCOMPARE(sub->selectedItems().value(0), sub->itemAt(10, 10));
    }

    void fewCategoriesNeedNoArrows()
    {
        Screen screen;
        for (int i = 1; i <= 3; ++i)
            QVERIFY(screen.catalogue.addCategory(i, QStringLiteral("类%1").arg(i), 0, i));
        screen.openAt(QSize(1280, 1024));
        // With three categories and no children every item fits, so all four arrows stay hidden.
        for (const char *name :
            { "btn_parent_left", "btn_parent_right", "btn_subclass_left", "btn_subclass_right" })
            QVERIFY2(screen.get(name)->isHidden(), name);
    }

    void emptyTileDoesNothing()
    {
        Screen screen;
        QVERIFY(screen.catalogue.addCategory(1, QStringLiteral("饮料")));
        QVERIFY(screen.catalogue.addItems(1, 1, 100, QStringLiteral("商品")));
        screen.openAt(QSize(1024, 768));
        // With only one good seeded, the tile in cell (0, 1) is empty and carries no goods info.
        auto *emptyTile = qobject_cast<CustomTableItemWidget2 *>(screen.grid()->cellWidget(0, 1));
        QVERIFY(emptyTile && emptyTile->itemInfo().isEmpty());
        // An answer is queued for a message box. Touching the empty tile must open no box, so the
        // driver records a failure and never answers.
        auto box = DialogDriver::answerMessage(QStringLiteral("btn_yes"), 100);
        QTest::mouseClick(emptyTile->findChild<QPushButton *>("btn_tile"), Qt::LeftButton);
        QTRY_VERIFY(!box->failure.isEmpty());
        QVERIFY(!box->answered);
    }

    // The close question counts the orders not uploaded yet; the process ends only through the
    // platform layer, and answering no keeps the window and queues those orders.
    void closeQuestion_data()
    {
        // Each row gives the number of unsynced orders, the dialog button to press, whether Escape
        // is used instead of the close button, the expected title and text, and whether an exit is
        // requested.
        QTest::addColumn<int>("pending");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("escapeKey");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ends");

        // With orders pending, the question carries their count and a request to sync them by
        // hand.
        const QString two = QStringLiteral("有2笔订单未同步,请进行手工同步!\n确定退出？");
        QTest::newRow("pending, yes") << 2 << "btn_yes" << false << "提示" << two << true;
        QTest::newRow("pending, no") << 2 << "btn_no" << false << "提示" << two << false;
        // Closing the box through its own close button counts as declining.
        QTest::newRow("pending, closed") << 2 << "btn_close" << false << "提示" << two << false;
        QTest::newRow("none, yes") << 0 << "btn_yes" << false << "退出"
                                   << "是否退出" << true;
        QTest::newRow("none, no") << 0 << "btn_no" << false << "退出"
                                  << "是否退出" << false;
        // Escape asks the same question as the close button.
        QTest::newRow("escape key") << 0 << "btn_yes" << true << "退出"
                                    << "是否退出" << true;
    }

    void closeQuestion()
    {
        QFETCH(int, pending);
        QFETCH(QString, answer);
        QFETCH(bool, escapeKey);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, ends);
        Screen screen;
        // Orders 500 onward are seeded as not uploaded, the first with 5 failed attempts, which
        // the comment below says does not matter.
        for (int i = 0; i < pending; ++i)
            QVERIFY(screen.catalogue.addOrder(500 + i, false, i == 0 ? 5 : 0));
        // Order 600 is seeded with true; it is not counted in the question and must never be
        // uploaded.
        QVERIFY(screen.catalogue.addOrder(600, true));
        FakeCloud cloud;
        QVERIFY(cloud.start());
        // Routing requests through FakeCloud lets the test list the uploads the window makes.
        cloud.useAsRouter();
        POS_Dlg_Main2 *window = screen.open();
        QList<int> exits;
        // The hook records exit codes instead of ending the process; cleanup removes it.
        Platform::setExitProcessFunction([&exits](int code) { exits << code; });

        // The answer is queued before the close is triggered, because the question box is modal
        // and would otherwise wait for input.
        auto box = DialogDriver::answerMessage(answer);
        if (escapeKey)
            QTest::keyClick(window, Qt::Key_Escape);
        else
            QTest::mouseClick(screen.get("btn_close"), Qt::LeftButton);
        QVERIFY2(box->ok(), qPrintable(box->failure));
        QCOMPARE(box->title, title);
        QCOMPARE(box->text, text);
        // A yes requests exit code 0 exactly once. The window stays visible because the exit is
        // only recorded, not carried out.
        QCOMPARE(exits, ends ? QList<int> { 0 } : QList<int>());
        QVERIFY(window->isVisible());
        // Declining with orders pending uploads every one of them, whatever its failed attempts,
        // from the end of the queue; ending uploads nothing.
        QVERIFY(QTest::qWaitFor([window] { return window->orderUploads().isIdle(); }, 20000));
        QStringList uploaded;
        for (const FakeCloud::Request &request :
            cloud.requests(QStringLiteral("api.pos.retail.posSyncOrder.create")))
            uploaded << request.param(QStringLiteral("referenceId"));
        // Declining with two pending orders uploads 501 and then 500. Ending, or having no pending
        // orders, uploads nothing.
        QCOMPARE(uploaded, pending > 0 && !ends ? QStringList({ "501", "500" }) : QStringList());
    }
};

POS_TEST_APP_MAIN(TestSalesScreen)

#include "tst_salesscreen.moc"
