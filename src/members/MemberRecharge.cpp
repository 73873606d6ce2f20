/*
 * Loads what the recharge dialog shows and carries out one recharge. load chains three calls
 * (balance, points, then the recharge rule) and stops at the first failure. Submission::submit
 * checks the amount and the tender's account, takes the payment with takePayment, sends the
 * recharge and judges the reply. A booking refreshes the balance and points and prints a receipt
 * in finishBooking. A refusal returns the money through giveBack, and an unknown outcome is only
 * logged and reported, with no refund. takePayment also uses giveBack when a wallet paid a
 * different amount.
 */
#include "members/MemberRecharge.h"

#include "checkout/MoneyPayments.h"
#include "checkout/PaymentDialogs.h"
#include "core/logging.h"
#include "members/MemberFormLoad.h"
#include "members/MemberFormRules.h"
#include "printing/ReceiptPrinter.h"
#include "records/MemberRequests.h"

namespace MemberRecharge {

namespace {

const QString LOAD_WAIT_TEXT = QStringLiteral("会员充值信息获取中……");

// One load call; nothing (told and logged under what) when it failed.
std::optional<QJsonObject> loadCall(MemberFormScreen &screen, const ApiRequest &request,
    const QString &waitText, const QString &what)
{
    const CloudResult call = screen.callCloud(request.method, request.toJsonObject(), waitText);
    if (!call.ok()) {
        // The log line uses the reply excerpt. The cashier sees the cloud's error message with a
        // request to load again.
        POS_LOG(memberCallFailure(what, call));
        screen.showMessage(QStringLiteral("提示"),
            call.errorMessage + QStringLiteral("\n充值信息获取异常,请重新获取"));
        return std::nullopt;
    }
    return call.response;
}

} // namespace

std::optional<Loaded> load(MemberFormScreen &screen, const NativeMember &member)
{
    Loaded loaded;
    MemberBalanceGetRequest balance;
    balance.setMemberId(member.getId());
    const std::optional<QJsonObject> balanceReply
        = loadCall(screen, balance, LOAD_WAIT_TEXT, QStringLiteral("会员充值余额获取失败"));
    if (!balanceReply)
        return std::nullopt;
    loaded.balanceText = MemberDetail(*balanceReply).getBalance().text();

    MemberPointGetRequest point;
    point.setMemberId(member.getId());
    const std::optional<QJsonObject> pointReply
        = loadCall(screen, point, LOAD_WAIT_TEXT, QStringLiteral("会员积分获取失败"));
    if (!pointReply)
        return std::nullopt;
    // Points are rounded to a whole number with no decimals, so 12.6 shows as "13".
    loaded.pointText = QString::number(MemberDetail(*pointReply).getPoint(), 'f', 0);

    const std::optional<RechargeRule> rule = MemberFormLoad::loadRechargeRule(screen);
    // loaded is returned only when all three loads succeeded. A failed rule load leaves nothing,
    // even after the balance and points arrived.
    if (!rule)
        return std::nullopt;
    loaded.rule = *rule;
    return loaded;
}

} // namespace MemberRecharge

namespace MemberRecharge {

using namespace MemberRechargeRules;

const QString Submission::PAID_OTHER_AMOUNT_TEXT
    = QStringLiteral("实付金额%1与充值金额%2不符,已退回付款,未充值");

Submission::Submission(MemberFormScreen &screen, PaymentDialogs &payments,
    const NativeMember &member, const RechargeRule &rule, const Till &till)
    : m_screen(screen)
    , m_payments(payments)
    , m_member(member)
    , m_rule(rule)
    , m_till(till)
{ }

Submitted Submission::submit(const Entries &form)
{
    // A rejected amount stops the recharge before any account lookup or payment.
    const AmountCheck check = checkAmount(form.amountText, m_rule);
    if (!check.amount) {
        m_screen.showMessage(QStringLiteral("提示"), check.refusal);
        return Submitted::Stay;
    }
    // A tender without a capital account stops the recharge before any money is taken.
    const std::optional<QString> accountId = capitalAccountId(m_till.detail, form.tender);
    if (!accountId) {
        m_screen.showMessage(QStringLiteral("提示"), NO_ACCOUNT_TEXT);
        return Submitted::Stay;
    }

    RechargeEntries entries;
    entries.memberId = m_member.getId();
    entries.amount = *check.amount;
    // Points and gift are both worked out from the checked amount and the loaded rule.
    entries.points = points(*check.amount, m_rule);
    entries.dateId = m_till.dateId;
    entries.shiftType = m_till.shiftType;
    entries.gift = gift(*check.amount, m_rule);
    entries.tender = form.tender;
    entries.capitalAccountId = *accountId;
    entries.invoiced = form.invoiced;
    entries.shopId = m_till.detail.getPos().getShopId();
    entries.remark = form.remark;

    // No transaction id means no payment stands: it was refused, cancelled or already given back.
    // Cash returns an empty id, which is still a value.
    const std::optional<QString> transactionId = takePayment(entries);
    if (!transactionId)
        return Submitted::Stay;
    entries.paymentTransactionId = *transactionId;

    const MembershipNewRechargeRequest request = MemberRechargeRules::request(entries);
    const CloudResult call = m_screen.callCloud(
        request.method, request.toJsonObject(), QStringLiteral("提交充值请求……"));
    // The reply is judged on the call's code, raw bytes and parsed response together.
    switch (judge(call.code, call.replyBytes, call.response)) {
    case Outcome::Booked:
        finishBooking(entries);
        return Submitted::Booked;
    case Outcome::Refused:
        POS_LOG(QStringLiteral("会员充值失败:") + call.errorMessage);
        m_screen.showMessage(
            QStringLiteral("提示"), call.errorMessage + QStringLiteral("\n充值失败,请重新充值"));
        // A refusal gives back the full amount paid under the transaction id.
        giveBack(entries, entries.amount);
        return Submitted::Stay;
    case Outcome::Unknown:
        break;
    }
    // An unknown outcome gives nothing back and leaves the dialog reporting Unknown, so the
    // cashier checks the balance instead.
    POS_LOG(unknownLogLine(entries));
    m_screen.showMessage(QStringLiteral("提示"), MemberFormRules::RECHARGE_UNKNOWN_TEXT);
    return Submitted::Unknown;
}

std::optional<QString> Submission::takePayment(const RechargeEntries &entries)
{
    switch (entries.tender) {
    case Tender::Cash:
        // An empty id tells giveBack there is nothing to return.
        return QString();
    case Tender::Bank:
        if (!m_till.terminalConfigured)
            return QString(); // typed in on a stand-alone terminal: nothing to give back
        // The terminal's result is returned as it is. Nothing from it means no payment and the
        // recharge stays.
        return m_payments.payOnTerminal(entries.memberId, entries.amount);
    case Tender::WeChat:
    case Tender::Alipay:
        break;
    }
    const TenderInfo &info = tenderInfo(entries.tender);
    // The wallet's own account, as the checkout takes it; without one those in force stay.
    if (const auto credentials = MoneyPayments::walletCredentials(m_till.detail, info.payMethod))
        m_payments.loadWalletCredentials(
            credentials->appId, credentials->appKey, credentials->storeId);
    const std::optional<PaymentDialogs::Wallet> wallet
        = m_payments.payWallet(0, entries.amount, info.payWay, false);
    if (!wallet)
        return std::nullopt;
    // The cashier may change the amount in the scan dialog: the member gets exactly what was paid
    // or nothing.
    if (wallet->payAmount != entries.amount) {
        RechargeEntries paid = entries;
        paid.paymentTransactionId = wallet->orderSn;
        giveBack(paid, wallet->payAmount);
        m_screen.showMessage(QStringLiteral("提示"),
            PAID_OTHER_AMOUNT_TEXT.arg(wallet->payAmount.text(), entries.amount.text()));
        return std::nullopt;
    }
    return wallet->orderSn;
}

void Submission::giveBack(const RechargeEntries &entries, Money amount)
{
    // Relies on takePayment having left the id empty for every tender that took no money through a
    // device or wallet.
    if (entries.paymentTransactionId.isEmpty())
        return; // cash, or a card typed in on a stand-alone terminal
    const TenderInfo &info = tenderInfo(entries.tender);
    // A bank refund shows only success or failure, without a picture or error details.
    if (entries.tender == Tender::Bank) {
        const bool refunded
            = m_payments.refundOnTerminal(entries.memberId, amount, entries.paymentTransactionId)
                  .has_value();
        m_screen.showMessage(
            QString(), refunded ? QStringLiteral("退款成功！") : QStringLiteral("退款失败\n"));
        return;
    }
    const PaymentDialogs::WalletRefund refund
        = m_payments.refundWallet(entries.paymentTransactionId, amount, info.payMethod,
            info.walletName + QStringLiteral("退款处理中……"));
    // Any other result code shows the failure text with the refund's error details.
    const QString text = refund.resultCode == 4
        ? info.walletName + QStringLiteral("退款成功！")
        : info.walletName + QStringLiteral("退款失败\n") + refund.errorDetails;
    m_screen.showMessageWithPicture(info.walletName, text, info.walletIcon);
}

void Submission::finishBooking(const RechargeEntries &entries)
{
    QString balanceText;
    QString pointText;
    MemberBalanceGetRequest balance;
    balance.setMemberId(entries.memberId);
    const CloudResult balanceCall = m_screen.callCloud(
        balance.method, balance.toJsonObject(), QStringLiteral("会员充值信息获取中……"));
    // Each call's failure leaves only its own text empty. The recharge is already booked, so
    // nothing is undone.
    if (balanceCall.ok())
        balanceText = MemberDetail(balanceCall.response).getBalance().text();
    MemberPointGetRequest point;
    point.setMemberId(entries.memberId);
    const CloudResult pointCall = m_screen.callCloud(
        point.method, point.toJsonObject(), QStringLiteral("会员积分信息获取中……"));
    if (pointCall.ok())
        pointText = QString::number(MemberDetail(pointCall.response).getPoint(), 'f', 0);

    // The balance and points message shows only when both calls succeeded. Otherwise the cashier
    // gets a plain success notice.
    if (!balanceText.isEmpty() && !pointText.isEmpty())
        m_screen.showMessage(QStringLiteral("提示"),
            QStringLiteral("<p>充值成功！</p><p>最新余额:<span style='color:#ff0000;'>%1</span></p>"
                           "<p>最新积分:<span style='color:#ff0000;'>%2</span></p>")
                .arg(balanceText, pointText));
    else
        m_screen.showMessage(QStringLiteral("提示"), QStringLiteral("充值成功！\n "));

    // An empty balance text parses to zero, and an empty point text gives 0.0. The member is set
    // to those values when a refresh call failed.
    const Money newBalance = Money::parseOrZero(balanceText);
    const double newPoints = pointText.toDouble();
    m_member.setRechargeAmount(entries.amount);
    m_member.setBalance(newBalance);
    m_member.setRemainBalance(newBalance);
    m_member.setRemainPoint(newPoints);
    m_member.setPoint(newPoints);
    // The points added are the rule's points for this recharge, read from their text.
    m_member.setAddPoint(entries.points.toDouble());
    m_member.setRechargeType(tenderInfo(entries.tender).rechargeType);

    ReceiptPrinter receipt;
    receipt.setMember(m_member);
    receipt.setShopName(m_till.detail.getShop().getName());
    receipt.setShopCode(m_till.detail.getShop().getCode());
    receipt.setCashierName(m_till.userName);
    // A receipt that fails to print is only logged, and the booking stands.
    if (!receipt.printRechargeReceipt(
            m_till.printerName, m_till.detail.getTemplate().toJsonObject()))
        POS_LOG(QStringLiteral("充值小票未打印: 会员 ") + m_member.getCardNumber());
}

} // namespace MemberRecharge
