// Kitchen tickets printed to PDF on the virtual kitchen and bar printers and read back: which lines
// a station gets by its bound goods categories, their order by catalogue category, the ticket
// settings of each printer, the number slip, a ticket of a held line, a catalogue that cannot be
// read; and the tickets or split receipts that finishing a sale sends to every second printer.
#include "app/startup.h"
#include "config/DeviceConfig.h"
#include "printing/KitchenTicket.h"
#include "printing/PrintFrame.h"
#include "printing/ReceiptPrinter.h"
#include "sales/CheckoutHandOver.h"
#include "support/checkoutfixtures.h"
#include "support/fakedevicecatalog.h"
#include "support/seededcatalogue.h"
#include "support/slipbench.h"
#include "support/testsetup.h"

#include <QtTest>

namespace {

// KITCHEN and BAR are among the virtual printers the bench prints to; "Kitchen9" further down is
// not, and cannot be opened.
const QString KITCHEN = QStringLiteral("Kitchen1");
const QString BAR = QStringLiteral("Bar2");
// The template passed to every ticket print in this file.
const QJsonObject NAMED { { "itemNameType", "GOODS_FULL_NAME" } };

// PDF points of pixels at 96 dpi.
qreal points(int pixels)
{
    // 72 points over 96 pixels, so 215 pixels become 161.25 points.
    return pixels * 0.75;
}

// A line of the item, named after it, in the goods category of the cart.
OrderLineCreateRequest line(const QString &itemId, const QString &name, const QString &categoryId,
    double quantity = 1, double amount = 10)
{
    return OrderLineCreateRequest(
        QJsonObject { { "itemId", itemId }, { "itemName", name }, { "categoryId", categoryId },
            { "pricingMethod", "QUANTITY" }, { "quantity", quantity }, { "amount", amount } });
}

ReceiptPrinter receiptOf(
    const QVector<OrderLineCreateRequest> &lines, const QString &numberSlip = QString())
{
    // The fixed order number is printed in the ticket head and named in the log when a printer
    // cannot open.
    ReceiptPrinter receipt;
    OrderHeadCreateRequest head;
    head.setOrderNumber(QStringLiteral("2024050100007"));
    // An empty slip is never set, so the "none" row's head carries no number slip at all.
    if (!numberSlip.isEmpty())
        head.setNumberSlip(numberSlip);
    receipt.setOrderHead(head);
    receipt.setOrderLines(lines);
    return receipt;
}

// "ticket_second_print" binding each printer to its categories.
QJsonArray binding(const QList<QPair<QString, QStringList>> &printers)
{
    QJsonArray entries;
    // Each printer becomes one object under secondTicketPrinterKey(name), holding its category ids
    // as an array.
    for (const auto &printer : printers)
        entries.append(QJsonObject { { secondTicketPrinterKey(printer.first),
            QJsonArray::fromStringList(printer.second) } });
    return entries;
}

void bind(const QList<QPair<QString, QStringList>> &printers, bool heldOrderTickets = false)
{
    // Receipt80 is the main printer, so it takes the first job after a sale; the key of the
    // held-order switch is used as the code spells it.
    CheckoutFixtures::useDeviceConfig(QJsonObject { { "ticket_main_print", "Receipt80" },
        { "ticket_second_print", binding(printers) },
        { "CONFIG_SENOND_TICKET_PRINT_ENABLE_GUADAN", heldOrderTickets } });
}

// The names of the goods that follow the column heads, in print order, up to the closing rule.
QStringList printedGoods(const QString &pdf, const QStringList &candidates)
{
    QStringList goods;
    bool inLines = false;
    // Lines before the column head are skipped, and reading stops at the first rule after it;
    // matching is by prefix, so a line counts for every candidate it starts with.
    for (const QString &text : pdfLines(pdf)) {
        if (text.startsWith(QStringLiteral("商品名称"))) {
            inLines = true;
            continue;
        }
        if (!inLines)
            continue;
        if (text.startsWith(QStringLiteral("---")))
            break;
        for (const QString &name : candidates) {
            if (text.startsWith(name))
                goods.append(name);
        }
    }
    return goods;
}

} // namespace

class TestKitchenTicket : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installApplicationFont(*qApp);
        TestSetup::logToDailyFile();
    }

    void init() { m_bench.reset(new SlipBench); }
    void cleanup() { m_bench.reset(); }

    // A station gets the lines whose own category is bound to it; no bound line, no job.
    void boundCategories_data()
    {
        QTest::addColumn<QStringList>("bound");
        QTest::addColumn<QStringList>("printed"); // empty: no ticket at all

        // Here the cart holds only category 13 lines, neither of them bound, so no ticket prints
        // and the call returns false.
        QTest::newRow("bound 11 and 12, lines of 13 only")
            << QStringList { "11", "12" } << QStringList();
        // An empty binding sends every line to the station.
        QTest::newRow("nothing bound: every line")
            << QStringList() << QStringList { "可乐", "果汁", "薯片" };
        QTest::newRow("the bound category's lines only")
            << QStringList { "12" } << QStringList { "果汁" };
        // 11 and 12 are sub classes of 1: binding the big class does not bind them.
        QTest::newRow("a sub class only by its own id")
            << QStringList { "1", "11" } << QStringList { "可乐" };
        // Ids are compared as text, so "012" does not match 12.
        QTest::newRow("exact text") << QStringList { "012" } << QStringList();
    }
    void boundCategories()
    {
        QFETCH(QStringList, bound);
        QFETCH(QStringList, printed);
        bind({ { KITCHEN, bound } });
        // Only the first row uses the cart of category 13 lines; every other row shares the
        // three-line cart.
        const bool only13 = bound == QStringList { "11", "12" };
        ReceiptPrinter receipt = only13
            ? receiptOf({ line("301", "薯片", "13"), line("302", "饼干", "13") })
            : receiptOf({ line("101", "可乐", "11"), line("201", "果汁", "12"),
                line("301", "薯片", "13") });

        const bool done = receipt.printKitchenTickets(KITCHEN, NAMED);
        // The call returns true only when a ticket was printed.
        QCOMPARE(done, !printed.isEmpty());
        QCOMPARE(m_bench->target.jobCount(), printed.isEmpty() ? 0 : 1);
        if (printed.isEmpty())
            return;
        QCOMPARE(m_bench->target.jobPrinters(), QStringList { KITCHEN });
        QCOMPARE(
            printedGoods(m_bench->target.lastJob(), { "可乐", "果汁", "薯片", "饼干" }), printed);
    }

    // The head, the columns and a line on paper without margins: the ticket number on the very
    // first pixel row, the quantity and amount right-aligned in their columns.
    void layout()
    {
        bind({ { KITCHEN, {} } });
        // Quantity 2 and amount 7 print as "2" and "7.00".
        ReceiptPrinter receipt = receiptOf({ line("101", "可乐", "11", 2, 7) });
        QVERIFY(receipt.printKitchenTickets(KITCHEN, NAMED));
        const QStringList lines = pdfLines(m_bench->target.lastJob());
        QVERIFY2(lines.size() >= 6, qPrintable(lines.join('\n')));
        QCOMPARE(lines.at(0), QStringLiteral("小票单号: 2024050100007"));
        QCOMPARE(lines.at(1), QStringLiteral("日期时间：2024-05-01 12:34:56"));
        QVERIFY(lines.at(2).startsWith("-----"));
        QCOMPARE(lines.at(3).simplified(), QStringLiteral("商品名称 数量 金额"));
        QCOMPARE(lines.at(4).simplified(), QStringLiteral("可乐 2 7.00"));
        QVERIFY(lines.at(5).startsWith("-----"));

        // 58 mm at 96 dpi is W = 219: columns of 120, 43 and 54 pixels from x 0, 119 and 161.
        const QVector<PdfWord> words = pdfWords(m_bench->target.lastJob());
        const QRectF number = wordBox(words, "小票单号:");
        QVERIFY(!number.isNull());
        // A top under 3 points and a left under 1.5 points show that the page has no margins.
        QVERIFY2(
            number.top() < 3 && number.left() < 1.5, qPrintable(QString::number(number.top())));
        // Each word's right edge must lie within 3 points left of its column's end: the quantity
        // column ends at 119 + 43 = 162 pixels (121.5 points), the amount column at 161 + 54 = 215
        // (161.25).
        for (const auto &cell : { qMakePair(QStringLiteral("数量"), 119 + 43),
                 qMakePair(QStringLiteral("金额"), 161 + 54), qMakePair(QStringLiteral("2"), 162),
                 qMakePair(QStringLiteral("7.00"), 215) }) {
            const QRectF box = wordBox(words, cell.first);
            QVERIFY2(!box.isNull(), qPrintable(cell.first));
            QVERIFY2(
                box.right() <= points(cell.second) + 0.5 && box.right() > points(cell.second) - 3,
                qPrintable(QStringLiteral("%1 right %2").arg(cell.first).arg(box.right())));
        }
    }

    // Lines go largest catalogue category first; an item without one goes last. The record keeps
    // the order and the categories for a later print.
    void orderByCatalogueCategory()
    {
        SeededCatalogue catalogue;
        QVERIFY2(catalogue.ok(), qPrintable(catalogue.error()));
        // The second argument is the item's catalogue category: 拿铁 and 美式 get 7, 果汁 gets 12.
        QVERIFY(catalogue.addItem({ { "ID", "101" }, { "NAME", "拿铁" } }, 7));
        QVERIFY(catalogue.addItem({ { "ID", "102" }, { "NAME", "果汁" } }, 12));
        QVERIFY(catalogue.addItem({ { "ID", "103" }, { "NAME", "美式" } }, 7));
        bind({ { KITCHEN, {} } });
        // Every line's own categoryId is "1", so the order comes from the catalogue: 果汁 (12)
        // before the 7s, and 未知, absent from the catalogue, last.
        ReceiptPrinter receipt = receiptOf({ line("999", "未知", "1"), line("101", "拿铁", "1"),
            line("102", "果汁", "1"), line("103", "美式", "1") });

        QVERIFY(receipt.printKitchenTickets(KITCHEN, NAMED));
        const QStringList expected { "果汁", "拿铁", "美式", "未知" };
        // 拿铁 and 美式 share category 7 and keep their cart order.
        QCOMPARE(printedGoods(m_bench->target.lastJob(), expected), expected);

        QStringList kept;
        QStringList categories;
        // The ticket reorders receipt.orderLines in place and writes each line's catalogue
        // category into category_id; the unknown item's reads as empty.
        for (const OrderLineCreateRequest &orderLine : qAsConst(receipt.orderLines)) {
            kept.append(orderLine.getItemName());
            categories.append(orderLine.params.value("category_id").toString());
        }
        QCOMPARE(kept, expected);
        QCOMPARE(categories, (QStringList { "12", "7", "7", "" }));
    }

    void lineCategoryOrder_data()
    {
        QTest::addColumn<QJsonValue>("first");
        QTest::addColumn<QJsonValue>("second");
        QTest::addColumn<bool>("greater");
        // Categories compare as numbers parsed from the text: as text, "7" would sort after "12".
        QTest::newRow("12 before 7") << QJsonValue("12") << QJsonValue("7") << true;
        QTest::newRow("7 not before 12") << QJsonValue("7") << QJsonValue("12") << false;
        QTest::newRow("equal") << QJsonValue("7") << QJsonValue("7") << false;
        // A line without category_id sorts after any line that has one.
        QTest::newRow("none after any")
            << QJsonValue("1") << QJsonValue(QJsonValue::Undefined) << true;
        // Only text is read, so a JSON number counts as no category and the result is false.
        QTest::newRow("a number is no text") << QJsonValue(12) << QJsonValue("7") << false;
        // Ids past 32 bits, up to the unsigned 64-bit maximum, still compare numerically.
        QTest::newRow("beyond 32 bits")
            << QJsonValue("18446744073709551615") << QJsonValue("4294967296") << true;
    }
    void lineCategoryOrder()
    {
        QFETCH(QJsonValue, first);
        QFETCH(QJsonValue, second);
        QFETCH(bool, greater);
        OrderLineCreateRequest a;
        OrderLineCreateRequest b;
        // An undefined column means the key is not inserted at all.
        if (!first.isUndefined())
            a.params.insert("category_id", first);
        if (!second.isUndefined())
            b.params.insert("category_id", second);
        QCOMPARE(lineCategoryGreater(a, b), greater);
    }

    // A catalogue that cannot be read is logged; the ticket still prints, in cart order.
    void unreadableCatalogueStillPrints()
    {
        // No catalogue tables at all in this application directory.
        bind({ { KITCHEN, {} } });
        // Without a catalogue, the cart order 拿铁, 果汁 is kept as it is.
        ReceiptPrinter receipt = receiptOf({ line("101", "拿铁", "1"), line("102", "果汁", "1") });
        QVERIFY(receipt.printKitchenTickets(KITCHEN, NAMED));
        QCOMPARE(printedGoods(m_bench->target.lastJob(), { "拿铁", "果汁" }),
            (QStringList { "拿铁", "果汁" }));
        QVERIFY(m_bench->env.logBytes().contains("厨打小票无法读取商品分类"));
    }

    void ticketSettings_data()
    {
        QTest::addColumn<QJsonArray>("secondPrints");
        QTest::addColumn<bool>("heldOrderTickets");
        QTest::addColumn<double>("pointSize");
        QTest::addColumn<int>("width");

        // The BAR entry never matches KITCHEN, so it is ignored.
        const QJsonObject other { { "name", BAR }, { "fontSzie", 20 }, { "width", 80 } };
        // With no entry for the printer, the size is 8.5 when the held-order switch is off and 15
        // when it is on; the width stays 0.
        QTest::newRow("no entry, tickets after checkout")
            << QJsonArray { other } << false << 8.5 << 0;
        QTest::newRow("no entry, tickets at hold time") << QJsonArray() << true << 15.0 << 0;
        // The printer's own entry overrides the switch's default size and supplies its width.
        QTest::newRow("own size") << QJsonArray {
            QJsonObject { { "name", KITCHEN }, { "fontSzie", 10 }, { "width", 58 } }
        } << true << 10.0 << 58;
        // When a name occurs twice, the last entry supplies both the size and the width (12 and
        // 76, not 10).
        QTest::newRow("last duplicate wins")
            << QJsonArray { QJsonObject { { "name", KITCHEN }, { "fontSzie", 10 } }, other,
                   QJsonObject { { "name", KITCHEN }, { "fontSzie", 12 }, { "width", 76 } } }
            << false << 12.0 << 76;
    }
    void ticketSettings()
    {
        QFETCH(QJsonArray, secondPrints);
        QFETCH(bool, heldOrderTickets);
        QFETCH(double, pointSize);
        QFETCH(int, width);
        // Entries are matched by name; the size key is read under the spelling "fontSzie".
        const PrintConfig config = kitchenTicketConfig(
            JsonField::recordList<PrintConfig>(secondPrints), KITCHEN, heldOrderTickets);
        QCOMPARE(config.getFontSzie(), pointSize);
        QCOMPARE(config.getWidth(), width);
    }

    // The settings reach the paper: the size from the printer's own entry, else the default of
    // the held-order switch.
    void ticketFontOnPaper()
    {
        // Each call rebinds, replaces the POS config and prints a new job, then measures the
        // column head; a failed print returns 0, which fails the check below.
        const auto headHeight = [this](bool held, const QJsonArray &secondPrints) {
            bind({ { KITCHEN, {} } }, held);
            CheckoutFixtures::usePosConfig(QJsonObject { { "secondPrintsList", secondPrints } });
            ReceiptPrinter receipt = receiptOf({ line("101", "拿铁", "1") });
            if (!receipt.printKitchenTickets(KITCHEN, NAMED))
                return 0.0;
            return wordBox(pdfWords(m_bench->target.lastJob()), "商品名称").height();
        };
        const qreal small = headHeight(false, {});
        const qreal large = headHeight(true, {});
        const qreal own
            = headHeight(true, { QJsonObject { { "name", KITCHEN }, { "fontSzie", 8.5 } } });
        // 15 over 8.5 is about 1.76, above the 1.5 required.
        QVERIFY2(small > 0 && large > small * 1.5,
            qPrintable(QStringLiteral("%1 %2").arg(small).arg(large)));
        // An own size of 8.5 under the held-order switch matches the small default, showing the
        // entry beats the switch.
        QVERIFY2(qAbs(own - small) < 0.5, qPrintable(QStringLiteral("%1 %2").arg(own).arg(small)));
    }

    void numberSlip_data()
    {
        QTest::addColumn<QString>("numberSlip");
        QTest::addColumn<QString>("printed"); // empty: no number line
        // "-1" prints the take-away word instead of a number; any other slip prints after the
        // "号码牌:" caption.
        QTest::newRow("take away") << "-1"
                                   << "外带";
        QTest::newRow("number") << "23"
                                << "号码牌:23";
        QTest::newRow("none") << ""
                              << "";
    }
    void numberSlip()
    {
        QFETCH(QString, numberSlip);
        QFETCH(QString, printed);
        bind({ { KITCHEN, {} } });
        ReceiptPrinter receipt = receiptOf({ line("101", "拿铁", "1") }, numberSlip);
        QVERIFY(receipt.printKitchenTickets(KITCHEN, NAMED));
        const QStringList lines = pdfLines(m_bench->target.lastJob());
        // Every case has exactly two rules; a number line, when present, follows the closing rule
        // as the last line.
        const int rules = int(std::count_if(lines.begin(), lines.end(),
            [](const QString &text) { return text.startsWith("-----"); }));
        QCOMPARE(rules, 2);
        if (printed.isEmpty()) {
            QVERIFY(lines.last().startsWith("-----"));
            QVERIFY(!pdfText(m_bench->target.lastJob()).contains("号码牌"));
            QVERIFY(!pdfText(m_bench->target.lastJob()).contains("外带"));
            return;
        }
        QCOMPARE(lines.last(), printed);
        // Drawn at 15 points.
        const QRectF number = wordBox(pdfWords(m_bench->target.lastJob()), printed);
        const QRectF head = wordBox(pdfWords(m_bench->target.lastJob()), "商品名称");
        // The number at 15 points stands more than 1.5 times taller than the 8.5-point head.
        QVERIFY2(number.height() > head.height() * 1.5,
            qPrintable(QStringLiteral("%1 %2").arg(number.height()).arg(head.height())));
    }

    // Held orders print one ticket per line with a fresh order head: the number's caption alone.
    void heldOrderTicketWithEmptyHead()
    {
        // The line's category "1" is bound, and the receipt has no order head set.
        bind({ { KITCHEN, { "1" } } }, true);
        ReceiptPrinter receipt;
        receipt.setOrderLines({ line("101", "拿铁", "1") });
        QVERIFY(receipt.printKitchenTickets(KITCHEN, NAMED));
        const QStringList lines = pdfLines(m_bench->target.lastJob());
        QCOMPARE(lines.first(), QStringLiteral("小票单号:"));
        QCOMPARE(printedGoods(m_bench->target.lastJob(), { "拿铁" }), QStringList { "拿铁" });
    }

    // A station printer that cannot be opened is logged with the order number of the lost ticket.
    void printerThatCannotOpenNamesTheOrder()
    {
        // The print returns false, no job is made, and the log names both the printer and the
        // order number.
        bind({ { "Kitchen9", {} } });
        ReceiptPrinter receipt = receiptOf({ line("101", "拿铁", "1") });
        QVERIFY(!receipt.printKitchenTickets("Kitchen9", NAMED));
        QCOMPARE(m_bench->target.jobCount(), 0);
        QVERIFY(m_bench->env.logBytes().contains(
            QStringLiteral("打印机 Kitchen9 无法打开,厨打小票(订单 2024050100007)未打印")
                .toUtf8()));
    }

    // After a sale every second printer gets its kitchen ticket or, with separate lines, the
    // split receipt of the whole order.
    void afterSaleOnBothStations_data()
    {
        QTest::addColumn<bool>("separateLines");
        QTest::addColumn<QStringList>("printers");
        QTest::addColumn<QStringList>("kitchenGoods");
        QTest::addColumn<QStringList>("barGoods");
        // Without separate lines, Receipt80 prints the receipt and each station gets a ticket of
        // its own bound goods.
        QTest::newRow("kitchen tickets") << false << QStringList { "Receipt80", KITCHEN, BAR }
                                         << QStringList { "拿铁" } << QStringList { "果汁" };
        // With separate lines, Receipt80 prints twice and each station receives the whole order as
        // a split receipt.
        QTest::newRow("split receipts")
            << true << QStringList { "Receipt80", "Receipt80", KITCHEN, BAR }
            << QStringList { "拿铁", "果汁" } << QStringList { "拿铁", "果汁" };
    }
    void afterSaleOnBothStations()
    {
        QFETCH(bool, separateLines);
        QFETCH(QStringList, printers);
        QFETCH(QStringList, kitchenGoods);
        QFETCH(QStringList, barGoods);
        // The device catalogue is faked with the virtual printers for the after-sale path.
        FakeDeviceCatalog catalog(PdfPrintTarget::virtualPrinters());
        SeededCatalogue goods;
        QVERIFY(goods.addItem({ { "ID", "101" }, { "NAME", "拿铁" } }, 7));
        QVERIFY(goods.addItem({ { "ID", "102" }, { "NAME", "果汁" } }, 12));
        // Kitchen is bound to 7 and bar to 12, matching the catalogue categories of 拿铁 and 果汁 and
        // their lines' categoryIds.
        bind({ { KITCHEN, { "7" } }, { BAR, { "12" } } });
        CheckoutFixtures::usePosConfig(QJsonObject { { "isEnableSeparateLine", separateLines } });
        QJsonObject terminal = CheckoutFixtures::terminal();
        terminal.insert("template", NAMED);
        CheckoutFixtures::useTerminal(terminal);

        CheckoutOutcome outcome;
        outcome.result = 1;
        outcome.head = CheckoutFixtures::head(22);
        outcome.head.setOrderNumber(QStringLiteral("2024050100008"));
        outcome.lines = { line("101", "拿铁", "7", 1, 12), line("102", "果汁", "12", 1, 10) };
        if (separateLines) {
            // Only in the split case do the lines carry a separateOrderLineId.
            for (OrderLineCreateRequest &orderLine : outcome.lines)
                orderLine.params.insert("separateOrderLineId", "901");
        }
        CheckoutHandOver::printAfterSale(outcome, outcome.lines, QStringLiteral("一号店"));

        QCOMPARE(m_bench->target.jobPrinters(), printers);
        const QStringList files = m_bench->target.jobFiles();
        const QStringList names { "拿铁", "果汁" };
        // Jobs keep the order of printers, so the second-to-last file is the kitchen's and the
        // last is the bar's.
        QCOMPARE(printedGoods(files.at(files.size() - 2), names), kitchenGoods);
        QCOMPARE(printedGoods(files.last(), names), barGoods);
        // Split receipts carry the "分单" marker, while kitchen tickets carry the date-time line.
        const QString marker = separateLines ? "分单" : "日期时间";
        QVERIFY(pdfText(files.last()).contains(marker));
    }

private:
    std::unique_ptr<SlipBench> m_bench;
};

POS_TEST_APP_MAIN(TestKitchenTicket)

#include "tst_kitchenticket.moc"
