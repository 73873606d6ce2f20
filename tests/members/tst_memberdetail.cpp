// The member detail: its six lookups, its labels, and the links into the three histories.
#include "api/POS_Dlg_Http.h"
#include "members/MemberDetailView.h"
#include "members/MemberDialogs.h"
#include "members/MemberHistoryFrame.h"
#include "members/POS_Dlg_VIP_Detail.h"
#include "support/dialogdriver.h"
#include "support/fakememberaccounts.h"
#include "support/membercloud.h"
#include "support/scriptedmemberscreen.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QtTest>

namespace {

// The member's id, which the lookups send as memberId; it is not the card number 88000001 shown in
// the title.
const QString MEMBER = QStringLiteral("880001");

} // namespace

class TestMemberDetail : public QObject
{
    Q_OBJECT

    std::unique_ptr<MemberCloud> m_env;
    // Built on the environment's cloud and member store, which is why cleanup frees it before
    // m_env.
    std::unique_ptr<FakeMemberAccounts> m_accounts;

    static QString label(QWidget *form, const char *name)
    {
        return namedChild<QLabel>(form, name)->text();
    }
    // The demo member with an address and a registration shop.
    QJsonObject member() const
    {
        // Starts from the stored demo member and adds the fields the detail shows. locationId and
        // shopId are what the address and shop lookups send, and the shop id 31 is checked in its
        // request.
        QJsonObject record = m_env->members().memberById(MEMBER);
        record.insert("locationId", "7001");
        record.insert("shopId", "31");
        record.insert("sex", "F");
        record.insert("birthYear", 1990);
        record.insert("birthMonth", 3);
        record.insert("birthDate", 5);
        record.insert("birthdateType", "GREGORIAN");
        record.insert("email", "wang@example.com");
        record.insert("memberDate", "2024-03-05 10:00:00");
        return record;
    }
    // Every request the fake cloud took, in arrival order, so the lookup sequence can be compared
    // as a whole.
    QStringList methodsSent() const
    {
        QStringList methods;
        for (const FakeCloud::Request &request : m_env->cloud.requests())
            methods << request.method;
        return methods;
    }
    // The order the detail sends its lookups in: level, balance, address, shop, points, summary.
    // The tests compare against it exactly and index the scripted screen's sends by these
    // positions, so reordering the detail's lookups breaks them.
    static QStringList lookups()
    {
        return { FakeMemberAccounts::LEVEL_METHOD, FakeMembers::BALANCE_METHOD,
            FakeMembers::LOCATION_GET_METHOD, FakeMemberAccounts::SHOP_METHOD,
            FakeMembers::POINT_METHOD, FakeMemberAccounts::SUMMARY_METHOD };
    }

private slots:
    // The failure cases read this log back to count the lines the detail writes.
    void initTestCase() { TestSetup::logToDailyFile(); }

    void init()
    {
        m_env = std::make_unique<MemberCloud>();
        QVERIFY(m_env->started());
        m_accounts = std::make_unique<FakeMemberAccounts>(m_env->cloud, m_env->members());
        m_accounts->addDemoAccounts();
        // The address record the member form would have made.
        m_env->cloud.setHandler(FakeMembers::LOCATION_GET_METHOD, [](const FakeCloud::Request &) {
            return QJsonValue(QJsonObject { { "location",
                QJsonObject { { "provinceName", "浙江省" }, { "cityName", "杭州市" },
                    { "address", "人民路1号" } } } });
        });
    }

    void cleanup()
    {
        DialogDriver::reset();
        m_accounts.reset();
        m_env.reset();
    }

    void showsTheMembersCard()
    {
        // Constructing the detail alone sends all six lookups; they are all in by the time the
        // constructor returns.
        POS_Dlg_VIP_Detail detail(member());
        QCOMPARE(methodsSent(), lookups());
        // The three member figures are asked for by member id, while the level lookup is sent id
        // 71 and the shop lookup the record's shopId.
        for (const QString &method : { FakeMembers::BALANCE_METHOD, FakeMembers::POINT_METHOD,
                 FakeMemberAccounts::SUMMARY_METHOD })
            QCOMPARE(m_env->cloud.lastRequest(method).param("memberId"), MEMBER);
        QCOMPARE(m_env->cloud.lastRequest(FakeMemberAccounts::LEVEL_METHOD).param("id"),
            QStringLiteral("71"));
        QCOMPARE(m_env->cloud.lastRequest(FakeMemberAccounts::SHOP_METHOD).param("id"),
            QStringLiteral("31"));
        // The title joins the name, the card number in red and the level name from the level
        // lookup. Without a level the slot stays empty, as the closed-dialog case shows.
        QCOMPARE(label(&detail, "lbl_title"),
            QStringLiteral(
                "<p>王小明 <span style=' color:#ff0000;'>88000001</span> 折扣71</p></body>"));
        // The balance gets two decimals and points and counts stay as they are, each wrapped as a
        // link that opens its history.
        QCOMPARE(label(&detail, "lbl_balance"), MemberDetailView::linkText("100.00"));
        QCOMPARE(label(&detail, "lbl_point"), MemberDetailView::linkText("200"));
        QCOMPARE(label(&detail, "lbl_consume_amount"), MemberDetailView::linkText("1280.50"));
        QCOMPARE(label(&detail, "lbl_consume_count"), MemberDetailView::linkText("12"));
        QCOMPARE(label(&detail, "lbl_reg_shop"), QStringLiteral("人民路店"));
        QCOMPARE(label(&detail, "lbl_location"), QStringLiteral("浙江省杭州市人民路1号"));
        QCOMPARE(label(&detail, "lbl_sex"), QStringLiteral("女"));
        // Year 1990, month 3 and date 5 with type GREGORIAN give this text; the bracket names the
        // calendar type.
        QCOMPARE(label(&detail, "lbl_birth_date"), QStringLiteral("1990 年3 月 5 日 [公历]"));
        QCOMPARE(label(&detail, "lbl_phone"), QStringLiteral("13800000001"));
        QCOMPARE(label(&detail, "lbl_mail"), QStringLiteral("wang@example.com"));
        // The record carries no certificate number, so the label shows the not-provided text.
        QCOMPARE(label(&detail, "lbl_certificate_number"), QStringLiteral("未提供"));
        QCOMPARE(label(&detail, "lbl_reg_time"), QStringLiteral("2024-03-05 10:00:00"));
    }

    // Missing keys still run every lookup: the level and shop with a null id, the address with an
    // empty text.
    void lookupParameters()
    {
        // Records each call's method, parameters and waiting text, and the messages shown, for a
        // load run without the dialog.
        ScriptedMemberScreen screen;
        const QJsonObject bare { { "name", "李" } };
        const MemberDetailView::Figures figures = MemberDetailView::load(screen, bare);
        QCOMPARE(screen.methods(), lookups());
        // With no keys at all, the level and shop ids and the member id go out null, but the
        // address id goes out as an empty string.
        QCOMPARE(screen.sent.at(0).params.value("id"), QJsonValue(QJsonValue::Null));
        QCOMPARE(screen.sent.at(1).params.value("memberId"), QJsonValue(QJsonValue::Null));
        QCOMPARE(screen.sent.at(2).params.value("id"), QJsonValue(QString()));
        QCOMPARE(screen.sent.at(3).params.value("id"), QJsonValue(QJsonValue::Null));
        QCOMPARE(screen.sent.at(0).waitText, QStringLiteral("会员等级获取中……"));
        // Index 5 is the summary; each lookup carries its own waiting text.
        QCOMPARE(screen.sent.at(5).waitText, QStringLiteral("会员汇总信息获取中……"));
        // No message box is put up for the failed lookups.
        QVERIFY(screen.messages.isEmpty());
        QCOMPARE(figures.balanceLink, QString()); // every call failed
    }

    // A failed lookup empties only its own labels and writes one line; the later ones still run.
    void aFailedLookupEmptiesItsLabels_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>("emptied");
        QTest::addColumn<QString>("logged");
        // A failed level lookup empties no label; it only drops the level name from the title,
        // which is checked separately.
        QTest::newRow("level") << FakeMemberAccounts::LEVEL_METHOD << QStringList()
                               << "会员等级获取失败:";
        QTest::newRow("balance") << FakeMembers::BALANCE_METHOD << QStringList { "lbl_balance" }
                                 << "会员充值余额获取失败:";
        QTest::newRow("address") << FakeMembers::LOCATION_GET_METHOD
                                 << QStringList { "lbl_location" } << "获取会员地址失败:";
        QTest::newRow("shop") << FakeMemberAccounts::SHOP_METHOD << QStringList { "lbl_reg_shop" }
                              << "获取门店失败:";
        QTest::newRow("points") << FakeMembers::POINT_METHOD << QStringList { "lbl_point" }
                                << "会员积分获取失败:";
        // The summary feeds two labels, so its failure empties both.
        QTest::newRow("summary") << FakeMemberAccounts::SUMMARY_METHOD
                                 << QStringList { "lbl_consume_amount", "lbl_consume_count" }
                                 << "会员汇总信息查询失败:";
    }

    void aFailedLookupEmptiesItsLabels()
    {
        QFETCH(QString, method);
        QFETCH(QStringList, emptied);
        QFETCH(QString, logged);
        // Only the named method fails, with this error text; the logged line must be the row's
        // prefix followed by that text.
        m_env->cloud.failWithErrors(method, QStringLiteral("服务忙"));
        POS_Dlg_VIP_Detail detail(member());
        // All six lookups are still sent after one fails.
        QCOMPARE(methodsSent(), lookups());
        const QStringList figures { "lbl_balance", "lbl_location", "lbl_reg_shop", "lbl_point",
            "lbl_consume_amount", "lbl_consume_count" };
        for (const QString &name : figures)
            QCOMPARE(label(&detail, qPrintable(name)).isEmpty(), emptied.contains(name));
        QCOMPARE(label(&detail, "lbl_title").contains(QStringLiteral("折扣71")),
            method != FakeMemberAccounts::LEVEL_METHOD);
        const QString log = QString::fromUtf8(m_env->dir.logBytes());
        // Exactly one line, so a failure that is logged twice or not at all fails the row.
        QCOMPARE(log.count(logged + QStringLiteral("服务忙")), 1);
    }

    // The cashier closing the first waiting dialog: the level is left out, the rest still comes.
    void aClosedWaitingDialogCountsAsFailed()
    {
        // The three-second delay keeps the level's waiting dialog up long enough for the driver to
        // close it.
        m_env->cloud.delayReply(FakeMemberAccounts::LEVEL_METHOD, 3000);
        // Closes the first waiting dialog that becomes modal, which is the level's because it is
        // sent first.
        auto closed = DialogDriver::clickInModal<POS_Dlg_Http>({ "btn_close" });
        POS_Dlg_VIP_Detail detail(member());
        QVERIFY2(closed->ok(), qPrintable(closed->failure));
        // With the level counted as failed, the title keeps the space before the closing tag but
        // shows no level name.
        QCOMPARE(label(&detail, "lbl_title"),
            QStringLiteral("<p>王小明 <span style=' color:#ff0000;'>88000001</span> </p></body>"));
        QCOMPARE(label(&detail, "lbl_location"), QStringLiteral("浙江省杭州市人民路1号"));
        // Lookups after the closed one still fill their labels.
        QCOMPARE(label(&detail, "lbl_consume_count"), MemberDetailView::linkText("12"));
        QCOMPARE(
            QString::fromUtf8(m_env->dir.logBytes()).count(QStringLiteral("会员等级获取失败:")), 1);
    }

    void memberTexts_data()
    {
        QTest::addColumn<QJsonObject>("member");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("birthday");
        QTest::newRow("male, all parts, lunar") << QJsonObject { { "sex", "M" },
            { "birthYear", 1990 }, { "birthMonth", 3 }, { "birthDate", 5 },
            { "birthdateType", "LUNAR" } } << "男"
                                                << "1990 年3 月 5 日 [农历]";
        // Only an upper-case sex code is recognised, so "f" shows the not-provided text. A
        // calendar type alone gives just the bracket with its leading space.
        QTest::newRow("lower-case sex, only a type")
            << QJsonObject { { "sex", "f" }, { "birthdateType", "LUNAR" } } << "未提供"
            << " [农历]";
        // A year of 0 is still printed, so the text depends on the key being present rather than
        // on its value.
        QTest::newRow("year 0 alone") << QJsonObject { { "birthYear", 0 } } << "未提供"
                                      << "0 年";
        QTest::newRow("nothing") << QJsonObject() << "未提供"
                                 << "未提供";
        // A null year is left out, month 7 gives "7 月 ", and a lower-case type adds no bracket.
        QTest::newRow("other type, null year") << QJsonObject { { "birthYear", QJsonValue::Null },
            { "birthMonth", 7 }, { "birthdateType", "gregorian" } }
                                               << "未提供"
                                               << "7 月 ";
    }

    void memberTexts()
    {
        QFETCH(QJsonObject, member);
        QFETCH(QString, sex);
        QFETCH(QString, birthday);
        // Both texts are worked out from the record alone and need no dialog.
        QCOMPARE(MemberDetailView::sexText(member), sex);
        QCOMPARE(MemberDetailView::birthdayText(member), birthday);
    }

    // Replies of unusual shape: a fractional point total shows "0", an integer balance 3 shows
    // "3.00", a summary without a count shows a count of 0, and an empty level reply leaves the
    // title without a level.
    void oddReplyFigures()
    {
        m_env->cloud.setHandler(FakeMembers::POINT_METHOD, [](const FakeCloud::Request &) {
            return QJsonValue(QJsonObject { { "point", 12.5 } });
        });
        m_env->cloud.setHandler(FakeMembers::BALANCE_METHOD, [](const FakeCloud::Request &) {
            return QJsonValue(QJsonObject { { "balance", 3 } });
        });
        m_env->cloud.setHandler(FakeMemberAccounts::SUMMARY_METHOD, [](const FakeCloud::Request &) {
            return QJsonValue(
                QJsonObject { { "summary", QJsonObject { { "spendingAmount", 9 } } } });
        });
        m_env->cloud.setHandler(FakeMemberAccounts::LEVEL_METHOD,
            [](const FakeCloud::Request &) { return QJsonValue(QJsonObject()); });
        POS_Dlg_VIP_Detail detail(member());
        QCOMPARE(label(&detail, "lbl_point"), MemberDetailView::linkText("0"));
        QCOMPARE(label(&detail, "lbl_balance"), MemberDetailView::linkText("3.00"));
        QCOMPARE(label(&detail, "lbl_consume_count"), MemberDetailView::linkText("0"));
        QCOMPARE(label(&detail, "lbl_title"),
            QStringLiteral("<p>王小明 <span style=' color:#ff0000;'>88000001</span> </p></body>"));
    }

    // Each link opens its history for the member; the detail comes back unchanged.
    void linksOpenTheHistories_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("history");
        QTest::addColumn<QString>("method");
        QTest::newRow("balance") << "lbl_balance"
                                 << "POS_Dlg_Detail" << FakeMemberAccounts::BALANCE_ROWS_METHOD;
        QTest::newRow("points") << "lbl_point"
                                << "POS_Dlg_VIP_PointSearch"
                                << FakeMemberAccounts::POINT_ROWS_METHOD;
        // Both spending labels open the same spending history with the same request.
        QTest::newRow("spending amount")
            << "lbl_consume_amount"
            << "POS_Dlg_VIP_SpendSearch" << FakeMemberAccounts::ORDER_ROWS_METHOD;
        QTest::newRow("spending count")
            << "lbl_consume_count"
            << "POS_Dlg_VIP_SpendSearch" << FakeMemberAccounts::ORDER_ROWS_METHOD;
    }

    void linksOpenTheHistories()
    {
        QFETCH(QString, link);
        QFETCH(QString, history);
        QFETCH(QString, method);
        POS_Dlg_VIP_Detail detail(member());
        // Shown and exposed so that the active-window check at the end has meaning.
        detail.show();
        QVERIFY(QTest::qWaitForWindowExposed(&detail));
        const QStringList before { label(&detail, "lbl_balance"), label(&detail, "lbl_point"),
            label(&detail, "lbl_consume_amount") };
        // Opening a history must send exactly one request, its own list query, and no fresh lookup
        // for the detail.
        const int lookupsBefore = m_env->cloud.requests().size();
        auto shown = DialogDriver::onModal<MemberHistoryFrame>(
            [](MemberHistoryFrame *list, DialogDriver::Answer &answer) {
                // The history's object name stands for its class in the comparison with the row.
                answer.dialogClass = list->objectName();
                list->reject();
            });
        auto *linkLabel = detail.findChild<QLabel *>(link);
        QVERIFY(linkLabel);
        // The signal is emitted directly with an arbitrary target; the detail opens the history
        // whatever link text it gets.
        emit linkLabel->linkActivated(QStringLiteral("about:blank"));
        QVERIFY2(shown->ok(), qPrintable(shown->failure));
        QCOMPARE(shown->dialogClass, history);
        QCOMPARE(m_env->cloud.requests().size(), lookupsBefore + 1);
        QCOMPARE(m_env->cloud.lastRequest().method, method);
        QCOMPARE(m_env->cloud.lastRequest().param("memberId"), MEMBER);
        // Once the history is rejected, the detail becomes the active window again.
        QTRY_COMPARE(QApplication::activeWindow(), &detail);
        // Visiting a history neither reloads nor clears the figures.
        QCOMPARE((QStringList { label(&detail, "lbl_balance"), label(&detail, "lbl_point"),
                     label(&detail, "lbl_consume_amount") }),
            before);
    }

    // The search opens the detail through the member dialogs' production side.
    void theMemberDialogsOpenTheDetail()
    {
        auto shown = DialogDriver::onModal<POS_Dlg_VIP_Detail>(
            [](POS_Dlg_VIP_Detail *detail, DialogDriver::Answer &answer) {
                // The shop label is read while the detail is modal, so its lookup has already been
                // answered by then.
                answer.text = detail->findChild<QLabel *>("lbl_reg_shop")->text();
                DialogDriver::clickButton(detail, QStringLiteral("btn_cancel"), answer);
            });
        // Goes through the member dialogs' own factory rather than building the detail directly.
        MemberDialogs::create()->showDetail(member());
        QVERIFY2(shown->ok(), qPrintable(shown->failure));
        QCOMPARE(shown->text, QStringLiteral("人民路店"));
    }
};

POS_TEST_MAIN(TestMemberDetail)
#include "tst_memberdetail.moc"
