// The clerk record as the cloud's search lists it, and the requests that register, enable and
// disable clerks.
#include "records/LoginRecords.h"
#include "support/guilesssetup.h"

#include <QtTest>

class TestClerkRecords : public QObject
{
    Q_OBJECT

private slots:
    void readsTheCloudsClerk_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<bool>("isSalesman");
        QTest::newRow("enabled") << R"({"userId":"20001","userName":"王芳","isSalesman":true})"
                                 << "20001"
                                 << "王芳" << true;
        QTest::newRow("disabled") << R"({"userId":"20002","userName":"李强","isSalesman":false})"
                                  << "20002"
                                  << "李强" << false;
        // The id is read only as text, so a number reads "".
        QTest::newRow("id as a number") << R"({"userId":20003,"userName":"赵六","isSalesman":true})"
                                        << ""
                                        << "赵六" << true;
        QTest::newRow("id missing") << R"({"userName":"钱七","isSalesman":true})"
                                    << ""
                                    << "钱七" << true;
        // A missing, null or text isSalesman reads false; only a JSON true gives true.
        QTest::newRow("isSalesman absent") << R"({"userId":"20004","userName":"孙八"})"
                                           << "20004"
                                           << "孙八" << false;
        QTest::newRow("isSalesman null")
            << R"({"userId":"20005","userName":"周九","isSalesman":null})"
            << "20005"
            << "周九" << false;
        QTest::newRow("isSalesman as text")
            << R"({"userId":"20006","userName":"吴十","isSalesman":"true"})"
            << "20006"
            << "吴十" << false;
        // A numeric name reads "", while the other keys still read normally.
        QTest::newRow("name as a number") << R"({"userId":"20007","userName":7,"isSalesman":true})"
                                          << "20007"
                                          << "" << true;
        // Empty text gives an empty object both ways, and every getter falls back to empty or
        // false.
        QTest::newRow("the empty clerk") << ""
                                         << ""
                                         << "" << false;
    }
    void readsTheCloudsClerk()
    {
        QFETCH(QString, json);
        QFETCH(QString, userId);
        QFETCH(QString, userName);
        QFETCH(bool, isSalesman);
        const Clerk fromText(json);
        // QJsonDocument yields an empty object for text that is not an object. Both constructors
        // therefore get the same input and must agree.
        const Clerk fromObject(QJsonDocument::fromJson(json.toUtf8()).object());
        for (const Clerk &clerk : { fromText, fromObject }) {
            QCOMPARE(clerk.getUserId(), userId);
            QCOMPARE(clerk.getUserName(), userName);
            QCOMPARE(clerk.getIsSalesman(), isSalesman);
        }
        QCOMPARE(fromText.toJsonObject(), fromObject.toJsonObject());
    }

    void updateSendsTheWholeClerkBack_data()
    {
        QTest::addColumn<bool>("enable");
        QTest::newRow("enable") << true;
        QTest::newRow("disable") << false;
    }
    void updateSendsTheWholeClerkBack()
    {
        QFETCH(bool, enable);
        // isSalesman starts as the opposite of enable, so the comparison passes only if the setter
        // really changes it.
        const QJsonObject received { { "userId", "20001" }, { "userName", "王芳" },
            { "isSalesman", !enable }, { "account", "wangfang" }, { "mobile", "13800000001" },
            { "roles", QJsonArray { "GUIDE", "CASHIER" } },
            { "shop", QJsonObject { { "id", 31 } } }, { "remark", QJsonValue::Null } };
        const Clerk copy = Clerk(received); // a copy keeps the keys the till never reads
        // The request is built from the whole clerk object. The update therefore sends back every
        // key it received, including the null remark, with only isSalesman replaced.
        ClerkUpdateRequest request(copy.toJsonObject());
        request.setIsSalesman(enable);

        QCOMPARE(request.method, QStringLiteral("api.pos.clerk.update"));
        QCOMPARE(ClerkUpdateRequest::methodName(), QStringLiteral("api.pos.clerk.update"));
        QJsonObject expected = received;
        expected.insert("isSalesman", enable);
        QCOMPARE(request.toJsonObject(), expected);
        QCOMPARE(request.params.value("isSalesman"), QJsonValue(enable)); // a JSON boolean
    }

    void addAndFindRequests()
    {
        ClerkAddRequest add;
        QCOMPARE(add.method, QStringLiteral("api.pos.clerk.add"));
        QCOMPARE(ClerkAddRequest::methodName(), QStringLiteral("api.pos.clerk.add"));
        // A new add request has no parameters.
        QCOMPARE(add.toJsonObject(), QJsonObject());
        // Setters keep text as given, so the spaces around the account are not trimmed.
        add.setAccount(QStringLiteral(" zhang "));
        add.setName(QStringLiteral("张三"));
        add.setEmail(QStringLiteral("zhang.san@shop.cn"));
        add.setShopId(QStringLiteral("31"));
        QCOMPARE(add.toJsonObject(),
            (QJsonObject { { "account", " zhang " }, { "name", "张三" },
                { "email", "zhang.san@shop.cn" }, { "shopId", "31" } }));

        ClerkFindRequest find;
        find.setShopId(QStringLiteral("31"));
        QVERIFY(!find.toJsonObject().contains("userId")); // a list asks for every clerk
        QCOMPARE(find.method, QStringLiteral("api.pos.humanresource.clerk.find"));
    }
};

POS_TEST_GUILESS_MAIN(TestClerkRecords)
#include "tst_clerkrecords.moc"
