#include "support/paymentfixtures.h"

#include "session/POS_App.h"

#include <QPushButton>
#include <QtTest>

namespace PaymentFixtures {

QJsonObject account(const QString &capitalAccountId, const QString &type, const QString &name)
{
    return QJsonObject { { "id", capitalAccountId }, { "capitalAccountId", capitalAccountId },
        { "capitalAccountType", type }, { "capitalAccountName", name } };
}

QJsonObject shopDetail()
{
    const QJsonArray accounts { account("6001", "CASH", "现金"), account("7001", "MALL", "商场卡A"),
        account("7101", "OTHER", "挂账"), account("7201", "TAKEOUT", "美团账户"),
        account("7002", "MALL", "商场卡B"), account("7202", "TAKEOUT", "饿了么账户"),
        account("7102", "OTHER", "员工餐"), account("7203", "TAKEOUT", "自营外卖") };
    const QJsonArray links { QJsonObject { { "id", "7201" }, { "takeoutId", "8001" } },
        QJsonObject { { "id", "7202" }, { "takeoutId", "8002" } } };
    const QJsonArray platforms { QJsonObject { { "id", "8001" }, { "code", "meituan" } },
        QJsonObject { { "id", "8002" }, { "code", "eleme" } } };
    return QJsonObject { { "pos", QJsonObject { { "id", "1201" } } },
        { "shopAccountList", accounts }, { "capitalAccountList", links },
        { "takeoutList", platforms } };
}

void useDetail(const QJsonObject &detail)
{
    POS_App::instance()->setPosDetail(PosDetail(detail));
}

void pressKeys(QWidget *dialog, const QString &script)
{
    static const QMap<QString, QString> names { { "00", "btn_num00" }, { ".", "btn_dot" },
        { "<", "btn_Backspace" }, { "C", "btn_reset" }, { "E", "btn_enter" },
        { "X", "btn_cancel" } };
    const QStringList tokens = script.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &token : tokens) {
        const QString name = names.value(token, QStringLiteral("btn_num") + token);
        auto *button = dialog->findChild<QPushButton *>(name);
        QVERIFY2(button, qPrintable(QStringLiteral("no key button ") + name));
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

} // namespace PaymentFixtures
