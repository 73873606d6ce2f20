/*
 * Sets and clears the shop name and logged-in user that slips print, and reads a slip PDF's lines
 * in a normalised form that tests can compare as plain text.
 */
#include "support/slipbench.h"

#include "session/POS_App.h"

#include <QRegularExpression>

SlipBench::~SlipBench()
{
    POS_App::instance()->setPassport(Passport());
}

void SlipBench::useShopAndClerk(const QString &shopName, const QString &userName)
{
    QJsonObject terminal = CheckoutFixtures::terminal();
    terminal.insert("shop", QJsonObject { { "name", shopName } });
    CheckoutFixtures::useTerminal(terminal);
    POS_App::instance()->setPassport(Passport(QJsonObject { { "userName", userName } }));
}

QStringList slipLines(const QString &pdfPath)
{
    // After simplified(), a line made only of three or more hyphens becomes "---", so a rule of
    // any printed width compares equal.
    static const QRegularExpression rule(QStringLiteral("^-{3,}$"));
    QStringList lines;
    for (const QString &line : pdfLines(pdfPath)) {
        const QString text = line.simplified();
        lines.append(rule.match(text).hasMatch() ? QStringLiteral("---") : text);
    }
    return lines;
}
