// The wallet payment service's client library: callCashBarSDKAndWaitResult answers the text
// commands "create", "query", "refund" and "qrcode" as the service would, keeping the payments it
// has seen by store_own_order_id. Every command must have its verb's number of "&"-fields (create
// 10, query 5, refund 6, qrcode 8), else it is answered "Command Error." and changes nothing. When
// the test has registered accounts, a command whose credentials match none is refused.
//
// What each verb plays is the test's choice ("approved" by default):
//   approved  create: "Pay Success.<order_sn>&<own id>", the payment paid; query: the payment;
//             refund: "Refund Success.R<order_sn>&<order_sn>" for a paid payment; qrcode:
//             "QRCode Success.<order_sn>&<own id>" and "qrcode.bmp" in save_path, the payment
//             waiting for the customer (fake_cashbar_customer_pays)
//   declined  "<Kind> Error.<number>&DECLINED&交易被拒绝"; a declined payment is not paid
//   late      create: "Pay Failure..." although the payment is paid
//   unpaid    create: "Pay Failure..." and the payment stays unpaid (query status "0")
//   garbled   a reply without any known prefix; a query's text after 13 characters is not JSON
// The journal masks the three credentials: each line is "<account> <verb> sign:***&***&***&..."
// with the label of the registered account they match, "-" when all three are empty and "?"
// otherwise; a credential field shows "***" when set and nothing when empty.
#include "fakedevice.h"
#include "payment/CashBarSdk.h"
#include "printing/QrEncoder.h"

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <type_traits>

namespace {

struct Payment
{
    std::string orderSn;
    std::string payWay;
    std::string status; // "1" paid, "0" not paid
    std::string fee;
    bool refunded = false;
};

struct Account
{
    std::string label;
    std::string storeId;
    std::string appId;
    std::string appKey;
};

std::mutex stateMutex;
std::map<std::string, std::string> scenarios; // by verb; "" for every verb
std::map<std::string, Payment> payments; // by store_own_order_id
std::vector<Account> accounts;
std::string wechatPayWay = "WECHAT";
std::string payWayOverride;
bool statusAsNumber = false;
unsigned long orderCounter = 0;
std::set<std::string> heldVerbs;
std::string paymentText;
FakeJournal journal;
FakeGate gate;

thread_local std::string reply;

std::vector<std::string> splitFields(const std::string &text)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('&', start);
        fields.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

std::string joinFields(const std::vector<std::string> &fields)
{
    std::string text;
    for (size_t i = 0; i < fields.size(); ++i)
        text += (i ? "&" : "") + fields[i];
    return text;
}

size_t fieldCount(const std::string &verb)
{
    static const std::map<std::string, size_t> counts { { "create", 10 }, { "query", 5 },
        { "refund", 6 }, { "qrcode", 8 } };
    const auto count = counts.find(verb);
    return count == counts.end() ? 0 : count->second;
}

std::string scenarioOf(const std::string &verb)
{
    auto scenario = scenarios.find(verb);
    if (scenario == scenarios.end())
        scenario = scenarios.find(std::string());
    return scenario == scenarios.end() ? std::string("approved") : scenario->second;
}

// The account label of the credentials (state locked).
std::string accountOf(const std::vector<std::string> &fields)
{
    if (fields[0].empty() && fields[1].empty() && fields[2].empty())
        return "-";
    for (const Account &account : accounts) {
        if (account.storeId == fields[0] && account.appId == fields[1]
            && account.appKey == fields[2])
            return account.label;
    }
    return "?";
}

std::string payWayOf(const std::string &payMethod)
{
    return payMethod == "WECHAT" ? wechatPayWay : payMethod;
}

std::string newOrderSn()
{
    return "7895" + std::to_string(++orderCounter);
}

std::string errorReply(
    const std::string &kind, const std::string &number, const char *code, const char *text)
{
    return kind + " Error." + number + "&" + code + "&" + text;
}

// A 24-bit BMP of the QR symbol of the text, 4 pixels a module with a four-module quiet zone.
bool writeQrPicture(const std::string &path, const std::string &text)
{
    auto encoder = std::make_unique<QrEncoder>();
    if (!encoder->encode(1, 0, true, -1, text.c_str(), static_cast<int>(text.size())))
        return false;
    const int scale = 4;
    const int quiet = 4;
    const int side = (encoder->symbolSize + 2 * quiet) * scale;
    const int rowBytes = (side * 3 + 3) / 4 * 4;
    const unsigned imageBytes = static_cast<unsigned>(rowBytes * side);
    std::string file;
    auto put16 = [&file](unsigned value) {
        file += static_cast<char>(value & 0xFF);
        file += static_cast<char>((value >> 8) & 0xFF);
    };
    auto put32 = [&](unsigned value) {
        put16(value & 0xFFFF);
        put16(value >> 16);
    };
    file += "BM";
    put32(54 + imageBytes);
    put32(0);
    put32(54);
    put32(40);
    put32(static_cast<unsigned>(side));
    put32(static_cast<unsigned>(side));
    put16(1);
    put16(24);
    put32(0);
    put32(imageBytes);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (int row = side - 1; row >= 0; --row) { // bottom-up
        std::string line;
        for (int column = 0; column < side; ++column) {
            const int x = column / scale - quiet;
            const int y = row / scale - quiet;
            const bool dark = x >= 0 && y >= 0 && x < encoder->symbolSize && y < encoder->symbolSize
                && encoder->modules[x][y];
            line.append(3, dark ? '\0' : '\xFF');
        }
        line.append(static_cast<size_t>(rowBytes - side * 3), '\0');
        file += line;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}

std::string queryReply(const Payment &payment)
{
    const std::string status = statusAsNumber ? payment.status : "\"" + payment.status + "\"";
    const std::string payWay = payWayOverride.empty() ? payment.payWay : payWayOverride;
    return "Query Success{\"data\":{\"status\":" + status + ",\"order_sn\":\"" + payment.orderSn
        + "\",\"pay_way\":\"" + payWay + "\"}}";
}

// The answer to one well-formed command (state locked).
std::string answer(
    const std::string &verb, const std::vector<std::string> &fields, const std::string &scenario)
{
    if (verb == "create") {
        const std::string &own = fields[6];
        const std::string &method = fields[7];
        const std::string &fee = fields[8];
        if (scenario == "garbled")
            return "#?%garbled reply%?#";
        if (scenario == "declined") {
            payments[own] = { std::string(), payWayOf(method), "0", fee };
            return errorReply("Pay", own, "DECLINED", "交易被拒绝");
        }
        const std::string orderSn = newOrderSn();
        if (scenario == "unpaid") {
            payments[own] = { orderSn, payWayOf(method), "0", fee };
            return "Pay Failure." + own + "&USERPAYING&等待用户付款";
        }
        payments[own] = { orderSn, payWayOf(method), "1", fee };
        if (scenario == "late")
            return "Pay Failure." + own + "&TIMEOUT&支付结果未知";
        return "Pay Success." + orderSn + "&" + own;
    }
    if (verb == "query") {
        const std::string &orderSn = fields[3];
        const std::string &own = fields[4];
        if (scenario == "garbled")
            return "Query Success<html>busy</html>";
        auto payment = payments.end();
        if (orderSn.empty()) {
            payment = payments.find(own);
        } else {
            for (auto it = payments.begin(); it != payments.end(); ++it) {
                if (it->second.orderSn == orderSn)
                    payment = it;
            }
        }
        if (payment == payments.end() || scenario == "declined")
            return errorReply("Query", own, "NOT_FOUND", "订单不存在");
        return queryReply(payment->second);
    }
    if (verb == "refund") {
        const std::string &orderSn = fields[3];
        if (scenario == "garbled")
            return "#?%garbled reply%?#";
        if (scenario == "declined")
            return errorReply("Refund", orderSn, "DECLINED", "退款被拒绝");
        for (auto &entry : payments) {
            Payment &payment = entry.second;
            if (!orderSn.empty() && payment.orderSn == orderSn && payment.status == "1"
                && !payment.refunded) {
                payment.refunded = true;
                return "Refund Success.R" + orderSn + "&" + orderSn + "&" + fields[5];
            }
        }
        return errorReply("Refund", orderSn, "NOT_FOUND", "订单不存在或未支付");
    }
    // qrcode
    const std::string &own = fields[4];
    const std::string &method = fields[5];
    const std::string &fee = fields[6];
    if (scenario == "garbled")
        return "#?%garbled reply%?#";
    if (scenario != "approved")
        return errorReply("QRCode", own, "QR_FAILED", "二维码生成失败");
    if (!writeQrPicture(fields[7] + "qrcode.bmp", method + ":" + own + ":" + fee))
        return errorReply("QRCode", own, "QR_FAILED", "二维码保存失败");
    Payment &payment = payments[own];
    if (payment.status != "1")
        payment = { newOrderSn(), payWayOf(method), "0", fee };
    return "QRCode Success." + payment.orderSn + "&" + own;
}

} // namespace

FAKE_EXPORT void setNeedUICashBarSDK(int needUi)
{
    journal.add("setNeedUICashBarSDK(" + std::to_string(needUi) + ")");
}
static_assert(std::is_same<decltype(&setNeedUICashBarSDK), CashBarSetNeedUiFn>::value, "setNeedUi");

// The build without it stands for a library of another version that lacks one entry point.
#ifndef FAKE_CASHBAR_WITHOUT_BOOT
FAKE_EXPORT void bootCashBarSDK()
{
    journal.add("bootCashBarSDK()");
}
static_assert(std::is_same<decltype(&bootCashBarSDK), CashBarBootFn>::value, "boot");
#endif

FAKE_EXPORT const char *callCashBarSDKAndWaitResult(const char *command)
{
    const std::string text = command ? command : "";
    const size_t sign = text.find(" sign:");
    const std::string verb = sign == std::string::npos ? std::string() : text.substr(0, sign);
    std::vector<std::string> fields
        = splitFields(sign == std::string::npos ? std::string() : text.substr(sign + 6));
    const bool wellFormed = fieldCount(verb) != 0 && fields.size() == fieldCount(verb);

    std::string account;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        account = wellFormed ? accountOf(fields) : std::string("?");
    }
    std::vector<std::string> masked = fields;
    for (size_t i = 0; i < 3 && i < masked.size(); ++i)
        masked[i] = masked[i].empty() ? std::string() : std::string("***");
    journal.add(account + " " + (sign == std::string::npos ? std::string("?") : verb)
        + " sign:" + joinFields(masked));
    if (!wellFormed) {
        reply = "Command Error.&BAD_COMMAND&命令格式错误";
        return reply.c_str();
    }

    bool held;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        held = heldVerbs.count(verb) != 0;
    }
    if (held)
        gate.pass();

    std::lock_guard<std::mutex> lock(stateMutex);
    if (!accounts.empty() && (account == "?" || account == "-")) {
        const std::string number = verb == "refund" || verb == "query" ? fields[3]
            : verb == "create"                                         ? fields[6]
                                                                       : fields[4];
        reply = errorReply(verb == "create" ? "Pay"
                : verb == "refund"          ? "Refund"
                : verb == "query"           ? "Query"
                                            : "QRCode",
            number, "AUTH", "商户认证失败");
        return reply.c_str();
    }
    reply = answer(verb, fields, scenarioOf(verb));
    return reply.c_str();
}
static_assert(std::is_same<decltype(&callCashBarSDKAndWaitResult), CashBarCallFn>::value, "call");

// Forgets payments, accounts, scenarios and the journal; lets held calls go.
FAKE_EXPORT void fake_cashbar_reset()
{
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        scenarios.clear();
        payments.clear();
        accounts.clear();
        wechatPayWay = "WECHAT";
        payWayOverride.clear();
        statusAsNumber = false;
        heldVerbs.clear();
    }
    journal.clear();
    gate.setHeld(false);
}

// What a verb ("create", "query", "refund", "qrcode"; "" for every verb without its own) plays:
// "approved", "declined", "late", "unpaid" or "garbled".
FAKE_EXPORT void fake_cashbar_set_scenario(const char *verb, const char *scenario)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    scenarios[verb ? verb : ""] = scenario ? scenario : "approved";
}

// How the service names WeChat payments in look-ups ("WECHAT" or "WEIXIN").
FAKE_EXPORT void fake_cashbar_set_wechat_pay_way(const char *payWay)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    wechatPayWay = payWay ? payWay : "WECHAT";
}

// Look-ups report this pay_way for every payment ("" for each payment's own).
FAKE_EXPORT void fake_cashbar_set_pay_way_override(const char *payWay)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    payWayOverride = payWay ? payWay : "";
}

// Look-ups give "status" as a JSON number instead of a text.
FAKE_EXPORT void fake_cashbar_set_status_as_number(int on)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    statusAsNumber = on != 0;
}

// A shop account of the service; once one is registered, commands must carry one's credentials.
FAKE_EXPORT void fake_cashbar_add_account(
    const char *label, const char *storeId, const char *appId, const char *appKey)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    accounts.push_back({ label, storeId, appId, appKey });
}

// The customer pays the QR code (or any payment) of that store_own_order_id with the wallet named
// payWay in look-ups.
FAKE_EXPORT void fake_cashbar_customer_pays(const char *storeOwnOrderId, const char *payWay)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    Payment &payment = payments[storeOwnOrderId];
    if (payment.orderSn.empty())
        payment.orderSn = newOrderSn();
    payment.payWay = payWay;
    payment.status = "1";
}

// "<order_sn>,<pay_way>,<status>,<fee>,<refunded 0/1>" of the payment, empty when there is none.
FAKE_EXPORT const char *fake_cashbar_payment(const char *storeOwnOrderId)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    const auto payment = payments.find(storeOwnOrderId);
    paymentText = payment == payments.end()
        ? std::string()
        : payment->second.orderSn + "," + payment->second.payWay + "," + payment->second.status
            + "," + payment->second.fee + "," + (payment->second.refunded ? "1" : "0");
    return paymentText.c_str();
}

FAKE_EXPORT const char *fake_cashbar_journal()
{
    return journal.text();
}

FAKE_EXPORT void fake_cashbar_clear_journal()
{
    journal.clear();
}

namespace {
// Returns whether any verb is held.
bool setHeldVerbs(const char *verbs)
{
    std::set<std::string> held;
    std::stringstream list(verbs ? verbs : "");
    std::string verb;
    while (std::getline(list, verb, ','))
        held.insert(verb);
    std::lock_guard<std::mutex> lock(stateMutex);
    heldVerbs = held;
    return !held.empty();
}
} // namespace

// The verbs whose commands wait in the library (comma-separated, e.g. "create"; "" for none) until
// fake_cashbar_release; the journal has them before they wait. Holding none lets the waiting ones
// go.
FAKE_EXPORT void fake_cashbar_hold(const char *verbs)
{
    gate.setHeld(setHeldVerbs(verbs));
}

// As fake_cashbar_hold for the commands still to come, while the commands waiting now keep waiting
// until fake_cashbar_release.
FAKE_EXPORT void fake_cashbar_hold_new(const char *verbs)
{
    (void)setHeldVerbs(verbs);
}

// The commands waiting now go on.
FAKE_EXPORT void fake_cashbar_release()
{
    gate.releaseWaiting();
}

FAKE_EXPORT int fake_cashbar_waiting()
{
    return gate.waiting();
}
