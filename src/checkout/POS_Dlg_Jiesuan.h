// The checkout dialog of a sale: full screen over the sales screen, it collects payment lines in
// its payment aggregate until the order is paid. It offers the payment kinds of the shop's capital
// accounts, the discount-like actions that must come before any money (amount discount,
// group-buying vouchers, member points, cash rounding), paying again, leaving, cancelling the whole
// order, the order channel, the cash drawer, the number slip or take-away and the receipt switch.
//
// Built with copies of the cart lines, the order head (its "revenueAmount" is the amount due) and
// the member, and handed the sale's print switch and the sale state whose number slip it chooses,
// run with exec(), which gives a Result. The results are read through the POS_Order getters,
// getMember() and isPrintReceipt().
//
// The 22 slots are public, virtual and declared in a fixed order; the refund checkout derives from
// this class and overrides them. Every connection is made while this class is built (by object
// name, and to the transparent buttons laid over the payment buttons), and each reaches the
// overriding function. A head with a negative "revenueAmount" (a refund) stops the set-up after
// the window itself: the deriving dialog sets up the rest with the protected helpers below.
//
// The decisions live in CheckoutRules and the money actions in CheckoutMoneyActions, which reach
// the dialog through its CheckoutView side; the slots hand their work to them and show the
// answers.
#pragma once

#include "checkout/CheckoutMoneyActions.h"
#include "checkout/CheckoutRules.h"
#include "checkout/CheckoutView.h"
#include "checkout/PaymentDialogs.h"
#include "checkout/SaleFinishing.h"
#include "orders/PaymentHeadCreateRequest.h"
#include "orders/SaleState.h"
#include "records/OrderRecords.h"
#include "records/TerminalRecords.h"

#include <QDialog>
#include <memory>

class DimmingLayer;
class FinishingScreen;
class QPushButton;
class SaleFinishing;

namespace Ui {
class POS_Dlg_Jiesuan_Class;
}

class POS_Dlg_Jiesuan : public QDialog, public POS_Order, public CheckoutView
{
    Q_OBJECT

public:
    // What exec() gives.
    enum Result {
        Left = 0, // the cashier went back, nothing stored (or the refund checkout was left)
        Finished = 1, // the sale was stored, a member sale also uploaded
        OrderCancelled = 2, // the whole order was cancelled
        // The sale was stored and paid but the cloud's answer to its upload is unknown, and the
        // cashier left it to the manual upload: the sale is over all the same, a second checkout
        // of the same goods would store them twice.
        StoredUploadUnknown = 3,
    };

    POS_Dlg_Jiesuan(QVector<OrderLineCreateRequest> lines, OrderHeadCreateRequest head,
        NativeMember member, QWidget *parent = nullptr);
    ~POS_Dlg_Jiesuan() override;

    // A copy of the sale's member; empty when the sale has none.
    NativeMember getMember() const { return member; }
    // The sale's print switch, handed in before exec() (on when it is not); the print box and
    // the bill summary change it, and the caller takes it back whatever the result.
    void setPrintReceipt(bool on);
    bool isPrintReceipt() const;
    // The sale state whose number slip this checkout chooses, handed in before exec(); the
    // checkout starts it without a slip. A checkout handed none keeps its slip in a sale state of
    // its own.
    void setSaleState(SaleState &sale);
    const SaleState &saleState() const { return *m_sale; }
    // The shop rounds automatically: "isAutoRound" and "enableRound" are both true.
    bool isAutoRoundEnabled() const;
    // The style sheet of a discount row's button with its picture, blue text when checked.
    static QString discountButtonStyle(const QString &imageName, bool checked);
    // Redraws what is still due, the payment-kind buttons, the earned points and the order
    // channel from the payment lines, then activates the dialog's window.
    void refreshPaymentView() override;

    // The view the money actions work through.
    void dim() override;
    void undim() override;
    void showRefusal(const QString &text, bool dimmed) override;
    void notice(const QString &title, const QString &text, const QString &picture) override;
    bool ask(const QString &title, const QString &text, const QString &picture) override;
    void showRemaining(Money remaining) override;
    void clearKindButton(const QString &button) override;
    void hideManualRounding() override;
    void activateSalesScreen() override;

    // Escape and the window's close request ask the leave question (through btn_exit).
    void reject() override;

    // The payment checks of finishing (all with an empty request): 1 valid, 2 error, 4 not fully
    // paid; each refusal is shown.
    int validateOrderRequest(const QJsonObject &request);

public slots:
    virtual void slot_confirm(QString str);
    virtual void on_btn_exit_clicked();
    virtual void on_btn_finish_clicked();
    virtual void slot_btn_cash_clicked();
    virtual void slot_btn_alipay_clicked();
    virtual void slot_btn_wechat_clicked();
    virtual void slot_btn_takeout_pay_clicked();
    virtual void slot_btn_other_clicked();
    virtual void slot_btn_bank_clicked();
    virtual void slot_btn_mall_clicked();
    virtual void slot_btn_card_clicked();
    virtual void on_btn_groupon_clicked();
    virtual void on_btn_point_clicked();
    virtual void on_btn_discount_clicked();
    virtual void on_btn_revoke_clicked();
    virtual void on_btn_order_cancel_clicked();
    virtual void on_btn_wipe_clicked();
    virtual void on_btn_open_box_clicked();
    virtual void on_btn_number_slip_clicked();
    virtual void on_btn_takeout_clicked();
    virtual void on_cbx_print_toggled(bool checked);
    virtual void slot_btn_orderChannel_clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    // Set-up steps, in the order the constructor runs them; the refund checkout runs its own
    // selection of them.
    // Lays the transparent button over btn_orderChannel that reaches slot_btn_orderChannel_clicked.
    void layOrderChannelOverlay();
    // Writes the member bar, or hides the top bar when the sale has no member.
    void setUpMemberBar();
    // Hides the payment-kind buttons and lays over each the transparent button that reaches its
    // slot.
    void layPaymentOverlays();
    // Puts the named payment-kind buttons into the grid, in order, row by row, and shows them
    // (btn_card, when named, is put in but its visibility left as it is).
    void placePaymentButtons(const QStringList &objectNames);
    QPushButton *paymentButton(const QString &objectName) const;

    // A notice titled "提示" with one button; the layer covers the dialog while it is open when
    // the refusal asks for it.
    void showRefusal(const CheckoutRules::Refusal &refusal);
    // A question with yes and no; true on yes.
    static bool askYesNo(const QString &title, const QString &text);
    // The leaving guard of leave, pay again and cancel: false, after its message, while a wallet
    // payment or a terminal card payment is not refunded.
    bool leavingAllowed();
    // After a discount-like booking: the rounding goes, what is due without it is shown, and
    // automatic rounding works it out again.
    void reapplyRounding();
    // The shop's rounding set-up: automatic rounding applied at once, the button for manual
    // rounding, or neither.
    void setUpRounding();
    // While a stored member sale's upload result is unknown the order is fixed: true, after the
    // notice, for every action that would change it.
    bool refusedWhileUploadUnknown();
    // The sale as finishing takes it.
    SaleFinishing::Sale saleForFinishing() const;
    // What finishing handed back for the sales screen: the stored order, when it is printed.
    void takeFinishedSale();

    std::unique_ptr<Ui::POS_Dlg_Jiesuan_Class> ui;
    PosSetting setting; // the shop's switches, as the terminal record had them when built
    quint64 paymentOrderId = 0; // every payment line carries it; the order's reference id
    PaymentHeadCreateRequest payment;
    CheckoutRules rules;
    std::unique_ptr<PaymentDialogs> paymentDialogs;
    CheckoutMoneyActions moneyActions;
    std::unique_ptr<FinishingScreen> finishingScreen;
    std::unique_ptr<SaleFinishing> finishing;

private:
    std::unique_ptr<DimmingLayer> m_dimming; // while an action covers the dialog
    SaleState m_ownSale;
    SaleState *m_sale = &m_ownSale;
};
