// The work behind the sales screen's more menu, without its widgets: which entries a terminal is
// offered, the settlement of the bank-card terminal, and the shop settlement page on the cloud's
// web site (which edition's page the user gets, its address, and opening it in a browser). The
// window's menu slots hand their work to these.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVector>

class QJsonArray;

namespace MoreMenu {

// Whether the shelf-label entry is offered to a terminal of the tenant: its id is one of
// "menu/labelPrintTenantIds".
bool offersLabelPrint(const QString &tenantId);

// The message that refuses a settlement with the configured terminal make, or an empty text when
// the make's terminal can settle ("通联支付", "新大陆").
QString bankSettlementRefusal(const QString &bankPayType);
// The message after the terminal dialog ended with the result (non-zero: settled).
QString bankSettlementOutcome(int dialogResult);
// The bank-card settlement entry: the refusal, or the terminal's settlement in its wait dialog,
// then its outcome, each in a message box.
void settleBankCards();

// One row of the settlement page's edition table.
struct Edition
{
    QString applicationCode; // as the cloud names the product edition in "applicationCode"
    QString hostLabel;
    QString pathLabel;
};
// The edition table of the installation settings "settlement/edition1" to "3", in that order.
// A row that is not three non-empty comma-separated parts is left out (and logged).
QVector<Edition> editionTable();
// The "applicationCode" of each record of an application list, in order.
QStringList applicationCodes(const QJsonArray &applications);
// The page of the first row of the table whose code is granted, or an empty address when no row
// matches or the settings make no valid address of it. development: the "DEV" environment's page
// over plain http on the development host; every other page is https.
QUrl settlementPageAddress(
    const QVector<Edition> &table, const QStringList &granted, bool development);
// Starts the browser program with the address when one is named, else hands the address to the
// system's handler for web addresses. False when neither took it.
bool openInBrowser(const QUrl &address, const QString &browserProgram);
// The shop settlement entry: asks the cloud which applications the user may use (in the waiting
// dialog, which shows a failure until the cashier closes it) and opens the matching page. Nothing
// opens when the call fails or no edition matches.
void openShopSettlementPage();

} // namespace MoreMenu
