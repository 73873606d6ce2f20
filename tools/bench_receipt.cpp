// Cost of printing one order receipt of 50 goods lines with a cash payment, drawn on a PDF file
// the way a receipt printer's job is drawn (80 mm paper at 96 dpi).
//
//   bench_receipt [rounds] [file.pdf]
//
// Prints the best and the mean time of one receipt over the rounds (default 20); with a file name,
// the receipt is left in that file to be looked at.
#include "app/startup.h"
#include "printing/PrintTarget.h"
#include "printing/ReceiptPrinter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// A print target whose printers write a PDF file instead of driving a device, so the receipt code
// draws exactly as it does for a real printer.
class PdfTarget : public PrintTarget
{
public:
    explicit PdfTarget(const QString &file)
        : m_file(file)
    { }
    // Every call makes a new printer on the same file, so each round overwrites the previous
    // round's PDF. The printer name only labels the page size.
    std::unique_ptr<QPrinter> newPrinter(const QString &printerName) const override
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setResolution(96);
        // The page is 80 mm wide and 600 mm long, with zero margins.
        printer->setPageSize(QPageSize(QSizeF(80, 600), QPageSize::Millimeter, printerName));
        printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        printer->setOutputFileName(m_file);
        return printer;
    }

private:
    QString m_file;
};

ReceiptPrinter fiftyLineReceipt()
{
    ReceiptPrinter receipt;
    QVector<OrderLineCreateRequest> lines;
    double total = 0;
    for (int i = 1; i <= 50; ++i) {
        OrderLineCreateRequest line;
        line.setItemName(QStringLiteral("商品%1 经典拿铁咖啡").arg(i));
        // The item number is padded to four digits, e.g. i = 7 gives A0007.
        line.setItemNumber(QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0')));
        line.setQuantity(1 + i % 3);
        line.setUnitPrice(12.5);
        line.setAmount(12.5 * (1 + i % 3));
        line.setRequirementStandard(QStringLiteral(R"(["少冰","半糖"])"));
        total += line.getAmount();
        lines.append(line);
    }
    OrderHeadCreateRequest head;
    head.setOrderNumber(QStringLiteral("2024050100037"));
    // Total, revenue and the single cash payment all carry the same sum, so the payment exactly
    // covers the order.
    head.setTotalAmount(Money::fromYuan(total));
    head.setRevenueAmount(Money::fromYuan(total));
    PaymentLineCreateRequest cash;
    cash.setType(QStringLiteral("CASH"));
    cash.setAmount(Money::fromYuan(total));
    receipt.setOrderHead(head);
    receipt.setOrderLines(lines);
    receipt.setPaymentLines({ cash });
    receipt.setShopName(QStringLiteral("一号店"));
    receipt.setCashierName(QStringLiteral("王五"));
    return receipt;
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is forced only when the caller has not chosen one, so the benchmark
    // runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installApplicationFont(app);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    // With no file name given, the PDF lives in a temporary directory that is removed when the
    // program ends.
    QTemporaryDir dir;
    const QString file
        = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("receipt.pdf"));
    PdfTarget target(file);
    PrintTarget::setCurrent(&target);
    const QJsonObject bill { { "billTitle", "演示便利店" }, { "billHeader", "欢迎光临" },
        { "isShopName", true }, { "isCashierName", true }, { "isBillNumber", true },
        { "itemNameType", "GOODS_FULL_NAME" }, { "billFooter", "谢谢惠顾" },
        { "billFooterLines", 3 } };

    qint64 best = -1;
    qint64 total = 0;
    for (int i = 0; i < rounds; ++i) {
        // The receipt is built before the timer starts, so only printing is measured.
        ReceiptPrinter receipt = fiftyLineReceipt();
        QElapsedTimer timer;
        timer.start();
        if (!receipt.printOrderReceipt(QStringLiteral("Receipt80"), bill)) {
            std::fprintf(stderr, "printing failed\n");
            return 1;
        }
        const qint64 ns = timer.nsecsElapsed();
        total += ns;
        // A best of -1 means no round has finished yet, so the first round always sets it.
        if (best < 0 || ns < best)
            best = ns;
    }
    PrintTarget::setCurrent(nullptr);
    std::printf("50-line receipt to PDF: best %.1f ms, mean %.1f ms over %d receipts\n", best / 1e6,
        total / 1e6 / rounds, rounds);
    return 0;
}
