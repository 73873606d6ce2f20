/*
 * Drives POS_Dlg_Bank_Universal against two fake terminal libraries, FakeTl and FakeNewland, with
 * a BankCashier standing in for the person at the dialog. Each test sets m_make, writes it to the
 * device settings with configureTerminal, scripts the fake's answers, then calls pay, refund,
 * settle or readPortInfo and exec. It then checks the exit code, the Runs the cashier recorded,
 * the calls the fake journalled and the POS_BANK rows. init holds both fakes, so a terminal call
 * keeps working until the cashier releases it, and clears the shared port-checked flag, so each
 * test begins with a first payment that checks the port. The private helpers dispatch on m_make,
 * so it must be set before they are used.
 */
#include "bankterminal.h"
#include "config/DeviceConfig.h"
#include "core/logging.h"
#include "devices/POS_Dlg_Bank_Universal.h"
#include "storage/PosBankTable.h"
#include "storage/dbprobe.h"
#include "support/dialogdriver.h"
#include "support/fakelibraries.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTextCodec>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

const QString TL = QStringLiteral("通联支付");
const QString NEWLAND = QStringLiteral("新大陆");
// Nineteen digits; MASKED_CARD below is what the journal is expected to hold for it: fifteen stars
// and only the last four digits, 3445.
const QByteArray CARD = "6222020200112233445";
const QString MASKED_CARD = QStringLiteral("***************3445");

// Replies put their explanation in GBK bytes, so a test can check that the dialog shows the
// decoded text unchanged.
QByteArray gbk(const QString &text)
{
    return QTextCodec::codecForName("GBK")->fromUnicode(text);
}

// The answer bytes the Newland fake returns: "00", the trace, 44 filler bytes, the card and 14
// more filler bytes. With trace "000777" and CARD that is 2 + 6 + 44 + 19 + 14 = 85 bytes.
QByteArray newlandAnswer(const QByteArray &trace, const QByteArray &card = CARD)
{
    return "00" + trace + QByteArray(44, '1') + card + QByteArray(14, '2');
}

} // namespace

class TestBankDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_appDir;
    FakeTl m_tl;
    FakeNewland m_newland;
    // Chooses which fake every helper below talks to; tests that use the helpers set it first, and
    // while it is empty or anything other than TL they go to the Newland fake.
    QString m_make;
    // Kept so cleanupTestCase can put back whatever handler was installed before this test run.
    QtMessageHandler m_previousHandler = nullptr;

    // BankCashier polls this: while it is above zero, the held terminal is still working and the
    // cashier records the waiting screen and releases it.
    int waiting() { return m_make == TL ? m_tl.waiting() : m_newland.waiting(); }
    void release()
    {
        if (m_make == TL)
            m_tl.release();
        else
            m_newland.release();
    }

    // The terminal approves (or declines) sales, refunds and settlements with this trace number;
    // its port check succeeds.
    void terminalAnswers(bool approved, const QByteArray &trace = "000777")
    {
        // For TL, approved picks result code "00" and a decline "05", with the trace in field 17
        // and the card in field 5; the port check, keyed "127", always gets "00".
        if (m_make == TL) {
            m_tl.setReply("", tlReply(approved ? "00" : "05", QByteArray(), trace, CARD));
            m_tl.setReply("127", tlReply("00"));
        } else {
            // For Newland the answer bytes carry trace and card, and the function results decide
            // approval: 0 when approved, 1 otherwise, for sale, void and settle alike.
            m_newland.setAnswer(newlandAnswer(trace));
            for (const char *function : { "NewLand_Sale", "NewLand_Void", "NewLand_Settle" })
                m_newland.setResult(function, approved ? 0 : 1);
        }
    }

    // Must be called after terminalAnswers, which for TL sets the "127" reply to success again and
    // would undo this.
    void portCheckFails()
    {
        if (m_make == TL)
            m_tl.setReply("127", tlReply("99"));
        else
            m_newland.setResult("NewLand_GetPosInfo", 1);
    }

    // Calls the current fake recorded, oldest first; tests compare it whole or filter it.
    QStringList terminalJournal() { return m_make == TL ? m_tl.journal() : m_newland.journal(); }

    // Sales never return from the library while on; off lets those hanging now answer.
    void hangSales(bool on)
    {
        // For TL only the sale code "2" is made to hang; refunds and the port check still answer.
        if (m_make == TL)
            m_tl.fail("2", on ? "hang" : "");
        else
            m_newland.hang("NewLand_Sale", on);
    }
    int hanging() { return m_make == TL ? m_tl.hanging() : m_newland.hanging(); }
    // Counts sale calls in either journal: Newland journals NewLand_Sale, and a TL sale has "^^2^"
    // in its Trans_Str, which the port check ("^^127^") and a refund ("^^3^") never match.
    int salesSent()
    {
        return terminalJournal()
            .filter(QRegularExpression(QStringLiteral("NewLand_Sale|\\^\\^2\\^")))
            .size();
    }

    // The cashier starts counting dialog shows from its construction, so it is made after the
    // settings and answers but before the dialog is shown; its lambdas capture this, so it must
    // not outlive the test object.
    std::unique_ptr<BankCashier> cashier()
    {
        return std::make_unique<BankCashier>([this] { return waiting(); }, [this] { release(); });
    }

    // Reads pos.db in the temporary application directory that init creates and cleanup removes.
    QStringList bankRows() { return bankJournalRows(m_appDir->appPath(QStringLiteral("pos.db"))); }

    void addMakes()
    {
        // Gives every test using addMakes one row per make, with the make text also serving as the
        // configured bank_pay_type.
        QTest::addColumn<QString>("make");
        QTest::newRow("TL") << TL;
        QTest::newRow("Newland") << NEWLAND;
    }

private slots:
    // Tests read the application log through m_appDir->logBytes(), so Qt messages go through
    // logMessageHandler for the whole run.
    void initTestCase() { m_previousHandler = qInstallMessageHandler(logMessageHandler); }
    void cleanupTestCase() { qInstallMessageHandler(m_previousHandler); }

    void init()
    {
        // A fresh application directory per test, so pos.config, pos.db and the log never carry
        // over from an earlier test.
        m_appDir = std::make_unique<TempAppDir>();
        useFakeLibraries();
        m_tl.reset();
        m_newland.reset();
        // The terminal works until the cashier's answer lets it go on.
        m_tl.hold(true);
        m_newland.hold(true);
        // The port-checked flag is static and outlives each dialog; without this reset only the
        // first test would see the port check run.
        POS_Dlg_Bank_Universal::resetPortChecked();
        m_make.clear();
    }

    void cleanup()
    {
        // Reset before the fakes and before the directory is dropped, so no driver is left aimed
        // at a dialog from this test.
        DialogDriver::reset();
        m_tl.reset();
        m_newland.reset();
        m_appDir.reset();
    }

    void firstPayChecksThePortSecondSellsAtOnce_data() { addMakes(); }
    // A first payment runs a nested port check dialog before the sale; once it has passed, the
    // flag stays set and a second payment goes straight to the sale.
    void firstPayChecksThePortSecondSellsAtOnce()
    {
        QFETCH(QString, make);
        m_make = make;
        configureTerminal(make);
        terminalAnswers(true);
        const auto cashier = this->cashier();
        {
            POS_Dlg_Bank_Universal dialog;
            dialog.pay(QStringLiteral("1001"), QStringLiteral("12.50"));
            // exec returns 1 when the sale succeeded; the trace number comes from the terminal's
            // reply.
            QCOMPARE(dialog.exec(), 1);
            QCOMPARE(dialog.getPosTraceNumber(), QStringLiteral("000777"));
            QCOMPARE(dialog.getBankPayType(), make);
        }
        // Two shows: the nested port check, then the sale itself.
        QCOMPARE(cashier->runs.size(), 2);
        const Run &portCheck = cashier->runs.at(0);
        QCOMPARE(portCheck.waitingText, QStringLiteral("正在读取串口号..."));
        QCOMPARE(portCheck.outcome, QStringLiteral("设置串口号成功~"));
        QVERIFY(!portCheck.okPressed); // it ended itself
        const Run &sale = cashier->runs.at(1);
        QCOMPARE(sale.waitingText, QStringLiteral("正在处理收款, 请刷卡..."));
        // While the terminal works no button is visible and Esc leaves the dialog open.
        QCOMPARE(sale.buttonsWhileWaiting, QStringList());
        QVERIFY(sale.escIgnored);
        QCOMPARE(sale.outcome, QStringLiteral("收款成功~"));
        QVERIFY(POS_Dlg_Bank_Universal::isPortChecked());
        const QStringList first = terminalJournal();

        {
            POS_Dlg_Bank_Universal dialog;
            dialog.pay(QStringLiteral("1002"), QStringLiteral("3.00"));
            QCOMPARE(dialog.exec(), 1);
        }
        // One new run only: no port check show, because the flag is already set.
        QCOMPARE(cashier->runs.size(), 3);
        QCOMPARE(cashier->runs.at(2).waitingText, QStringLiteral("正在处理收款, 请刷卡..."));
        const QStringList second = terminalJournal().mid(first.size());

        if (make == TL) {
            // In the TL string the fifth field holds the operation code, "127" for the port check
            // and "2" for a sale, and the sixth field holds the amount.
            QCOMPARE(first,
                QStringList({ QStringLiteral("Trans_Str(01^^^^127^^^^^^^^^^^^^^^)"),
                    QStringLiteral("Trans_Str(01^^^^2^12.50^^^^^^^^^^^^^^)") }));
            QCOMPARE(second, QStringList(QStringLiteral("Trans_Str(01^^^^2^3.00^^^^^^^^^^^^^^)")));
        } else {
            // The sale opens the port itself; the check before it is a run of its own.
            QCOMPARE(first.filter(QStringLiteral("NewLand_GetPosInfo")).size(), 2);
            // Two GetPosInfo calls in the first payment: one from the port check run and one from
            // the sale opening the port itself; the second payment makes only the sale's own.
            QCOMPARE(first.filter(QStringLiteral("NewLand_Sale")).size(), 1);
            QCOMPARE(second.filter(QStringLiteral("NewLand_GetPosInfo")).size(), 1);
            QCOMPARE(second.filter(QStringLiteral("NewLand_Sale")).size(), 1);
            // The amount goes to Newland as twelve-digit cents: "3.00" becomes 300, padded to
            // 000000000300.
            QVERIFY(second.last().endsWith(QStringLiteral(",000000000300)")));
        }
    }

    void failedPortCheckStopsTheSale_data() { addMakes(); }
    // A failed port check ends the payment before any sale is sent or journalled, and the flag
    // stays unset so the next payment checks again.
    void failedPortCheckStopsTheSale()
    {
        QFETCH(QString, make);
        m_make = make;
        configureTerminal(make);
        terminalAnswers(true);
        portCheckFails();
        // The failure text differs by make; both runs must show the same text.
        const QString failure = make == TL
            ? QStringLiteral("设置串口号失败\n 硬件驱动程序错误，请联系POS客服~")
            : QStringLiteral("串口设置错误~");
        const auto cashier = this->cashier();
        POS_Dlg_Bank_Universal dialog;
        dialog.pay(QStringLiteral("1001"), QStringLiteral("12.50"));
        QCOMPARE(dialog.exec(), 0);
        QCOMPARE(cashier->runs.size(), 2);
        QCOMPARE(cashier->runs.at(0).outcome, failure);
        // The caller's own run shows the failure and its OK button at once.
        QCOMPARE(cashier->runs.at(1).waitingText, QString());
        // The caller's run starts on the failure with no waiting text, and the cashier presses OK
        // to close it, giving exec 0.
        QCOMPARE(cashier->runs.at(1).outcome, failure);
        QVERIFY(cashier->runs.at(1).okPressed);
        QVERIFY(!POS_Dlg_Bank_Universal::isPortChecked());
        // A single caret before 2 is enough here because the only TL call expected is the port
        // check.
        QCOMPARE(
            terminalJournal().filter(QRegularExpression(QStringLiteral("NewLand_Sale|\\^2\\^"))),
            QStringList());
        QCOMPARE(bankRows(), QStringList());
    }

    void portReadingNeverCountsAsTheCheck_data() { addMakes(); }
    // Reading the port info from the settings screen runs the same terminal exchange and shows the
    // same texts, yet leaves the port-checked flag unset.
    void portReadingNeverCountsAsTheCheck()
    {
        QFETCH(QString, make);
        m_make = make;
        configureTerminal(make);
        terminalAnswers(true);
        const auto cashier = this->cashier();
        // The make is passed in directly; there is no payment, so only one run and no nested
        // check.
        POS_Dlg_Bank_Universal dialog(make);
        dialog.readPortInfo(QStringLiteral("COM5"));
        QCOMPARE(dialog.exec(), 1);
        QCOMPARE(cashier->runs.size(), 1);
        QCOMPARE(cashier->runs.at(0).waitingText, QStringLiteral("正在读取串口号..."));
        QCOMPARE(cashier->runs.at(0).outcome, QStringLiteral("设置串口号成功~"));
        QVERIFY(!POS_Dlg_Bank_Universal::isPortChecked());
        if (make == NEWLAND)
            QVERIFY(terminalJournal().contains(QStringLiteral("NewLand_SetPort(5)")));
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<int>("operation"); // 2 sale, 3 refund, 4 settlement
        QTest::addColumn<bool>("approved");
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<QString>("outcome");
        // Six rows per make, twelve in all, named like "TL refund declined".
        for (const QString &make : { TL, NEWLAND }) {
            const QByteArray name = make == TL ? "TL " : "Newland ";
            QTest::newRow((name + "sale approved").constData())
                << make << 2 << true << "正在处理收款, 请刷卡..."
                << "收款成功~";
            QTest::newRow((name + "sale declined").constData())
                << make << 2 << false << "正在处理收款, 请刷卡..."
                << "收款失败~";
            QTest::newRow((name + "refund approved").constData())
                << make << 3 << true << "正在处理退款, 请刷卡..."
                << "退款成功~";
            QTest::newRow((name + "refund declined").constData())
                << make << 3 << false << "正在处理退款, 请刷卡..."
                << "退款失败~";
            QTest::newRow((name + "settlement approved").constData())
                << make << 4 << true << "正在处理结算..."
                << "结算成功~";
            QTest::newRow((name + "settlement declined").constData())
                << make << 4 << false << "正在处理结算..."
                << "结算失败~";
        }
    }

    void outcomes()
    {
        QFETCH(QString, make);
        QFETCH(int, operation);
        QFETCH(bool, approved);
        QFETCH(QString, waiting);
        QFETCH(QString, outcome);
        m_make = make;
        configureTerminal(make);
        terminalAnswers(approved);
        const auto cashier = this->cashier();
        POS_Dlg_Bank_Universal dialog;
        // Operation codes from the data rows; anything other than 2 or 3 is a settlement.
        if (operation == 2)
            dialog.pay(QStringLiteral("1001"), QStringLiteral("12.50"));
        else if (operation == 3)
            dialog.refund(
                QStringLiteral("1001"), QStringLiteral("12.50"), QStringLiteral("000700"));
        else
            dialog.settle();
        QCOMPARE(dialog.exec(), approved ? 1 : 0);
        // Every row starts from init, so the port check runs again before each operation.
        QCOMPARE(cashier->runs.size(), 2); // the port check of the run, then the operation
        QCOMPARE(cashier->runs.last().waitingText, waiting);
        QCOMPARE(cashier->runs.last().outcome, outcome);
    }

    void tlExplanationIsShownAsSent_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<int>("result");
        QTest::newRow("declined") << QByteArray("51") << QStringLiteral("余额不足") << 0;
        QTest::newRow("approved") << QByteArray("00") << QStringLiteral("交易成功") << 1;
        QTest::newRow("no code") << QByteArray() << QStringLiteral("未知结果") << 0;
    }

    // The TL explanation field is shown to the cashier and stored in the journal's result column
    // as the terminal sent it, whatever the code; a missing code still fails the sale.
    void tlExplanationIsShownAsSent()
    {
        QFETCH(QByteArray, code);
        QFETCH(QString, explanation);
        QFETCH(int, result);
        m_make = TL;
        configureTerminal(TL);
        m_tl.setReply("127", tlReply("00"));
        // No terminalAnswers here: only the sale code "2" and the port check get replies, with
        // trace 000801.
        m_tl.setReply("2", tlReply(code, gbk(explanation), "000801", CARD));
        const auto cashier = this->cashier();
        POS_Dlg_Bank_Universal dialog;
        dialog.pay(QStringLiteral("1001"), QStringLiteral("12.50"));
        QCOMPARE(dialog.exec(), result);
        QCOMPARE(cashier->runs.last().outcome, explanation);
        // Section 8 of a journal row is the result column (order, trace, card, kind, amount, paid,
        // refunded, type, result, remark).
        QCOMPARE(bankRows().value(0).section(QLatin1Char(','), 8, 8), explanation);
    }

    // Sales and refunds are journalled with the card masked; a refunded payment is marked only
    // once a refund of it succeeded; settlements write nothing.
    void journalRows_data() { addMakes(); }
    void journalRows()
    {
        QFETCH(QString, make);
        m_make = make;
        configureTerminal(make);
        const auto cashier = this->cashier();
        // Each operation gets a fresh dialog; the returned exec code tells success (1) from
        // failure (0).
        const auto run = [](const std::function<void(POS_Dlg_Bank_Universal &)> &operation) {
            POS_Dlg_Bank_Universal dialog;
            operation(dialog);
            return dialog.exec();
        };
        const QString order = QStringLiteral("1001");
        const QString amount = QStringLiteral("12.50");
        const QString trace = QStringLiteral("000777");

        terminalAnswers(true, "000777");
        QCOMPARE(run([&](POS_Dlg_Bank_Universal &d) { d.pay(order, amount); }), 1);
        const QString pay = QStringLiteral("1001,000777,%1,Pay,12.50,1,%2,%3,收款成功~,");
        // After the sale, the refunded column of the Pay row is still "0".
        QCOMPARE(bankRows(), QStringList(pay.arg(MASKED_CARD, QStringLiteral("0"), make)));

        terminalAnswers(false, "000778");
        QCOMPARE(run([&](POS_Dlg_Bank_Universal &d) { d.refund(order, amount, trace); }), 0);
        // A declined refund is journalled too, with paid 0 and its own trace 000778, and leaves
        // the Pay row unchanged.
        const QString failedRefund = QStringLiteral("1001,000778,%1,Refund,12.50,0,0,%2,退款失败~,")
                                         .arg(MASKED_CARD, make);
        QCOMPARE(bankRows(),
            QStringList({ pay.arg(MASKED_CARD, QStringLiteral("0"), make), failedRefund }));

        terminalAnswers(true, "000779");
        QCOMPARE(run([&](POS_Dlg_Bank_Universal &d) { d.refund(order, amount, trace); }), 1);
        QCOMPARE(run([](POS_Dlg_Bank_Universal &d) { d.settle(); }), 1);
        // Only the successful refund sets the Pay row's refunded column to "1"; the settlement
        // adds no row, so there are three.
        QCOMPARE(bankRows(),
            QStringList({ pay.arg(MASKED_CARD, QStringLiteral("1"), make), failedRefund,
                QStringLiteral("1001,000779,%1,Refund,12.50,1,0,%2,退款成功~,")
                    .arg(MASKED_CARD, make) }));

        if (make == NEWLAND) {
            // The terminal voids by trace number alone.
            const QStringList voids = m_newland.journal().filter(QStringLiteral("NewLand_Void"));
            // Both refunds, the declined and the approved, void by the original sale trace 000777
            // passed to refund, not by the traces of their own replies.
            QCOMPARE(voids.size(), 2);
            for (const QString &call : voids)
                QVERIFY2(call.endsWith(QStringLiteral(",000777)")), qPrintable(call));
        } else {
            // The TL refund carries the amount in the sixth field and the original trace in the
            // seventh.
            QVERIFY(m_tl.journal().contains(
                QStringLiteral("Trans_Str(01^^^^3^12.50^000777^^^^^^^^^^^^^)")));
        }
    }

    // A terminal that never answers: the sale ends after its time limit as failed, with a text
    // that sends the cashier to the terminal, and the screen goes on meanwhile (a timer keeps
    // firing). The library call is left to finish: the next sale waits for it up to its own limit
    // and fails unsent while it still hangs; once it has ended (its late result logged), the next
    // sale runs.
    void terminalPastItsTimeLimit_data() { addMakes(); }
    // The limit is one second, read from the deploy setting, and only sales hang; the port check
    // still answers.
    void terminalPastItsTimeLimit()
    {
        QFETCH(QString, make);
        m_make = make;
        configureTerminal(make);
        terminalAnswers(true);
        const QString limitKey = QStringLiteral("devices/terminalCallTimeoutSeconds");
        Deploy::setValue(limitKey, QStringLiteral("1"));
        hangSales(true);
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        // Every 20 ms; the count shows whether the event loop kept running while the sale was
        // stuck.
        timer.start(20);
        const auto cashier = this->cashier();
        const auto pay = [](const QString &order) {
            POS_Dlg_Bank_Universal dialog;
            dialog.pay(order, QStringLiteral("12.50"));
            return dialog.exec();
        };

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(pay(QStringLiteral("1001")), 0);
        QVERIFY2(clock.elapsed() >= 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(cashier->runs.size(), 2); // the port check, then the sale
        // Copied, so later appends to runs cannot touch the values checked below.
        const Run sale = cashier->runs.at(1);
        QCOMPARE(sale.waitingText, QStringLiteral("正在处理收款, 请刷卡..."));
        QVERIFY(sale.escIgnored);
        QVERIFY2(sale.outcome.contains(QStringLiteral("请先在终端上核实顾客是否已付款")),
            qPrintable(sale.outcome));
        // A wait that froze the screen would give none; a loaded machine gives fewer than 50.
        QVERIFY2(ticks >= 2, qPrintable(QString::number(ticks)));
        // The timed-out library call is still in progress after the dialog closed.
        QTRY_COMPARE(hanging(), 1);
        // The journal keeps the sale as unpaid, with the text the cashier saw.
        QCOMPARE(bankRows().size(), 1);
        // Section 5 is the paid column and section 8 the result, which holds the text the cashier
        // saw.
        QCOMPARE(bankRows().at(0).section(QLatin1Char(','), 5, 5), QStringLiteral("0"));
        QCOMPARE(bankRows().at(0).section(QLatin1Char(','), 8, 8), sale.outcome);

        clock.restart();
        // The second sale waits the full second for the still-hanging call, then fails without
        // sending anything: the sale count stays at one.
        QCOMPARE(pay(QStringLiteral("1002")), 0);
        QVERIFY2(clock.elapsed() >= 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(
            cashier->runs.last().outcome.contains(QStringLiteral("上一笔银行卡交易仍在终端处理中")),
            qPrintable(cashier->runs.last().outcome));
        QCOMPARE(salesSent(), 1);

        // The hanging call ends while the next sale waits for it: that sale then runs. The timer
        // fires inside that wait and goes with this test.
        Deploy::setValue(limitKey, QStringLiteral("60"));
        QTimer release;
        release.setSingleShot(true);
        connect(&release, &QTimer::timeout, [this] { hangSales(false); });
        release.start(100);
        QCOMPARE(pay(QStringLiteral("1003")), 1);
        // The single-shot fired during that sale's wait, which kept the event loop running.
        QVERIFY(!release.isActive());
        QCOMPARE(salesSent(), 2);
        QCOMPARE(cashier->runs.last().outcome, QStringLiteral("收款成功~"));
        // The late end of the first call is logged; QTRY waits in case that happens after the sale
        // returned.
        QTRY_VERIFY(
            m_appDir->logBytes().contains("terminal: a call that ran past its time limit ended"));
    }

    // A journal write that fails must not change the sale's outcome; the error is only logged.
    void journalFailureKeepsTheOutcome()
    {
        m_make = NEWLAND;
        configureTerminal(NEWLAND);
        terminalAnswers(true);
        {
            // Constructed and dropped at once so POS_BANK exists before the trigger is created on
            // it.
            PosBankTable table;
        }
        DbProbe probe(m_appDir->appPath(QStringLiteral("pos.db")));
        // Every insert into POS_BANK now aborts with the message "disk is full", which the log
        // must then contain.
        QVERIFY(probe.run(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON POS_BANK BEGIN "
                                         "SELECT RAISE(ABORT, 'disk is full'); END;")));
        const auto cashier = this->cashier();
        POS_Dlg_Bank_Universal dialog;
        dialog.pay(QStringLiteral("1001"), QStringLiteral("12.50"));
        QCOMPARE(dialog.exec(), 1);
        QCOMPARE(cashier->runs.last().outcome, QStringLiteral("收款成功~"));
        QCOMPARE(dialog.getPosTraceNumber(), QStringLiteral("000777"));
        QVERIFY(m_appDir->logBytes().contains("银行卡交易记录保存失败"));
        QVERIFY(m_appDir->logBytes().contains("disk is full"));
    }

    void noTerminalSetUp_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("none") << QString();
        QTest::newRow("unknown make") << QStringLiteral("银联");
    }

    // With no bank_pay_type, or one that is neither make, the dialog shows a setup message with
    // its OK button and calls no terminal; no BankCashier here, DialogDriver closes it with
    // btn_close.
    void noTerminalSetUp()
    {
        QFETCH(QString, type);
        configureTerminal(type);
        auto answer
            = DialogDriver::clickInModal<POS_Dlg_Bank_Universal>({ QStringLiteral("btn_close") });
        POS_Dlg_Bank_Universal dialog;
        dialog.pay(QStringLiteral("1001"), QStringLiteral("12.50"));
        QCOMPARE(dialog.exec(), 0);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lbl_msg"))->text(),
            QStringLiteral("未设置银行卡支付方式, 请在设置页面中进行配置..."));
        QVERIFY(answer->visibleButtons.contains(QStringLiteral("btn_ok")));
        QCOMPARE(m_tl.journal(), QStringList());
        QCOMPARE(m_newland.journal(), QStringList());
        QVERIFY(!POS_Dlg_Bank_Universal::isPortChecked());
    }

    // "0" and "0.00" are refused like letters: a zero amount counts as no amount.
    void amountThatIsNoNumberIsRefused_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<bool>("refund");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("TL sale of letters") << TL << false << "abc"
                                            << "收款失败~";
        QTest::newRow("Newland sale of nothing") << NEWLAND << false << "0"
                                                 << "收款失败~";
        QTest::newRow("TL refund of nothing") << TL << true << "0.00"
                                              << "退款失败~";
        QTest::newRow("Newland refund of letters") << NEWLAND << true << "x1"
                                                   << "退款失败~";
    }

    // The amount is rejected before anything reaches the terminal, so there is only one run, with
    // no port check, no terminal calls and no journal rows.
    void amountThatIsNoNumberIsRefused()
    {
        QFETCH(QString, make);
        QFETCH(bool, refund);
        QFETCH(QString, amount);
        QFETCH(QString, outcome);
        m_make = make;
        configureTerminal(make);
        terminalAnswers(true);
        const auto cashier = this->cashier();
        POS_Dlg_Bank_Universal dialog;
        if (refund)
            dialog.refund(QStringLiteral("1001"), amount, QStringLiteral("000777"));
        else
            dialog.pay(QStringLiteral("1001"), amount);
        QCOMPARE(dialog.exec(), 0);
        QCOMPARE(cashier->runs.size(), 1);
        QCOMPARE(cashier->runs.last().outcome, outcome);
        QCOMPARE(terminalJournal(), QStringList());
        QCOMPARE(bankRows(), QStringList());
    }
};

POS_TEST_MAIN(TestBankDialog)
#include "tst_bankdialog.moc"
