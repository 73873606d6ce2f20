// Replacing a member's card, without the dialog: the fee shown, the number field's limit, the
// request as sent and what the cashier is told for each answer of the cloud.
#include "members/MemberCardChange.h"
#include "support/scriptedmemberscreen.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QtTest>

namespace {

NativeMember member()
{
    return NativeMember(QJsonObject { { QStringLiteral("id"), QStringLiteral("880001") },
        { QStringLiteral("name"), QStringLiteral("王小明") },
        { QStringLiteral("cardNumber"), QStringLiteral("88000001") },
        { QStringLiteral("mobilePhone"), QStringLiteral("13800000001") } });
}

} // namespace

class TestMemberCardChange : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;

private slots:
    // Sends log output to the daily file, which `outcome` later reads through the `TempAppDir` to
    // check the failure lines.
    void initTestCase() { TestSetup::logToDailyFile(); }
    // QtTest runs `init` and `cleanup` around every data row, so each row gets a fresh
    // `TempAppDir` and the log read in `outcome` holds only that row's lines.
    void init() { m_dir = std::make_unique<TempAppDir>(); }
    void cleanup() { m_dir.reset(); }

    // Ticking the operator's-error box zeroes the fee whatever the setting. Only a JSON number is
    // shown, with two decimals, so 12.5 becomes 12.50; a numeric string, null or a missing key all
    // show 0.00.
    void feeText_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("isMiss");
        QTest::addColumn<QString>("text");
        QTest::newRow("fee 10") << R"({"changeCardFee": 10})" << false << "换卡费：￥10.00元";
        QTest::newRow("fee 10, operator's error")
            << R"({"changeCardFee": 10})" << true << "换卡费：￥0.00元";
        QTest::newRow("fee 12.5") << R"({"changeCardFee": 12.5})" << false << "换卡费：￥12.50元";
        QTest::newRow("fee 0") << R"({"changeCardFee": 0})" << false << "换卡费：￥0.00元";
        QTest::newRow("fee 0, operator's error")
            << R"({"changeCardFee": 0})" << true << "换卡费：￥0.00元";
        // The text "10" shows 0.00 here, yet a text fee still counts as set up in
        // `setUpOnlyWithAFee`.
        QTest::newRow("fee as text") << R"({"changeCardFee": "10"})" << false << "换卡费：￥0.00元";
        QTest::newRow("fee null") << R"({"changeCardFee": null})" << false << "换卡费：￥0.00元";
        QTest::newRow("no fee") << "{}" << false << "换卡费：￥0.00元";
    }

    void feeText()
    {
        QFETCH(QString, setting);
        QFETCH(bool, isMiss);
        QFETCH(QString, text);
        // The whole label is compared, currency sign and unit included, so any change of format
        // fails every row.
        QCOMPARE(MemberCardChange::feeText(MemberSetting(setting), isMiss), text);
    }

    // Only a fee that is there (0 included) counts as a shop that has set card changes up.
    void setUpOnlyWithAFee_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("setUp");
        QTest::newRow("fee 10") << R"({"changeCardFee": 10})" << true;
        QTest::newRow("fee 0") << R"({"changeCardFee": 0})" << true;
        // A string value counts as set up, while null does not.
        QTest::newRow("fee as text") << R"({"changeCardFee": "5"})" << true;
        QTest::newRow("fee null") << R"({"changeCardFee": null})" << false;
        QTest::newRow("only a length") << R"({"numberLength": 8})" << false;
        QTest::newRow("empty") << "{}" << false;
        // An empty settings string is handled like an empty object and reports not set up.
        QTest::newRow("no settings") << "" << false;
    }

    void setUpOnlyWithAFee()
    {
        QFETCH(QString, setting);
        QFETCH(bool, setUp);
        QCOMPARE(MemberCardChange::isSetUp(MemberSetting(setting)), setUp);
    }

    // Only a whole, non-negative JSON number becomes the limit. 8.0 gives 8 because JSON keeps no
    // separate integer type, while -1, 8.5, a string, null or a missing key all give 0, which the
    // form test shows as no limit on the field.
    void numberLimit_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("limit");
        QTest::newRow("8") << R"({"numberLength": 8})" << 8;
        QTest::newRow("8.0") << R"({"numberLength": 8.0})" << 8;
        QTest::newRow("0") << R"({"numberLength": 0})" << 0;
        QTest::newRow("-1") << R"({"numberLength": -1})" << 0;
        QTest::newRow("8.5") << R"({"numberLength": 8.5})" << 0;
        QTest::newRow("as text") << R"({"numberLength": "8"})" << 0;
        QTest::newRow("null") << R"({"numberLength": null})" << 0;
        QTest::newRow("absent") << R"({"changeCardFee": 10})" << 0;
    }

    void numberLimit()
    {
        QFETCH(QString, setting);
        QFETCH(int, limit);
        QCOMPARE(MemberCardChange::numberLimit(MemberSetting(setting)), limit);
    }

    // Exactly the four keys, the number trimmed and nothing else checked, the description as typed;
    // never a fee.
    void request_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("isMiss");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("sent");
        QTest::newRow("plain") << "88000200" << false << "卡丢失"
                               << "88000200";
        // Leading and trailing whitespace, the tab included, is cut, and `isMiss` passes through
        // as given.
        QTest::newRow("blanks around") << "  88000200 \t" << true << ""
                                       << "88000200";
        // Only the ends are trimmed: the blank between the digits stays, and so do letters and a
        // dash in the next row.
        QTest::newRow("blank inside kept") << " 8800 0200 " << false << ""
                                           << "8800 0200";
        QTest::newRow("letters kept") << "A-001" << false << ""
                                      << "A-001";
        // An empty or all-blank entry is not refused here; it still builds a request whose
        // `cardNumber` is empty.
        QTest::newRow("empty") << "" << false << ""
                               << "";
        QTest::newRow("only blanks") << "   " << true << ""
                                     << "";
        QTest::newRow("description untrimmed") << "88000200" << true << " 误发\n第二行 "
                                               << "88000200";
    }

    void request()
    {
        QFETCH(QString, typed);
        QFETCH(bool, isMiss);
        QFETCH(QString, description);
        QFETCH(QString, sent);
        // The entries are given in the order number, `isMiss`, description.
        const MemberCardReissueRequest request
            = MemberCardChange::request(member(), { typed, isMiss, description });
        QCOMPARE(request.method, QStringLiteral("api.pos.membership.memberCard.reissue"));
        QCOMPARE(MemberCardReissueRequest::methodName(), request.method);
        const QJsonObject expected { { QStringLiteral("cardNumber"), sent },
            { QStringLiteral("memberId"), QStringLiteral("880001") },
            { QStringLiteral("description"), description }, { QStringLiteral("isMiss"), isMiss } };
        // Comparing the whole object makes any extra key, such as a fee, fail the row.
        QCOMPARE(request.toJsonObject(), expected);
        // `cardNumber` must trim exactly as the request does, since the form test reads the new
        // number through it after the dialog ends.
        QCOMPARE(MemberCardChange::cardNumber(typed), sent);
    }

    // Each answer: what the cashier is told, whether the dialog may close, and a log line for
    // every failure that holds the cloud's reply.
    void outcome_data()
    {
        QTest::addColumn<CloudResult>("answer");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logged");
        QTest::newRow("success") << ScriptedMemberScreen::success() << true
                                 << MemberCardChange::DONE_TEXT << QString();
        QTest::newRow("refused") << ScriptedMemberScreen::refusal(QStringLiteral("卡号已存在"))
                                 << false << "卡号已存在"
                                 << R"(会员换卡失败:{"errors":[{"message":"卡号已存在"}]})";
        // An unanswered request carries no reply bytes, so only the bare prefix is logged, the
        // same as when the waiting dialog is closed.
        QTest::newRow("network down") << ScriptedMemberScreen::unanswered(99) << false
                                      << MemberCardChange::NO_ANSWER_TEXT << "会员换卡失败:";
        QTest::newRow("waiting dialog closed")
            << ScriptedMemberScreen::unanswered(-1) << false << MemberCardChange::NO_ANSWER_TEXT
            << "会员换卡失败:";
        CloudResult page = ScriptedMemberScreen::unanswered(-1);
        // A reply that is not JSON also gets the no-answer text, but its bytes are logged as they
        // came.
        page.replyBytes = "<html>502 Bad Gateway</html>";
        QTest::newRow("not JSON") << page << false << MemberCardChange::NO_ANSWER_TEXT
                                  << "会员换卡失败:<html>502 Bad Gateway</html>";
    }

    void outcome()
    {
        QFETCH(CloudResult, answer);
        QFETCH(bool, changed);
        QFETCH(QString, message);
        QFETCH(QString, logged);
        ScriptedMemberScreen screen;
        // One scripted answer is given for the one request `reissue` should send; `methods` below
        // confirms that exactly this one was sent.
        screen.answers = { answer };
        // The number carries blanks, so the sent params match `request` only if `reissue` builds
        // them through the same trim.
        const MemberCardChange::Entries entries { QStringLiteral(" 88000200 "), true,
            QStringLiteral("补办") };
        QCOMPARE(MemberCardChange::reissue(screen, member(), entries), changed);
        QCOMPARE(screen.methods(), QStringList { MemberCardReissueRequest::methodName() });
        QCOMPARE(screen.sent.front().waitText, QStringLiteral("会员换卡中……"));
        QCOMPARE(screen.sent.front().params,
            MemberCardChange::request(member(), entries).toJsonObject());
        // Each answer must give exactly one message, and always under the same title.
        QCOMPARE(screen.messages, QStringList { message });
        QCOMPARE(screen.titles, QStringList { QStringLiteral("提示") });
        const QString log = QString::fromUtf8(m_dir->logBytes());
        // A success must leave no failure line. A failure must log the source file name followed
        // by a colon, plus the expected text.
        if (logged.isEmpty()) {
            QVERIFY(!log.contains(QStringLiteral("会员换卡失败")));
        } else {
            QVERIFY2(log.contains(QStringLiteral("MemberCardChange.cpp:")), qPrintable(log));
            QVERIFY2(log.contains(logged), qPrintable(log));
        }
    }
};

POS_TEST_MAIN(TestMemberCardChange)
#include "tst_membercardchange.moc"
