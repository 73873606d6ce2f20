/*
 * Fixtures for the checkout tests: payment lines and capital accounts written as colon-separated
 * specs, terminal records, cart lines, order heads and members built as JSON records.
 * scriptPaymentDialogs installs a PaymentDialogs factory whose dialogs all share one
 * PaymentScript; each dialog call records what was offered and whether the checkout was dimmed,
 * then returns the answer preset in the script. Helpers find the dimming layer, place widgets in
 * the payment grid, click widgets and answer message boxes through DialogDriver.
 * CheckoutEnvironment clears both config files and installs an empty terminal on construction, and
 * undoes the driver, factory and terminal on destruction.
 */
#include "support/checkoutfixtures.h"

#include "api/APITest.h"
#include "checkout/DimmingLayer.h"
#include "config/DeviceConfig.h"
#include "config/PosConfig.h"
#include "core/helpers.h"
#include "dialogs/POS_Dlg_Message.h"
#include "session/POS_App.h"
#include "support/dialogdriver.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QWidget>
#include <QtTest>

namespace CheckoutFixtures {

Money money(const QString &text)
{
    return Money::parseOrZero(text);
}

PaymentLineCreateRequest *makeLine(const QString &spec)
{
    // QStringList::value gives an empty text for a missing field: "CASH:CASH:80.00:20.00" sets
    // type, method, amount 80.00 and return 20.00, "VOUCHER::10" sets no method, and "CASH" alone
    // gets its amount from an empty text.
    const QStringList fields = spec.split(QLatin1Char(':'));
    auto *line = new PaymentLineCreateRequest;
    line->setType(fields.value(0));
    if (!fields.value(1).isEmpty())
        line->setPaymentMethod(fields.value(1));
    line->setAmount(money(fields.value(2)));
    if (fields.size() > 3)
        line->setReturnAmount(money(fields.at(3)));
    if (fields.size() > 4)
        line->setPointUsed(fields.at(4).toDouble());
    return line;
}

void addLines(PaymentHeadCreateRequest &payment, const QStringList &specs)
{
    for (const QString &spec : specs)
        payment.addPaymentLine(makeLine(spec));
}

QStringList lineSummary(const PaymentHeadCreateRequest &payment)
{
    QStringList summary;
    // Each entry is the type and the amount's text, e.g. "CASH:80.00", in the aggregate's line
    // order.
    for (const PaymentLineCreateRequest &line : payment.getPaymentLines())
        summary.append(line.getType() + QLatin1Char(':') + line.getAmount().text());
    return summary;
}

QJsonObject account(const QString &id, const QString &type, const QString &bankCode,
    const QString &integrationAccountId)
{
    // The id fills both id fields, and the name joins type and id, e.g. "CASH9001"; bank and
    // integration account are added only when given.
    QJsonObject object { { "id", id }, { "capitalAccountId", id }, { "capitalAccountType", type },
        { "capitalAccountName", type + id } };
    if (!bankCode.isEmpty())
        object.insert(QStringLiteral("bank"), QJsonObject { { "code", bankCode } });
    if (!integrationAccountId.isEmpty())
        object.insert(QStringLiteral("integrationAccountId"), integrationAccountId);
    return object;
}

QJsonArray accounts(const QStringList &specs)
{
    QJsonArray list;
    // Ids follow spec order from 9001: {"CASH", "THIRD_PAY:CODE:55"} gives 9001 as a plain cash
    // account and 9002 with bank code "CODE" and integration account "55".
    int id = 9001;
    for (const QString &spec : specs) {
        const QStringList fields = spec.split(QLatin1Char(':'));
        list.append(
            account(QString::number(id++), fields.value(0), fields.value(1), fields.value(2)));
    }
    return list;
}

QJsonObject terminal(const QJsonArray &shopAccounts, const QJsonObject &setting,
    const QStringList &integrationIds, const QJsonArray &orderChannels)
{
    QJsonArray integrations;
    // Integration n gets appKey "key"+n, appSecret "secret"+n and storeCode "store"+n.
    for (const QString &id : integrationIds)
        integrations.append(QJsonObject { { "id", id }, { "appKey", "key" + id },
            { "appSecret", "secret" + id }, { "storeCode", "store" + id } });
    // The terminal is always pos "3" of shop "7"; the other parts are passed through as given.
    return QJsonObject { { "pos", QJsonObject { { "id", "3" }, { "shopId", "7" } } },
        { "setting", setting }, { "shopAccountList", shopAccounts },
        { "integrationAccountList", integrations }, { "orderChannelList", orderChannels } };
}

void useTerminal(const QJsonObject &terminal)
{
    POS_App::instance()->setPosDetail(PosDetail(terminal));
}

OrderLineCreateRequest goodsLine(
    const QString &itemId, double price, double quantity, const QString &name)
{
    OrderLineCreateRequest line;
    ItemForRetail goods;
    goods.setId(itemId);
    goods.setEnableAmountBuy(true);
    line.setItemForRetail(goods);
    line.setItemId(itemId);
    line.setItemName(name.isEmpty() ? QStringLiteral("商品") + itemId : name);
    line.setListPrice(price);
    line.setUnitPrice(price);
    line.setQuantity(quantity);
    // The amount is price times quantity: 6.5 at quantity 2 gives 13.
    line.setAmount(price * quantity);
    return line;
}

OrderHeadCreateRequest head(double revenueAmount, std::optional<double> revenuePoint)
{
    OrderHeadCreateRequest orderHead;
    orderHead.setRevenueAmount(Money::fromYuan(revenueAmount));
    // Total and revenue are the same amount; the revenue point is set only when a value is given.
    orderHead.setTotalAmount(Money::fromYuan(revenueAmount));
    if (revenuePoint)
        orderHead.setRevenuePoint(*revenuePoint);
    return orderHead;
}

NativeMember member(const QString &id, double point, const QString &ruleType)
{
    QJsonObject object { { "id", id }, { "name", "张三" }, { "balance", 88.5 }, { "point", point },
        { "couponEntityList",
            QJsonArray { QJsonObject { { "id", "1" } }, QJsonObject { { "id", "2" } } } } };
    // Level and point rule are added only together, and only for a non-empty ruleType.
    if (!ruleType.isEmpty()) {
        object.insert(QStringLiteral("level"),
            QJsonObject { { "ruleType", ruleType }, { "amount", 10.0 }, { "point", 2.0 } });
        object.insert(QStringLiteral("pointRule"),
            QJsonObject { { "point", 100.0 }, { "amount", 1.0 }, { "maxPercent", 50 } });
    }
    return NativeMember(object);
}

namespace {

// Each override records its name and arguments through opened() and then returns the matching
// script field; an empty optional there is the cancelled dialog. The shared script outlives every
// dialog the factory makes.
class ScriptedPaymentDialogs : public PaymentDialogs
{
public:
    explicit ScriptedPaymentDialogs(std::shared_ptr<PaymentScript> script)
        : script(std::move(script))
    { }

    std::optional<Vouchers> payGroup(Money amountDue) override
    {
        opened(QStringLiteral("group ") + amountDue.text());
        return script->vouchers;
    }
    std::optional<Points> payPoint(const QString &freePoints, Money amountDue, Money ruleAmount,
        const QString &rulePoints, const QString &maxPercent) override
    {
        opened(QStringList { QStringLiteral("point"), freePoints, amountDue.text(),
            ruleAmount.text(), rulePoints, maxPercent }
                   .join(QLatin1Char(' ')));
        return script->points;
    }

    std::optional<Cash> payCash(Money amountDue) override
    {
        opened(QStringLiteral("cash ") + amountDue.text());
        return script->cash;
    }
    std::optional<Bank> payBank(const QString &orderId, Money amountDue) override
    {
        opened(QStringLiteral("bank %1 %2").arg(orderId, amountDue.text()));
        return script->bank;
    }
    std::optional<QString> payOnTerminal(const QString &orderId, Money amount) override
    {
        opened(QStringLiteral("terminal %1 %2").arg(orderId, amount.text()));
        return script->terminalTrace;
    }
    std::optional<TerminalRefund> refundOnTerminal(
        const QString &orderId, Money amount, const QString &traceNumber) override
    {
        opened(QStringLiteral("terminal refund %1 %2 %3").arg(orderId, amount.text(), traceNumber));
        return script->terminalRefund;
    }
    std::optional<Cash> refundCash(Money amountDue) override
    {
        opened(QStringLiteral("cash refund ") + amountDue.text());
        return script->cash;
    }
    std::optional<Bank> refundBank(const QString &orderId, Money amountDue) override
    {
        opened(QStringLiteral("bank refund %1 %2").arg(orderId, amountDue.text()));
        return script->bank;
    }
    std::optional<Mall> refundMall(Money amountDue) override
    {
        opened(QStringLiteral("mall refund ") + amountDue.text());
        return script->mall;
    }
    std::optional<Money> payCard(Money balance, Money amountDue, const QString &name,
        const QString &cardNumber, const QString &mobilePhone, const QString &birthday) override
    {
        opened(QStringLiteral("card ")
            + QStringList { balance.text(), amountDue.text(), name, cardNumber, mobilePhone,
                birthday }
                  .join(QLatin1Char('|')));
        // The card amount is kept as typed text and converted with money(), so a non-amount text
        // becomes 0 rather than a cancel.
        if (!script->card)
            return std::nullopt;
        return money(*script->card);
    }
    std::optional<Mall> payMall(Money amountDue) override
    {
        opened(QStringLiteral("mall ") + amountDue.text());
        return script->mall;
    }
    std::optional<PaymentLineCreateRequest> payOther(
        const PaymentLineCreateRequest &templateLine) override
    {
        opened(QStringLiteral("other ") + templateLine.getAmount().text());
        // Other-account and takeout dialogs both append their template, so templates holds both
        // kinds in call order.
        script->templates.append(templateLine);
        return script->other;
    }
    std::optional<PaymentLineCreateRequest> payTakeout(
        const PaymentLineCreateRequest &templateLine) override
    {
        opened(QStringLiteral("takeout ") + templateLine.getAmount().text());
        script->templates.append(templateLine);
        return script->takeout;
    }
    std::optional<Wallet> payWallet(
        quint64 orderId, Money amountDue, int payWay, bool switchAllowed) override
    {
        // The switch flag is written as 0 or 1.
        opened(QStringLiteral("wallet %1 %2 %3 %4")
                   .arg(orderId)
                   .arg(amountDue.text())
                   .arg(payWay)
                   .arg(int(switchAllowed)));
        return script->wallet;
    }
    void loadWalletCredentials(
        const QString &appId, const QString &appKey, const QString &storeId) override
    {
        script->credentials.append(QStringList { appId, appKey, storeId }.join(QLatin1Char(' ')));
        // Into the wallet client as well, so that a test of the log sees the whole way.
        PaymentDialogs::loadWalletCredentials(appId, appKey, storeId);
    }
    WalletRefund refundWallet(const QString &orderSn, Money amount, const QString &payMethod,
        const QString &waitText = QStringLiteral("退款处理中……")) override
    {
        // The waiting text is recorded before the offer, including the default one.
        script->walletRefundTexts.append(waitText);
        opened(QStringLiteral("wallet refund %1 %2 %3")
                   .arg(orderSn, PaymentDialogs::walletFee(amount), payMethod));
        return script->walletRefund;
    }

private:
    // The offer and the dimming state are appended together, so offered and dimmed stay aligned by
    // index, with dimming read at the moment the dialog opens.
    void opened(const QString &entry)
    {
        script->offered.append(entry);
        script->dimmed.append(checkoutDimmed());
    }

    std::shared_ptr<PaymentScript> script;
};

} // namespace

std::shared_ptr<PaymentScript> scriptPaymentDialogs()
{
    auto script = std::make_shared<PaymentScript>();
    // The lambda copies the shared pointer, so each dialog the factory creates writes into the
    // same script the caller holds.
    PaymentDialogs::setFactory(
        [script]() { return std::make_unique<ScriptedPaymentDialogs>(script); });
    return script;
}

void reset()
{
    PaymentDialogs::setFactory(nullptr);
}

PaymentDialogs::Vouchers vouchers(const QStringList &amounts)
{
    PaymentDialogs::Vouchers result;
    // {"10", "5"} gives codes V1 and V2, ids "1" and "2", summaries 券1 and 券2, and a group amount
    // of 15.00.
    for (int i = 0; i < amounts.size(); ++i) {
        const QString n = QString::number(i + 1);
        result.groupCodes.append(QJsonObject { { "code", "V" + n }, { "amount", amounts.at(i) },
            { "summary", QStringLiteral("券") + n }, { "id", n } });
        result.groupAmount += money(amounts.at(i));
    }
    return result;
}

bool checkoutDimmed()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // Only top-level POS_Dlg_Jiesuan windows count, and any one of them with its layer shown
        // is enough.
        if (!window->inherits("POS_Dlg_Jiesuan"))
            continue;
        const auto *layer = window->findChild<QLabel *>(QLatin1String(DimmingLayer::OBJECT_NAME));
        // isVisibleTo checks visibility relative to the dialog, so a layer shown inside it counts.
        if (layer && layer->isVisibleTo(window))
            return true;
    }
    return false;
}

PaymentLineCreateRequest accountLine(
    const QString &type, const QString &accountId, double amount, const QString &summary)
{
    PaymentLineCreateRequest line;
    line.setType(type);
    line.setPaymentMethod(type);
    // A null id is left out, while an empty but non-null id is still set; the summary follows the
    // same rule.
    if (!accountId.isNull())
        line.setCapitalAccountId(accountId);
    line.setAmount(Money::fromYuan(amount));
    if (!summary.isNull())
        line.setSummary(summary);
    return line;
}

QString gridCell(const QWidget &dialog, const QString &name)
{
    auto *grid = dialog.findChild<QGridLayout *>(QStringLiteral("gl_layout"));
    // A widget that is not found or not in the grid gives a negative index and the answer "none".
    const int index = grid->indexOf(dialog.findChild<QWidget *>(name));
    if (index < 0)
        return QStringLiteral("none");
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    // Only row and column are reported; spans are ignored.
    return QStringLiteral("%1,%2").arg(row).arg(column);
}

void showAndWait(QWidget *dialog)
{
    dialog->show();
    // QVERIFY records the failure and returns from this helper only, so the caller keeps running.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
}

void touch(QWidget *widget)
{
    QVERIFY2(widget, "no such widget");
    QVERIFY2(widget->isVisible(), qPrintable(widget->objectName() + " is not shown"));
    // The click lands at the widget's centre, after the checks that it exists and is shown.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

NoticeAnswer answerNotice(const QString &button)
{
    NoticeAnswer notice;
    // The flag is shared with the scheduled handler, so the value set when the box appears is read
    // through the returned notice.
    const std::shared_ptr<bool> dimmed = notice.dimmed;
    notice.answer = DialogDriver::onModal<POS_Dlg_Message>(
        [button, dimmed](POS_Dlg_Message *box, DialogDriver::Answer &answer) {
            *dimmed = checkoutDimmed();
            // Title and content are read before the button is clicked.
            answer.title = box->findChild<QLabel *>(QStringLiteral("lbl_title"))->text();
            answer.text = box->findChild<QLabel *>(QStringLiteral("lbl_content"))->text();
            DialogDriver::clickButton(box, button, answer);
        });
    return notice;
}

namespace {

void writeOrRemove(const QString &fileName, const QJsonObject &config)
{
    QFile file(fileName);
    // An empty config deletes the file instead of writing an empty object.
    if (config.isEmpty()) {
        file.remove();
        return;
    }
    // A file that cannot be opened or written aborts the whole test run through qFatal.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(QJsonDocument(config).toJson()) < 0)
        qFatal("cannot write %s", qPrintable(fileName));
}

} // namespace

void useDeviceConfig(const QJsonObject &config)
{
    writeOrRemove(QStringLiteral("pos.config"), config);
    loadConfig();
}

void usePosConfig(const QJsonObject &config)
{
    writeOrRemove(QStringLiteral("pos2.config"), config);
    PosConfig loaded;
    loadPosConfig(loaded);
}

CheckoutEnvironment::CheckoutEnvironment()
{
    // Both config files are removed and loaded as empty, and a terminal with no accounts is
    // installed.
    useDeviceConfig(QJsonObject());
    usePosConfig(QJsonObject());
    useTerminal(terminal());
}

CheckoutEnvironment::~CheckoutEnvironment()
{
    // Scheduled dialog answers are forgotten, then the payment dialog factory, then the terminal
    // record is replaced by an empty one.
    DialogDriver::reset();
    reset();
    POS_App::instance()->setPosDetail(PosDetail());
}

void answerUploadNetworkTestsAtOnce()
{
    // Every try answers at once, ignoring its arguments: it reports an answer after 1000
    // microseconds with the body "\"success\"".
    APITest::setTryFunction([](const QByteArray &, const QByteArray &, int, QByteArray *reply) {
        APITest::Try done;
        done.answered = true;
        done.microseconds = 1000;
        reply->append("\"success\"");
        return done;
    });
}

} // namespace CheckoutFixtures
