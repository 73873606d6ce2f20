// The capital account a payment is booked to, looked up in the terminal record's account list.
// Runs inside a POS_App.
#include "orders/paymentmethod.h"
#include "session/POS_App.h"
#include "support/testsetup.h"

#include <QJsonArray>
#include <QThread>
#include <QtTest>

namespace {

// Builds one entry of the terminal's account list, with the capital account id being the entry id
// prefixed with "C" (accountOf("4", ...) gives "C4"). The "bank" object is added only for a
// non-null code, so the default argument yields an account with no bank at all.
QJsonObject accountOf(const QString &id, const QString &type, const QString &bankCode = QString())
{
    QJsonObject account { { "id", id }, { "capitalAccountId", "C" + id },
        { "capitalAccountType", type } };
    if (!bankCode.isNull())
        account.insert("bank", QJsonObject { { "code", bankCode } });
    return account;
}

} // namespace

class TestPaymentMethod : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test, so every test starts from this list. Lookups take the first match in
    // list order: entry 7 repeats entry 4's type and code, and entry 6 differs from them only in
    // letter case. The final element is a plain string, not an object, and a lookup that finds
    // nothing walks past it.
    void init()
    {
        const QJsonArray accounts { accountOf("1", "CASH"), accountOf("2", "CASH", "ICBC"),
            accountOf("3", "THIRD_PAY", "WECHAT"), accountOf("4", "THIRD_PAY", "ALIPAY"),
            accountOf("5", "BANK", "ICBC"), accountOf("6", "THIRD_PAY", "alipay"),
            accountOf("7", "THIRD_PAY", "ALIPAY"), QJsonValue("not an account") };
        POS_App::instance()->setPosDetail(
            PosDetail(QJsonObject { { "shopAccountList", accounts } }));
    }

    void firstMatchInListOrder_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("id"); // empty: no account
        QTest::newRow("first of two cash accounts") << "CASH"
                                                    << ""
                                                    << "1";
        // With an empty code any bank qualifies, so the first THIRD_PAY entry, 3, wins over 4, 6
        // and 7.
        QTest::newRow("empty code takes any bank") << "THIRD_PAY"
                                                   << ""
                                                   << "3";
        // A code skips entry 3 (WECHAT) and stops at 4, never reaching the duplicate 7.
        QTest::newRow("code skips another bank") << "THIRD_PAY"
                                                 << "ALIPAY"
                                                 << "4";
        QTest::newRow("wechat") << "THIRD_PAY"
                                << "WECHAT"
                                << "3";
        // Only entry 6 carries the lowercase code, so it is found, and 4 and 7 are not.
        QTest::newRow("bank code is case-sensitive") << "THIRD_PAY"
                                                     << "alipay"
                                                     << "6";
        QTest::newRow("no such bank code") << "THIRD_PAY"
                                           << "Alipay"
                                           << "";
        // Entry 1 has no bank object, so a non-empty code excludes it and the lookup goes on to
        // entry 2, whose bank code is ICBC.
        QTest::newRow("code on an account without bank") << "CASH"
                                                         << "ICBC"
                                                         << "2";
        QTest::newRow("bank card") << "BANK"
                                   << ""
                                   << "5";
        QTest::newRow("type is case-sensitive") << "cash"
                                                << ""
                                                << "";
        QTest::newRow("type nobody has") << "MALL"
                                         << ""
                                         << "";
        // WECHAT exists only on a THIRD_PAY entry, so type and code must both match on the same
        // account.
        QTest::newRow("code of another type") << "BANK"
                                              << "WECHAT"
                                              << "";
    }
    // A found account must carry its prefixed capital account id and the requested type. A miss is
    // not an error: it returns a CapitalAccount with empty json, whose getters give empty strings.
    void firstMatchInListOrder()
    {
        QFETCH(QString, type);
        QFETCH(QString, code);
        QFETCH(QString, id);
        const CapitalAccount account = findPaymentMethod(type, code);
        QCOMPARE(account.getId(), id);
        if (id.isEmpty()) {
            QVERIFY(account.json.isEmpty());
            QCOMPARE(account.getCapitalAccountId(), QString());
        } else {
            QCOMPARE(account.getCapitalAccountId(), "C" + id);
            QCOMPARE(account.getCapitalAccountType(), type);
        }
    }

    // Replaces the detail with one lacking "shopAccountList". Because init restores the list
    // before the next test, this affects only this test.
    void noAccountList()
    {
        POS_App::instance()->setPosDetail(PosDetail(QJsonObject { { "pos", QJsonObject() } }));
        // Called with the type only, relying on the default code; without a list the result is an
        // empty account.
        QVERIFY(findPaymentMethod(QStringLiteral("CASH")).json.isEmpty());
    }

    // The capital account of a delivery platform: account -> "takeoutId" -> the first platform of
    // that id -> its code.
    void takeoutCapitalAccount_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("id");
        // Platform "meituan" has id 11. Accounts 9101 and 9102 both point to it, and the earlier
        // 9101 is returned; 9100 points to id 99, which no platform has.
        QTest::newRow("first account of the platform") << "meituan"
                                                       << "9101";
        QTest::newRow("platform of a later account") << "eleme"
                                                     << "9103";
        // Id 13 belongs to "baidu" first and "koubei" second. Account 9104 with takeoutId 13
        // therefore resolves to baidu, and koubei gets nothing.
        QTest::newRow("only the first platform of an id counts") << "koubei"
                                                                 << "";
        QTest::newRow("platform without account") << "daojia"
                                                  << "";
        QTest::newRow("code is case-sensitive") << "Meituan"
                                                << "";
        // The last platform has an empty code and no id, yet an empty code still finds no account.
        QTest::newRow("empty code never matches") << ""
                                                  << "";
    }
    // The detail is passed in directly rather than read from POS_App, so this lookup does not
    // depend on init's list.
    void takeoutCapitalAccount()
    {
        QFETCH(QString, code);
        QFETCH(QString, id);
        const QJsonObject detail { { "takeoutList",
                                       QJsonArray {
                                           QJsonObject { { "id", "11" }, { "code", "meituan" } },
                                           QJsonObject { { "id", "12" }, { "code", "eleme" } },
                                           QJsonObject { { "id", "13" }, { "code", "baidu" } },
                                           QJsonObject { { "id", "13" }, { "code", "koubei" } },
                                           QJsonObject { { "id", "14" }, { "code", "daojia" } },
                                           QJsonObject { { "code", "" } } } },
            { "capitalAccountList",
                QJsonArray { QJsonObject { { "id", "9100" }, { "takeoutId", "99" } },
                    QJsonObject { { "id", "9101" }, { "takeoutId", "11" } },
                    QJsonObject { { "id", "9102" }, { "takeoutId", "11" } },
                    QJsonObject { { "id", "9103" }, { "takeoutId", "12" } },
                    QJsonObject { { "id", "9104" }, { "takeoutId", "13" } },
                    QJsonObject { { "id", "9105" } } } } };
        QCOMPARE(findTakeoutCapitalAccount(detail, code).getId(), id);
        // An empty detail has neither list, so every code gives an empty id.
        QCOMPARE(findTakeoutCapitalAccount(QJsonObject(), code).getId(), QString());
    }

    // The wallet payment service looks accounts up from its worker thread.
    void fromAWorkerThread()
    {
        QString found;
        // The lambda runs on the new thread and writes found by reference. The main thread reads
        // found only after wait has returned.
        QThread *worker = QThread::create([&found] {
            found
                = findPaymentMethod(QStringLiteral("THIRD_PAY"), QStringLiteral("ALIPAY")).getId();
        });
        worker->start();
        // wait returns false if the thread is still running after 5 seconds, failing the test
        // instead of blocking it.
        QVERIFY(worker->wait(5000));
        delete worker;
        // The worker sees the same list that init set on the main thread, and gets the same first
        // ALIPAY match, 4.
        QCOMPARE(found, QStringLiteral("4"));
    }
};

POS_TEST_APP_MAIN(TestPaymentMethod)

#include "tst_paymentmethod.moc"
