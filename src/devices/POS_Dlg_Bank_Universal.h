// The one way the till drives an integrated bank-card terminal: a full-screen modal wait dialog
// that runs one terminal operation (port check, sale, refund or settlement) on a worker thread,
// shows the outcome and hands the result to its caller. It talks to the terminal through the
// BankTerminal interface, chosen by the type text of the device settings ("通联支付" or "新大陆");
// any other text means no terminal is set up.
//
//     POS_Dlg_Bank_Universal dialog;                 // the configured terminal
//     dialog.pay(orderId, QStringLiteral("12.50"));
//     if (dialog.exec() == 1)
//         keep(dialog.getPosTraceNumber(), dialog.getBankPayType());
//
// Sales and refunds are journalled in POS_BANK (card number masked to its last four digits). The
// first sale, refund or settlement of a run checks the terminal port first, inside a nested run of
// the same dialog. While the terminal works the dialog cannot be left (no button, Esc ignored);
// an operation the terminal has not answered within its time limit (BankTerminal) ends as failed
// with a text that sends the cashier to the terminal.
#pragma once

#include "devices/BankTerminal.h"

#include <QDialog>
#include <memory>

class QMovie;

namespace Ui {
class POS_Dlg_Bank_Universal;
}

class POS_Dlg_Bank_Universal : public QDialog
{
    Q_OBJECT

public:
    // An empty type means the configured one (bankPayType). autoClose ends the dialog as soon as
    // the terminal has answered.
    explicit POS_Dlg_Bank_Universal(
        const QString &bankPayType = QString(), bool autoClose = false, QWidget *parent = nullptr);
    ~POS_Dlg_Bank_Universal() override;

    // Call exactly one of these, then exec(): 1 when the terminal reported success, else 0.
    // port: "COM" and its number, used by the "新大陆" terminal.
    void readPortInfo(const QString &port);
    // amount: yuan as plain decimal text; an amount that is not a positive number fails at once,
    // before the terminal is touched.
    void pay(const QString &orderId, const QString &amount);
    void refund(const QString &orderId, const QString &amount, const QString &oldTraceNumber);
    void settle();

    // The terminal's trace number of the transaction, kept by callers as its transaction id.
    QString getPosTraceNumber() const { return posTraceNumber; }
    QString getBankPayType() const { return payType; }

    // Whether a sale, refund or settlement of this run has checked the port already. The settings
    // reset it when the terminal's type or port changes, so that the next operation checks again.
    static bool isPortChecked();
    static void resetPortChecked();

public slots:
    // Esc and the window's close request never end the dialog.
    void reject() override;
    void on_btn_close_clicked();
    void on_btn_ok_clicked();
    // The terminal's answer to the operation started.
    void on_returnRequestResult(const BankTerminalResult &result);

private:
    bool hasTerminal() const;
    // The first-use port check; false when it failed (the dialog then shows its failure).
    bool checkPortFirst();
    // Shows the failure of an operation refused before the terminal was asked.
    void refuse(int refusedOperation);
    void startOperation(BankTerminalRequest::Operation newOperation, const QString &port);
    void writeJournal();
    void showOutcome();

    std::unique_ptr<Ui::POS_Dlg_Bank_Universal> ui;
    QMovie *waitMovie = nullptr;
    QString oldTraceNumber;
    QString orderId;
    bool success = false;
    QString posTraceNumber;
    QString amount;
    QString cardNumber;
    QString message;
    QString payType;
    int operation = 0; // 0 none, else a BankTerminalRequest::Operation
    bool autoClose = false;
    std::unique_ptr<BankTerminal> terminal; // null: none set up
};
