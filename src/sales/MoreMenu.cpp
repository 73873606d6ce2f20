/*
 * Carries out three more-menu entries. The label-print entry is offered only to tenants in a
 * deployment list. Bank settlement refuses any terminal make but two before it opens the terminal
 * dialog. For the shop settlement page, the cloud's list of granted applications is fetched behind
 * a waiting dialog. editionTable and applicationCodes then feed settlementPageAddress, and a
 * non-empty result goes to openInBrowser with the platform's browser path.
 */
#include "sales/MoreMenu.h"

#include "api/ApiEnvironment.h"
#include "api/POS_Dlg_Http.h"
#include "api/POS_Http.h"
#include "config/DeviceConfig.h"
#include "core/deploy.h"
#include "core/logging.h"
#include "devices/POS_Dlg_Bank_Universal.h"
#include "dialogs/POS_Dlg_Message.h"
#include "platform/platform.h"
#include "records/LoginRecords.h"

#include <QDesktopServices>
#include <QJsonArray>

namespace MoreMenu {

namespace {

// %1 takes the edition's pathLabel: pathLabel "p" gives "/p/shop/settlementrenew/indexrenew".
const QString PAGE_PATH = QStringLiteral("/%1/shop/settlementrenew/indexrenew");

void tell(const QString &text)
{
    POS_Dlg_Message(QStringLiteral("提示"), text).show(POS_Dlg_Message::Ok, true);
}

} // namespace

bool offersLabelPrint(const QString &tenantId)
{
    return Deploy::listContains(QStringLiteral("menu/labelPrintTenantIds"), tenantId);
}

QString bankSettlementRefusal(const QString &bankPayType)
{
    // Only these two exact texts pass; any other make, an empty one included, gets the refusal.
    if (bankPayType == QStringLiteral("通联支付") || bankPayType == QStringLiteral("新大陆"))
        return QString();
    return QStringLiteral("未设置银行卡支付方式, 不能使用银行卡结算!");
}

QString bankSettlementOutcome(int dialogResult)
{
    return dialogResult != 0 ? QStringLiteral("银行卡结算成功!")
                             : QStringLiteral("银行卡结算失败!");
}

void settleBankCards()
{
    const QString make = bankPayType();
    const QString refusal = bankSettlementRefusal(make);
    if (!refusal.isEmpty()) {
        tell(refusal);
        return;
    }
    // settle() is called before exec() runs the dialog, and the dialog's result alone picks the
    // success or failure message.
    POS_Dlg_Bank_Universal dialog(make, false, nullptr);
    dialog.settle();
    tell(bankSettlementOutcome(dialog.exec()));
}

QVector<Edition> editionTable()
{
    QVector<Edition> table;
    // Rows are read 1, 2, 3 in turn, so their order in the table is the order in which
    // settlementPageAddress tries them.
    for (int row = 1; row <= 3; ++row) {
        const QString key = QStringLiteral("settlement/edition%1").arg(row);
        // "a, b, c" gives three trimmed parts; "a,b" or "a,b,c,d" does not give three, so the
        // edition stays empty and is skipped below.
        const QStringList parts = Deploy::value(key).split(QLatin1Char(','));
        Edition edition;
        if (parts.size() == 3) {
            edition.applicationCode = parts.at(0).trimmed();
            edition.hostLabel = parts.at(1).trimmed();
            edition.pathLabel = parts.at(2).trimmed();
        }
        if (edition.applicationCode.isEmpty() || edition.hostLabel.isEmpty()
            || edition.pathLabel.isEmpty()) {
            // Only a setting that has text is logged as invalid; an unset row is skipped silently.
            if (!Deploy::value(key).trimmed().isEmpty())
                POS_LOG(QStringLiteral("门店结算版本设置 %1 无效,不使用: %2")
                            .arg(key, Deploy::value(key)));
            continue;
        }
        table.append(edition);
    }
    return table;
}

QStringList applicationCodes(const QJsonArray &applications)
{
    QStringList codes;
    for (const ApplicationInfo &application : JsonField::recordList<ApplicationInfo>(applications))
        codes.append(application.getApplicationCode());
    return codes;
}

QUrl settlementPageAddress(
    const QVector<Edition> &table, const QStringList &granted, bool development)
{
    for (const Edition &edition : table) {
        if (!granted.contains(edition.applicationCode))
            continue;
        // Only the first row granted counts, whether or not its address is usable.
        QString host;
        // The development pattern's "%1" becomes the host label: pattern "%1.t" with label "a"
        // gives "a.t". Otherwise the label is joined to the domain with a dot: "a" and "b.c" give
        // "a.b.c".
        if (development) {
            host = Deploy::value(QStringLiteral("settlement/devHostPattern")).trimmed();
            host.replace(QStringLiteral("%1"), edition.hostLabel);
        } else {
            host = edition.hostLabel + QLatin1Char('.')
                + Deploy::value(QStringLiteral("settlement/domain")).trimmed();
        }
        QUrl address;
        address.setScheme(development ? QStringLiteral("http") : QStringLiteral("https"));
        // With StrictMode an invalid host is not set, so the empty-host check below catches it
        // instead of building a wrong address.
        address.setHost(host, QUrl::StrictMode);
        address.setPath(PAGE_PATH.arg(edition.pathLabel), QUrl::DecodedMode);
        if (address.host().isEmpty() || !address.isValid()) {
            POS_LOG(QStringLiteral("门店结算页面地址无效: 主机 %1").arg(host));
            return QUrl();
        }
        return address;
    }
    return QUrl();
}

bool openInBrowser(const QUrl &address, const QString &browserProgram)
{
    // The named program gets the fully encoded text of the address rather than the QUrl.
    if (!browserProgram.isEmpty())
        return Platform::startBrowser(browserProgram, address.toString(QUrl::FullyEncoded));
    return QDesktopServices::openUrl(address);
}

void openShopSettlementPage()
{
    POS_Dlg_Http wait(ApplicationAllListByUserIdGetRequest::methodName(), QJsonObject(),
        QStringLiteral("结算获取中……"), true);
    // A non-zero result from the call ends the entry without opening anything.
    if (wait.execPost(1) != 0)
        return;
    const QUrl address = settlementPageAddress(editionTable(),
        applicationCodes(wait.getHttp()->result()), API_ENV_NAME == QLatin1String("DEV"));
    if (!address.isEmpty())
        openInBrowser(address, Platform::browserPath());
}

} // namespace MoreMenu
