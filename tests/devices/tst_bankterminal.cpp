// The bank-terminal interface: which make the settings' type text chooses, and the wait dialog
// driving a terminal through the interface alone (a fake terminal that answers as it is told):
// the requests it is given, the outcome it shows and returns, and the journal it writes.
#include "bankterminal.h"
#include "devices/NewLandApi.h"
#include "devices/POS_Dlg_Bank_Universal.h"
#include "devices/TlApi.h"
#include "storage/dbprobe.h"
#include "support/fakebankterminal.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QTextCodec>
#include <QtTest>
#include <memory>

namespace {

BankTerminalResult answer(bool success, const QString &trace = QString(),
    const QString &card = QString(), const QString &message = QString())
{
    BankTerminalResult result;
    result.success = success;
    result.traceNumber = trace;
    result.cardNumber = card;
    result.message = message;
    return result;
}

QString describe(const BankTerminalRequest &request)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(int(request.operation))
        .arg(request.port, request.amount, request.oldTraceNumber)
        .trimmed();
}

} // namespace

class TestBankTerminal : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_appDir;
    std::shared_ptr<FakeBankTerminal::Desk> m_desk;

    std::unique_ptr<BankCashier> cashier()
    {
        return std::make_unique<BankCashier>(
            [this] { return m_desk->waiting(); }, [this] { m_desk->release(); });
    }

    QStringList requests() const
    {
        QStringList described;
        for (const BankTerminalRequest &request : m_desk->requests)
            described << describe(request);
        return described;
    }

    QStringList bankRows() { return bankJournalRows(m_appDir->appPath(QStringLiteral("pos.db"))); }

private slots:
    void init()
    {
        m_appDir = std::make_unique<TempAppDir>();
        configureTerminal(FakeBankTerminal::TYPE);
        m_desk = FakeBankTerminal::install();
        POS_Dlg_Bank_Universal::resetPortChecked();
    }
    void cleanup()
    {
        FakeBankTerminal::uninstall();
        m_desk.reset();
        m_appDir.reset();
    }

    void makes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("made");
        QTest::addColumn<QString>("portFailure");
        QTest::newRow("TL") << QStringLiteral("通联支付") << true
                            << QStringLiteral("设置串口号失败\n 硬件驱动程序错误，请联系POS客服~");
        QTest::newRow("Newland") << QStringLiteral("新大陆") << true
                                 << QStringLiteral("串口设置错误~");
        QTest::newRow("none") << QString() << false << QString();
        QTest::newRow("unknown make") << QStringLiteral("银联") << false << QString();
    }
    void makes()
    {
        QFETCH(QString, type);
        QFETCH(bool, made);
        QFETCH(QString, portFailure);
        FakeBankTerminal::uninstall(); // the till's own choice
        const std::unique_ptr<BankTerminal> terminal = BankTerminal::create(type);
        QCOMPARE(terminal != nullptr, made);
        if (terminal) {
            QCOMPARE(terminal->type(), type);
            QCOMPARE(terminal->portFailureText(), portFailure);
        }
    }

    // A make's response text becomes the interface's result: the code "00" is success, the texts
    // are read in the terminal's code page.
    void tlResult()
    {
        TL_ResponseData response;
        response.setValue("RejCode", "00");
        response.setValue(
            "RejCodeExplain", QTextCodec::codecForName("GBK")->fromUnicode("交易成功"));
        response.setValue("PosTraceNumber", "000777");
        response.setValue("CardNumber", "6222020200112233445");
        const BankTerminalResult result = TlBankTerminal::resultOf(response);
        QVERIFY(result.success);
        QCOMPARE(result.message, QStringLiteral("交易成功"));
        QCOMPARE(result.traceNumber, QStringLiteral("000777"));
        QCOMPARE(result.cardNumber, QStringLiteral("6222020200112233445"));

        response.setValue("RejCode", "05");
        QVERIFY(!TlBankTerminal::resultOf(response).success);
        QVERIFY(!TlBankTerminal::resultOf(TL_ResponseData()).success);
    }

    // The first sale checks the port on the configured port, then sells; the terminal's answer is
    // shown, returned and journalled with the card masked.
    void saleThroughTheInterface()
    {
        m_desk->answers = { answer(true), answer(true, "T100", "6222020200112233445") };
        const auto cashier = this->cashier();
        POS_Dlg_Bank_Universal dialog;
        dialog.pay(QStringLiteral("1001"), QStringLiteral("12.50"));
        QCOMPARE(dialog.exec(), 1);
        QCOMPARE(dialog.getPosTraceNumber(), QStringLiteral("T100"));
        QCOMPARE(dialog.getBankPayType(), FakeBankTerminal::TYPE);
        QCOMPARE(requests(), QStringList({ "1 COM3", "2 COM3 12.50" }));
        QCOMPARE(cashier->runs.size(), 2);
        QCOMPARE(cashier->runs.at(0).outcome, QStringLiteral("设置串口号成功~"));
        QCOMPARE(cashier->runs.at(1).waitingText, QStringLiteral("正在处理收款, 请刷卡..."));
        QVERIFY(cashier->runs.at(1).escIgnored);
        QCOMPARE(cashier->runs.at(1).outcome, QStringLiteral("收款成功~"));
        QVERIFY(POS_Dlg_Bank_Universal::isPortChecked());
        QCOMPARE(bankRows(),
            QStringList(QStringLiteral("1001,T100,***************3445,Pay,12.50,1,0,测试终端,"
                                       "收款成功~,")));
    }

    // A refund carries the amount and the payment's trace number; a declined one keeps the
    // terminal's explanation and marks nothing refunded.
    void refundsAndSettlement()
    {
        POS_Dlg_Bank_Universal::resetPortChecked();
        m_desk->answers = { answer(true), answer(false, "T201", "6222", "余额不足"),
            answer(true, "T202", "6222"), answer(true) };
        const auto cashier = this->cashier();
        const auto run = [](const std::function<void(POS_Dlg_Bank_Universal &)> &operation) {
            POS_Dlg_Bank_Universal dialog;
            operation(dialog);
            return dialog.exec();
        };
        QCOMPARE(run([](POS_Dlg_Bank_Universal &d) {
            d.refund(QStringLiteral("1001"), QStringLiteral("12.50"), QStringLiteral("T100"));
        }),
            0);
        QCOMPARE(cashier->runs.last().outcome, QStringLiteral("余额不足"));
        QCOMPARE(run([](POS_Dlg_Bank_Universal &d) {
            d.refund(QStringLiteral("1001"), QStringLiteral("12.50"), QStringLiteral("T100"));
        }),
            1);
        QCOMPARE(cashier->runs.last().outcome, QStringLiteral("退款成功~"));
        QCOMPARE(run([](POS_Dlg_Bank_Universal &d) { d.settle(); }), 1);
        QCOMPARE(cashier->runs.last().outcome, QStringLiteral("结算成功~"));
        QCOMPARE(requests(),
            QStringList({ "1 COM3", "3 COM3 12.50 T100", "3 COM3 12.50 T100", "4 COM3" }));
        QCOMPARE(bankRows(),
            QStringList({ "1001,T201,6222,Refund,12.50,0,0,测试终端,余额不足,",
                "1001,T202,6222,Refund,12.50,1,0,测试终端,退款成功~," }));
    }

    // A failed port check shows the make's own text and never reaches the sale.
    void failedPortCheck()
    {
        m_desk->answers = { answer(false) };
        const auto cashier = this->cashier();
        POS_Dlg_Bank_Universal dialog;
        dialog.pay(QStringLiteral("1001"), QStringLiteral("12.50"));
        QCOMPARE(dialog.exec(), 0);
        QCOMPARE(requests(), QStringList({ "1 COM3" }));
        QCOMPARE(cashier->runs.last().outcome, m_desk->portFailure);
        QVERIFY(!POS_Dlg_Bank_Universal::isPortChecked());
        QCOMPARE(bankRows(), QStringList());
    }

    // The dialog going while the terminal still works drops the answer.
    void dialogGoneBeforeTheAnswer()
    {
        POS_Dlg_Bank_Universal::resetPortChecked();
        {
            POS_Dlg_Bank_Universal dialog;
            dialog.readPortInfo(QStringLiteral("COM7"));
            QCOMPARE(m_desk->waiting(), 1);
        }
        QCOMPARE(m_desk->waiting(), 0);
        m_desk->release(); // nothing held: no answer reaches anything
        QCOMPARE(requests(), QStringList({ "1 COM7" }));
    }
};

POS_TEST_MAIN(TestBankTerminal)
#include "tst_bankterminal.moc"
