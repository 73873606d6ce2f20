/*
 * Runs a terminal make's blocking library exchange on the shared "terminal" VendorCallLane and
 * turns the lane's outcome into exactly one finished() signal, with a cashier's text when the call
 * was refused or ran past its limit. create() asks an installed factory first and otherwise picks
 * a make by its type text. The worker lambda and the completion handler share one heap result, so
 * the worker can fill it after runOnLane has returned.
 */
#include "devices/BankTerminal.h"

#include "core/deploy.h"
#include "core/logging.h"
#include "devices/NewLandApi.h"
#include "devices/TlApi.h"
#include "platform/vendorcall.h"

#include <memory>

namespace {

// A function-local static, so create and setFactory find it built whenever they are first called.
BankTerminal::Factory &installedFactory()
{
    static BankTerminal::Factory factory;
    return factory;
}

// The cashier's text for an operation that got no answer in time, or was never sent.
QString laneFailureText(BankTerminalRequest::Operation operation, VendorCallLane::Outcome outcome)
{
    if (outcome == VendorCallLane::Refused)
        return QStringLiteral("上一笔银行卡交易仍在终端处理中，本次未发出。请先在终端上核实上一笔"
                              "是否已完成，稍后再试");
    // A 120000 ms limit reads as 120 seconds; qMax keeps a 500 ms limit from showing as 0.
    const int seconds = qMax(1, BankTerminal::timeLimitMs(operation) / 1000);
    switch (operation) {
    case BankTerminalRequest::Sale:
        return QStringLiteral("银行卡终端%1秒内未应答，本次按收款失败处理。请先在终端上核实顾客是否"
                              "已付款，再决定是否重新收款")
            .arg(seconds);
    case BankTerminalRequest::Refund:
        return QStringLiteral("银行卡终端%1秒内未应答，本次按退款失败处理。请先在终端上核实是否已"
                              "退款，再决定是否重新退款")
            .arg(seconds);
    default:
        return QStringLiteral("银行卡终端%1秒内未应答，请检查终端后再试").arg(seconds);
    }
}

} // namespace

BankTerminal::BankTerminal(QObject *parent)
    : QObject(parent)
{ }

// The lane drops the answer of an operation whose terminal has gone.
BankTerminal::~BankTerminal() = default;

// Only a port check uses the shorter vendor-call setting; sale, refund and settlement share the
// terminal-call one.
int BankTerminal::timeLimitMs(BankTerminalRequest::Operation operation)
{
    return Deploy::milliseconds(operation == BankTerminalRequest::ReadPort
            ? QStringLiteral("devices/vendorCallTimeoutSeconds")
            : QStringLiteral("devices/terminalCallTimeoutSeconds"));
}

void BankTerminal::runOnLane(
    const BankTerminalRequest &request, std::function<BankTerminalResult()> call)
{
    // Shared because the worker writes it on the lane's thread while the completion handler reads
    // it back here.
    auto result = std::make_shared<BankTerminalResult>();
    // Copied so neither lambda keeps a reference into the caller's request.
    const BankTerminalRequest::Operation operation = request.operation;
    VendorCallLane::lane(QStringLiteral("terminal"))
        .start(
            [call = std::move(call), result, operation] {
                *result = call();
                // For the log of a late answer: no card number.
                return QStringLiteral("银行卡终端操作%1%2,流水号%3 %4")
                    .arg(int(operation))
                    .arg(result->success ? QStringLiteral("成功") : QStringLiteral("失败"),
                        result->traceNumber, result->message);
            },
            timeLimitMs(operation), this,
            [this, result, operation](VendorCallLane::Outcome outcome) {
                // Refused or past its limit: the worker may still be filling *result, so a fresh
                // failed result is sent instead.
                if (outcome != VendorCallLane::Finished) {
                    BankTerminalResult failed;
                    failed.message = laneFailureText(operation, outcome);
                    POS_LOG(QStringLiteral("银行卡终端调用未完成:") + failed.message);
                    emit finished(failed);
                    return;
                }
                emit finished(*result);
            });
}

std::unique_ptr<BankTerminal> BankTerminal::create(const QString &type)
{
    // An empty std::function tests false, so setFactory with no factory brings back the makes
    // below.
    if (const Factory &factory = installedFactory())
        return factory(type);
    if (type == TlBankTerminal::TYPE)
        return std::make_unique<TlBankTerminal>();
    if (type == NewLandBankTerminal::TYPE)
        return std::make_unique<NewLandBankTerminal>();
    // Unknown type text gives null; callers must check before use.
    return nullptr;
}

void BankTerminal::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}
