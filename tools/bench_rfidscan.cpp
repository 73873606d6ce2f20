// Times the RFID tag scan of the sales screen (RfidScan over the reader library's fake) with 50
// tagged goods in the field, a reader cycle every 10 ms for 5 s, on a catalogue of 100,000 goods
// in the encrypted "pos.db" (the goods benchmarks' catalogue, see benchcatalogue.h, plus the 50
// tagged goods):
//   - the handling of one reading on the GUI thread: of a tag not counted yet (look-up, pricing,
//     merge into the cart) and of a tag already counted (recognised before any look-up);
//   - the longest the GUI thread went without serving a 1 ms timer (its longest stall).
// Median, p95, p99 and worst in milliseconds.
//
//     bench_rfidscan [goods]
#include "core/deploy.h"
#include "core/logging.h"
#include "devices/RFID_EPC.h"
#include "orders/SaleState.h"
#include "platform/platform.h"
#include "sales/ItemScanner.h"
#include "sales/RfidScan.h"
#include "session/POS_App.h"
#include "support/benchcatalogue.h"
#include "support/seededcatalogue.h"
#include "testpaths.h"

#include "benchfigures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

const int TAGS = 50;
const int FIRST_NUMBER = 10001;
const int RUN_MS = 5000;

QByteArray epc(int number)
{
    return QByteArray::fromHex(
        (QString::number(number) + QStringLiteral("0000000000000000000")).toLatin1());
}

void printFigures(QTextStream &out, const char *what, const QVector<double> &ms)
{
    const BenchFigures f = benchFigures(ms);
    out << what << " (" << ms.size() << "): median " << f.median << ", p95 " << f.p95 << ", p99 "
        << f.p99 << ", worst " << f.worst << " ms\n";
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    POS_App app(argc, argv);
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    const int goods = argc > 1 ? qMax(1000, QString::fromLocal8Bit(argv[1]).toInt()) : 100000;

    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("log"));
    qInstallMessageHandler(logMessageHandler);
    Platform::setExeDirectoryOverride(dir.path());
    QString error;
    if (!fillBenchCatalogue(goods, &error)) {
        out << "cannot fill the database: " << error << '\n';
        return 1;
    }
    SeededCatalogue tagged;
    tagged.addCategory(99999, QStringLiteral("RFID"));
    for (int k = 0; k < TAGS; ++k)
        tagged.addItem(
            QJsonObject { { "ID", QString::number(900001 + k) },
                { "NAME", QStringLiteral("标签商品%1").arg(k) },
                { "NUMBER", QString::number(FIRST_NUMBER + k) }, { "UNIT_PRICE", 10.0 + k } },
            99999);
    if (!tagged.ok()) {
        out << "cannot add the tagged goods: " << tagged.error() << '\n';
        return 1;
    }
    out << "goods: " << goods << " + " << TAGS << " tagged\n";

    // The reader: the fake library with the 50 tags standing in its field.
    Deploy::setValue(QStringLiteral("devices/libraryFolder"), QStringLiteral(POS_FAKES_DIR));
    QLibrary fake(QStringLiteral(POS_FAKES_DIR "/libUHFReader.so"));
    using SetField = void (*)(const unsigned char *, int, int);
    auto setField = reinterpret_cast<SetField>(fake.resolve("fake_uhf_set_field"));
    auto cycles = reinterpret_cast<int (*)()>(fake.resolve("fake_uhf_inventory_calls"));
    if (!setField || !cycles) {
        out << "no fake reader library in " << POS_FAKES_DIR << " (build the tests)\n";
        return 1;
    }
    QByteArray field;
    for (int k = 0; k < TAGS; ++k)
        field += char(12) + epc(FIRST_NUMBER + k);
    setField(reinterpret_cast<const unsigned char *>(field.constData()), field.size(), TAGS);

    SaleState sale;
    ItemScanner scanner(sale.cart());
    QVector<double> firstReadings;
    QVector<double> repeatReadings;
    RfidScan *scanPointer = nullptr;
    RfidScan::Screen screen;
    screen.showMessage = [&out](const QString &text) { out << "message: " << text << '\n'; };
    screen.addLine = [&sale](const OrderLineCreateRequest &line) {
        sale.cart().refreshOrderTree(line, false);
    };
    screen.refreshTotals = [] {};
    screen.paintCaption = [] {};
    QObject receiver;
    screen.connectReader = [&](RFID_EPC *reader) {
        QObject::connect(
            reader, &RFID_EPC::sign_rfidItem, &receiver,
            [&](const RFIDItem &item) {
                const int before = RfidScan::countedTags(sale.cart());
                QElapsedTimer timer;
                timer.start();
                scanPointer->slot_rfidItem(item);
                const double ms = timer.nsecsElapsed() / 1e6;
                (RfidScan::countedTags(sale.cart()) == before ? repeatReadings : firstReadings)
                    << ms;
            },
            Qt::BlockingQueuedConnection);
    };
    RfidScan scan(sale, scanner, screen);
    scanPointer = &scan;

    // The GUI thread's stalls: the gaps between the ticks of a 1 ms timer.
    QElapsedTimer clock;
    qint64 lastTick = 0;
    double longestStall = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestStall = qMax(longestStall, (now - lastTick) / 1e6);
        lastTick = now;
    });

    scan.toggle();
    if (!scan.isScanning()) {
        out << "the scan did not start\n";
        return 1;
    }
    clock.start();
    ticker.start(1);
    // The stop ends once the reader's thread has; then the run is over.
    QTimer stopped;
    QObject::connect(&stopped, &QTimer::timeout, &app, [&] {
        if (!scan.isScanning())
            app.quit();
    });
    QTimer::singleShot(RUN_MS, &app, [&] {
        ticker.stop();
        scan.toggle();
        stopped.start(5);
    });
    app.exec();

    out << "cycles: " << cycles() << " in " << RUN_MS << " ms; tags counted "
        << RfidScan::countedTags(sale.cart()) << ", cart lines " << sale.cart().count() << '\n';
    printFigures(out, "first reading of a tag", firstReadings);
    printFigures(out, "repeated reading", repeatReadings);
    out << "longest GUI stall: " << longestStall << " ms\n";
    return 0;
}
