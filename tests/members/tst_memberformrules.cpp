/*
 * Checks the member form's rules without any widget. The table-driven check slot starts each row
 * from a form that passes, changes one field, and compares the first refusal that
 * MemberFormRules::check returns with the expected message. Further slots cover how check rewrites
 * the deposit, when a certificate number is asked for, padding of month and day, month and day
 * read from an identity number, the points and gift of a first recharge under a shop's
 * RechargeRule, how a recharge reply is judged and where the frame sits on a screen. The two
 * helpers build the rules and forms that the slots feed in.
 */
#include "members/MemberFormRules.h"
#include "support/testsetup.h"

#include <QtTest>

// Lets a RechargeRule sit in a QTest data column, as the points and gift rows need, since QTest
// keeps each cell in a QVariant.
Q_DECLARE_METATYPE(RechargeRule)

namespace {

// Builds a rule from the JSON a shop would hold. Only a null id leaves out the "id" key, so
// QString() gives a rule without id, while an empty but non-null string would still be inserted.
// Point defaults to 10.
RechargeRule rule(
    const QString &id, double amount, std::optional<double> gift = std::nullopt, double point = 10)
{
    // Amount and point are always present in the rule's object.
    QJsonObject object { { QStringLiteral("amount"), amount }, { QStringLiteral("point"), point } };
    if (!id.isNull())
        object.insert(QStringLiteral("id"), id);
    // The gift is inserted whenever one is given, 0.0 included, because the optional is tested for
    // presence and not for value.
    if (gift)
        object.insert(QStringLiteral("giftAmount"), *gift);
    return RechargeRule(object);
}

// A form that passes every check: a new member with a card and no deposit typed yet.
MemberFormFields validForm()
{
    MemberFormFields fields;
    fields.name = QStringLiteral("待补充");
    // Index 0 is refused as nothing chosen (see the "no level" and "no source" rows), so 1 is the
    // first index that passes.
    fields.levelIndex = 1;
    fields.sourceIndex = 1;
    // Eleven digits starting with 1; the rows with one digit fewer or a leading 2 are refused. No
    // mail is set, so clearing this field gives the "no mail or phone" refusal.
    fields.phone = QStringLiteral("13300000000");
    // With the box on, the card number and the deposit are checked; the box-off rows show which
    // checks it switches off.
    fields.cardBox = true;
    fields.cardNumber = QStringLiteral("100001");
    return fields;
}

} // namespace

class TestMemberFormRules : public QObject
{
    Q_OBJECT

private slots:
    // Each row names the field whose value replaces the valid form's, the card box state, the shop
    // rule's amount as text and the expected refusal. Only the first failing check is reported, so
    // each row breaks just one field.
    void checksRefuseTheFirstFault_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("cardBox");
        QTest::addColumn<QString>("ruleAmount"); // empty: no rule
        QTest::addColumn<QString>("message"); // empty: the form may be saved

        // A null string; the slot compares it with the refusal or QString(), so it stands for
        // check returning nothing.
        const QString none;
        // The limit refusal, trailing newline included, is expected above 1000000 with the box on
        // or off, and also for a digit string far beyond any amount.
        const QString limit = QStringLiteral("充值金额不能大于1000000,请重新输入\n");
        // Negative or non-numeric deposits get this refusal only with the box on; the matching
        // box-off rows pass.
        const QString format = QStringLiteral("充值金额输入格式错误");
        QTest::newRow("valid") << "name"
                               << "待补充" << true << none << none;
        QTest::newRow("no name") << "name"
                                 << "" << true << none << "用户名未填写！";
        QTest::newRow("no level") << "level"
                                  << "0" << true << none << "用户级别未选择！";
        QTest::newRow("no source") << "source"
                                   << "0" << true << none << "来源类型未选择！";
        // The limit is inclusive: 1000000 passes while 1000000.01, one fen more, is refused.
        QTest::newRow("deposit at the limit") << "deposit"
                                              << "1000000" << true << none << none;
        QTest::newRow("a fen above") << "deposit"
                                     << "1000000.01" << true << none << limit;
        QTest::newRow("far above") << "deposit"
                                   << "30000000" << true << none << limit;
        QTest::newRow("too long for an amount")
            << "deposit"
            << "999999999999999999999" << false << none << limit;
        // Unlike the format and multiple checks, the limit applies with the box off too.
        QTest::newRow("above, box off") << "deposit"
                                        << "30000000" << false << none << limit;
        QTest::newRow("negative") << "deposit"
                                  << "-100" << true << none << format;
        QTest::newRow("negative, box off") << "deposit"
                                           << "-100" << false << none << none;
        // With a rule amount of 100 the deposit must be a whole multiple: 200 passes, 150 is
        // refused and the message names 100.
        QTest::newRow("multiple of the rule") << "deposit"
                                              << "200" << true << "100" << none;
        QTest::newRow("not a multiple") << "deposit"
                                        << "150" << true << "100"
                                        << "充值金额必须是100的整数倍";
        // With a step of 0.5, 1.25 is 2.5 steps and is refused; the message shows the step with
        // its fraction dropped, as 0.
        QTest::newRow("a step below a yuan shows 0") << "deposit"
                                                     << "1.25" << true << "0.5"
                                                     << "充值金额必须是0的整数倍";
        // A rule amount of 0 switches the multiple check off, so 150 passes.
        QTest::newRow("zero step is no rule") << "deposit"
                                              << "150" << true << "0" << none;
        QTest::newRow("not a multiple, box off") << "deposit"
                                                 << "150" << false << "100" << none;
        QTest::newRow("abc, box on") << "deposit"
                                     << "abc" << true << none << format;
        QTest::newRow("abc, box off") << "deposit"
                                      << "abc" << false << none << none;
        // validForm sets no mail, so emptying the phone leaves neither.
        QTest::newRow("no mail or phone") << "phone"
                                          << "" << true << none << "邮箱或者手机未填写！";
        // "a@b" is refused, while the dotted address in the next row passes.
        QTest::newRow("bad mail") << "mail"
                                  << "a@b" << true << none << "邮箱格式错误！";
        QTest::newRow("good mail") << "mail"
                                   << "li.na@shop.cn" << true << none << none;
        QTest::newRow("short phone") << "phone"
                                     << "1330000000" << true << none << "手机格式错误！";
        QTest::newRow("phone not from 1") << "phone"
                                          << "23300000000" << true << none << "手机格式错误！";
        QTest::newRow("no card number") << "cardNumber"
                                        << "" << true << none << "卡号未填写！";
        QTest::newRow("no card number, box off") << "cardNumber"
                                                 << "" << false << none << none;
        // The slot opens the certificate row and picks type 1 for these rows, so only the number
        // decides.
        QTest::newRow("certificate without number") << "certificate"
                                                    << "" << true << none << "证件号码未填写！";
        QTest::newRow("certificate with number") << "certificate"
                                                 << "110101194912311234" << true << none << none;
    }

    // Starts from validForm, applies the row's box state and field, builds the shop rule and
    // compares check's refusal with the expected message.
    void checksRefuseTheFirstFault()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, cardBox);
        QFETCH(QString, ruleAmount);
        QFETCH(QString, message);

        MemberFormFields fields = validForm();
        // Set before the field, so box-off rows differ from their box-on twins only here.
        fields.cardBox = cardBox;
        if (field == QLatin1String("name"))
            fields.name = value;
        else if (field == QLatin1String("level"))
            fields.levelIndex = value.toInt();
        else if (field == QLatin1String("source"))
            fields.sourceIndex = value.toInt();
        else if (field == QLatin1String("deposit"))
            fields.deposit = value;
        else if (field == QLatin1String("mail"))
            fields.mail = value;
        else if (field == QLatin1String("phone"))
            fields.phone = value;
        else if (field == QLatin1String("cardNumber"))
            fields.cardNumber = value;
        else if (field == QLatin1String("certificate")) {
            // The number is asked for only when the row is shown and a type is chosen;
            // certificateNumberIsOnlyAskedForAChosenType covers the other combinations.
            fields.certificateRowShown = true;
            fields.certificateIndex = 1;
            fields.certificateNumber = value;
        }
        // An empty amount gives a default RechargeRule, no rule. Otherwise the rule gets the
        // nonzero id 7 and the row's amount, with "0.5" read as 0.5.
        const RechargeRule shopRule = ruleAmount.isEmpty()
            ? RechargeRule()
            : rule(QStringLiteral("7"), ruleAmount.toDouble());

        const std::optional<QString> refusal = MemberFormRules::check(fields, shopRule);
        // value_or(QString()) turns no refusal into a null string, so it can equal the "none"
        // column.
        QCOMPARE(refusal.value_or(QString()), message);
    }

    // check takes the fields by reference and may rewrite them. A new member with an empty deposit
    // gets "0" written in, a stored member keeps the empty field, and an open card skips the card
    // checks.
    void emptyDepositOfANewCardBecomesZero()
    {
        MemberFormFields fields = validForm();
        QVERIFY(!MemberFormRules::check(fields, rule(QStringLiteral("7"), 100)));
        // The rewrite lands in the caller's fields, so it is read after check returns.
        QCOMPARE(fields.deposit, QStringLiteral("0"));

        // A stored member keeps the empty field: no balance is sent for it.
        MemberFormFields stored = validForm();
        stored.memberStored = true;
        QVERIFY(!MemberFormRules::check(stored, rule(QStringLiteral("7"), 100)));
        QCOMPARE(stored.deposit, QString());

        // An open card is not checked again.
        MemberFormFields open = validForm();
        open.memberCardOpen = true;
        // A cleared card number and "abc" would each be refused for a closed card with the box on
        // (see the "no card number" and "abc, box on" rows), so passing here shows the card checks
        // are skipped.
        open.cardNumber.clear();
        open.deposit = QStringLiteral("abc");
        QVERIFY(!MemberFormRules::check(open, RechargeRule()));
    }

    // Both forms leave the certificate number empty and neither is refused: one has a type chosen
    // but the row hidden, the other has the row shown with the type index validForm leaves.
    void certificateNumberIsOnlyAskedForAChosenType()
    {
        MemberFormFields hidden = validForm();
        hidden.certificateIndex = 1; // the row was never opened
        QVERIFY(!MemberFormRules::check(hidden, RechargeRule()));

        MemberFormFields caption = validForm();
        caption.certificateRowShown = true;
        QVERIFY(!MemberFormRules::check(caption, RechargeRule()));
    }

    // padMonthOrDay trims blanks, pads a single digit to two and leaves two digits or an empty
    // text as they are.
    void monthAndDayGetTheirLeadingZero_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one digit") << "7"
                                   << "07";
        QTest::newRow("blanks around") << " 7 "
                                       << "07";
        QTest::newRow("two digits") << "07"
                                    << "07";
        QTest::newRow("twelve") << "12"
                                << "12";
        QTest::newRow("empty") << ""
                               << "";
    }

    void monthAndDayGetTheirLeadingZero()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(MemberFormRules::padMonthOrDay(typed), shown);
    }

    void identityNumberGivesMonthAndDay()
    {
        // Blanks around the number are trimmed and a final X is accepted; the month and day come
        // from the date digits of the 18-character number, 12 and 31 here.
        const auto date = MemberFormRules::birthMonthAndDay(QStringLiteral(" 11010119491231123X "));
        QVERIFY(date);
        QCOMPARE(date->first, QStringLiteral("12"));
        QCOMPARE(date->second, QStringLiteral("31"));
        // A 15-character number and a null string give no date.
        QVERIFY(!MemberFormRules::birthMonthAndDay(QStringLiteral("110101491231123")));
        QVERIFY(!MemberFormRules::birthMonthAndDay(QString()));
    }

    // Points follow the deposit in proportion, deposit / amount × point, while the gift counts
    // only whole steps of the rule's amount.
    void pointsAndGiftOfAFirstRecharge_data()
    {
        QTest::addColumn<QString>("deposit");
        QTest::addColumn<RechargeRule>("shopRule");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("gift"); // empty: no gift sent

        // 300 / 100 = 3 steps: 3 × 10 = 30 points and 3 × 10 = 30.00 gift.
        QTest::newRow("rule of 100 with 10 points and 10 gift")
            << "300" << rule(QStringLiteral("7"), 100, 10.0) << "30"
            << "30.00";
        // Without an id the rule gives no points, yet a gift in it is still paid, as the next row
        // shows.
        QTest::newRow("rule without id or gift") << "300" << rule(QString(), 100) << "0"
                                                 << "";
        QTest::newRow("rule without id keeps its gift")
            << "300" << rule(QString(), 100, 10.0) << "0"
            << "30.00";
        // 3 steps × 0.5 = 1.5, expected as 1.00: the fraction of the gift total is dropped.
        QTest::newRow("half a yuan per 100 drops the fen")
            << "300" << rule(QStringLiteral("7"), 100, 0.5) << "30"
            << "1.00";
        // 50 is half a step: 0.5 × 10 = 5 points, but no whole step, so the gift is 0.00 rather
        // than none.
        QTest::newRow("below one step gives no gift")
            << "50" << rule(QStringLiteral("7"), 100, 10.0) << "5"
            << "0.00";
        // A zero amount gives no points and no gift.
        QTest::newRow("zero step is no rule") << "300" << rule(QStringLiteral("7"), 0, 10.0) << "0"
                                              << "";
        // A zero gift amount sends no gift at all, unlike the 0.00 of a deposit below one step.
        QTest::newRow("zero gift") << "300" << rule(QStringLiteral("7"), 100, 0.0) << "30"
                                   << "";
        // Id "0" counts as no rule for points.
        QTest::newRow("id 0 is no rule") << "300" << rule(QStringLiteral("0"), 100) << "0"
                                         << "";
        // 260 / 100 × 3 = 7.8 points, rounded to 8.
        QTest::newRow("points round")
            << "260" << rule(QStringLiteral("7"), 100, std::nullopt, 3) << "8"
            << "";
        QTest::newRow("no rule") << "300" << RechargeRule() << "0"
                                 << "";
    }

    void pointsAndGiftOfAFirstRecharge()
    {
        QFETCH(QString, deposit);
        QFETCH(RechargeRule, shopRule);
        QFETCH(QString, points);
        QFETCH(QString, gift);

        // Every deposit in the rows parses, so the result is dereferenced directly.
        const Money amount = *Money::parse(deposit);
        QCOMPARE(MemberFormRules::rechargePoints(amount, shopRule), points);
        const std::optional<Money> given = MemberFormRules::rechargeGift(amount, shopRule);
        // No gift maps to an empty text, matching the empty column.
        QCOMPARE(given ? given->text() : QString(), gift);
    }

    // Code 0 is booked whatever the body; code -1 is a refusal only when the body is JSON and
    // Unknown otherwise; each other code in the rows gives Unknown.
    void rechargeReplyIsJudged_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("outcome");

        using O = MemberFormRules::RechargeOutcome;
        QTest::newRow("booked") << 0 << QByteArray("{}") << int(O::Booked);
        QTest::newRow("refused") << -1 << QByteArray("{\"errors\":[{\"message\":\"x\"}]}")
                                 << int(O::Refused);
        QTest::newRow("refusal without JSON")
            << -1 << QByteArray("<html>bad gateway</html>") << int(O::Unknown);
        QTest::newRow("network down") << 7 << QByteArray() << int(O::Unknown);
        QTest::newRow("time-out") << 28 << QByteArray() << int(O::Unknown);
        QTest::newRow("waiting dialog closed") << -2 << QByteArray() << int(O::Unknown);
    }

    void rechargeReplyIsJudged()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, reply);
        QFETCH(int, outcome);
        // The outcome is compared as int, the type of the data column.
        QCOMPARE(int(MemberFormRules::judgeRecharge(code, reply)), outcome);
    }

    // A large screen keeps the form's own proportions; on a smaller one the frame is held to the
    // screen, so its bottom buttons stay on it.
    void frameFitsTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("frame");
        // The frame is centred: (1920 - 1874) / 2 = 23 across and (1080 - 1076) / 2 = 2 down.
        QTest::newRow("1920x1080") << QSize(1920, 1080) << QRect(23, 2, 1874, 1076);
        // Here the height is the whole 768 with y 0, and (1366 - 1347) / 2 = 9.5 gives x 9 with
        // the half dropped.
        QTest::newRow("1366x768") << QSize(1366, 768) << QRect(9, 0, 1347, 768);
        // A shorter screen height is followed exactly, 740 here, while the width stays as at 768.
        QTest::newRow("1366x740 above a taskbar") << QSize(1366, 740) << QRect(9, 0, 1347, 740);
        QTest::newRow("1024x768") << QSize(1024, 768) << QRect(1, 0, 1022, 768);
        // The smallest screen is filled completely.
        QTest::newRow("800x600") << QSize(800, 600) << QRect(0, 0, 800, 600);
    }

    void frameFitsTheScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(QRect, frame);
        QCOMPARE(MemberFormRules::frameGeometry(screen), frame);
    }
};

// The test class is declared in this .cpp, so the moc output for its Q_OBJECT is included after
// the main macro.
POS_TEST_GUILESS_MAIN(TestMemberFormRules)
#include "tst_memberformrules.moc"
