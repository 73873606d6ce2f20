// The full-screen wait dialog of member-card making: it runs a POS_CardReader_Universal in write
// mode, shows the text of each attempt and ends by itself once the card is written and its keys
// changed. The cashier may close it at any time; the worker is then stopped, never killed.
//
//     POS_Dlg_CardReader_Universal::setTimeOut(-1);
//     POS_Dlg_CardReader_Universal dialog;
//     const bool made = dialog.writeCard(number, QStringLiteral("FFFFFFFFFFFF"), tenantId);
#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>

class QMovie;
class POS_CardReader_Universal;

namespace Ui {
class POS_Dlg_CardReader_Universal;
}

class POS_Dlg_CardReader_Universal : public QDialog
{
    Q_OBJECT

public:
    explicit POS_Dlg_CardReader_Universal(QWidget *parent = nullptr);
    ~POS_Dlg_CardReader_Universal() override;

    // The card wait of every reader, in milliseconds; -1 waits without limit.
    static void setTimeOut(int msecs);

    // Writes the card number with the card's current key, then sets key A to newKey. True once
    // that succeeded; false when the dialog was closed first, and at once, without waiting for a
    // card, when the number does not fit the card's block (16 bytes).
    bool writeCard(const QString &cardData, const QString &key, const QString &newKey);

public slots:
    // Esc and the window's close request never end the dialog.
    void reject() override;
    void on_btn_close_clicked();
    void slot_returnResult(bool result, QString resultStr, QString data);

private:
    // Asks the worker to end and releases it if it is handing over an attempt.
    void releaseWorker();

    std::unique_ptr<Ui::POS_Dlg_CardReader_Universal> ui;
    QMovie *waitMovie = nullptr;
    bool success = false;
    QPointer<POS_CardReader_Universal> worker;
};
