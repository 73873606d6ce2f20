// A bank-card terminal as the tests of its callers drive it: the device settings that choose it,
// the replies of the "通联支付" kind, and a cashier who waits at the terminal dialog
// (POS_Dlg_Bank_Universal) and presses OK once the outcome shows.
#pragma once

#include "config/DeviceConfig.h"
#include "devices/POS_Dlg_Bank_Universal.h"
#include "storage/dbprobe.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

// Writes "pos.config" with that terminal type (empty: no terminal) and loads it.
inline void configureTerminal(const QString &type)
{
    const QJsonObject bankPay { { QStringLiteral("bank_pay_type"), type },
        { QStringLiteral("bank_pay_port"), QStringLiteral("COM3") } };
    QFile file(QStringLiteral("pos.config"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(QJsonObject { { QStringLiteral("bank_pay"), bankPay } }).toJson());
    file.close();
    loadConfig();
}

// The POS_BANK journal rows of the database, oldest first: "order,trace,card,kind,amount,paid,
// refunded,type,result,remark".
inline QStringList bankJournalRows(const QString &databasePath)
{
    DbProbe probe(databasePath);
    return probe.column(QStringLiteral(
        "SELECT PAY_ORDER_ID || ',' || BANK_ORDER_ID || ',' || BANK_NUMBER || ',' || PAY_TYPE "
        "|| ',' || AMOUNT || ',' || IS_PAID || ',' || IS_REFUNDED || ',' || PAY_METHOD || ',' "
        "|| RESULT || ',' || REMARK FROM POS_BANK ORDER BY rowid"));
}

// A TL response: the result code, explanation, trace number and card number in their fields.
inline QByteArray tlReply(const QByteArray &code, const QByteArray &explanation = QByteArray(),
    const QByteArray &trace = QByteArray(), const QByteArray &card = QByteArray())
{
    QList<QByteArray> fields;
    for (int i = 0; i < 37; ++i)
        fields.append(QByteArray());
    fields[5] = card;
    fields[17] = trace;
    fields[20] = code;
    fields[21] = explanation;
    return fields.join('^');
}

// What one run (one show) of the dialog showed.
struct Run
{
    QString waitingText; // while the terminal worked
    QStringList buttonsWhileWaiting;
    bool escIgnored = false;
    QString outcome; // when it ended
    bool okPressed = false;
};

// A cashier at the bank dialog, for as long as the object lives: while the (held) terminal
// works, notes the text and the buttons, tries Esc and lets the terminal go on; once the outcome
// shows, presses OK. One Run per show of the dialog, so the nested port check of a first sale is a
// run of its own (one that ends itself).
class BankCashier : public QObject
{
public:
    BankCashier(std::function<int()> waiting, std::function<void()> release)
        : m_waiting(std::move(waiting))
        , m_release(std::move(release))
    {
        qApp->installEventFilter(this);
        connect(&m_timer, &QTimer::timeout, this, &BankCashier::act);
        m_timer.start(5);
    }
    ~BankCashier() override { qApp->removeEventFilter(this); }

    QList<Run> runs;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<POS_Dlg_Bank_Universal *>(watched);
        if (dialog && event->type() == QEvent::Show)
            runs.append(Run());
        if (dialog && event->type() == QEvent::Hide && !runs.isEmpty())
            runs.last().outcome = dialog->findChild<QLabel *>(QStringLiteral("lbl_msg"))->text();
        return false;
    }

private:
    void act()
    {
        auto *dialog = qobject_cast<POS_Dlg_Bank_Universal *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || runs.isEmpty())
            return;
        Run &run = runs.last();
        if (m_waiting() > 0) {
            if (run.waitingText.isEmpty()) {
                run.waitingText = dialog->findChild<QLabel *>(QStringLiteral("lbl_msg"))->text();
                for (auto *button : dialog->findChildren<QPushButton *>()) {
                    if (button->isVisible())
                        run.buttonsWhileWaiting << button->objectName();
                }
                QTest::keyClick(dialog, Qt::Key_Escape);
                run.escIgnored = dialog->isVisible();
            }
            m_release();
            return;
        }
        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("btn_ok"));
        if (ok->isVisible() && !run.okPressed) {
            run.okPressed = true;
            QTest::mouseClick(ok, Qt::LeftButton);
        }
    }

    std::function<int()> m_waiting;
    std::function<void()> m_release;
    QTimer m_timer;
};
