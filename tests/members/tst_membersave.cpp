/*
 * Drives MemberSave, which turns a member form's fields into a chain of cloud calls. A scripted
 * screen answers those calls in order and records each one with its parameters and waiting text.
 * Form fields come from a real POS_Dlg_VIP_New_Create that loads its lists from a fake member
 * cloud, which init starts fresh for each test. A new member has its address created first and
 * then carries that address's id; an edited one updates or creates its address and then updates
 * the member, with any card opening and deposit booked ahead of the update. Recharge and password
 * failures are told without undoing the save.
 */
#include "core/credentials.h"
#include "members/MemberSave.h"
#include "members/POS_Dlg_VIP_New_Create.h"
#include "support/membercloud.h"
#include "support/scriptedmemberscreen.h"
#include "support/testsetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <deque>
#include <functional>

namespace {

using ScriptedScreen = ScriptedMemberScreen;

// Thin wrappers, so rows can hold MemberSave::Call values built from the scripted screen's
// success, refusal and no-answer replies.
MemberSave::Call success(const QJsonObject &response = {})
{
    return ScriptedMemberScreen::success(response);
}

MemberSave::Call refusal(const QString &message)
{
    return ScriptedMemberScreen::refusal(message);
}

MemberSave::Call unanswered(int code)
{
    return ScriptedMemberScreen::unanswered(code);
}

MemberSave::Call createdLocation(const QString &id)
{
    return success(
        { { QStringLiteral("location"), QJsonObject { { QStringLiteral("id"), id } } } });
}

// A created-member reply with the member's id and user id. A success without a member object
// counts as a failure, as the "no member id" row shows.
MemberSave::Call createdMember(const QString &id, const QString &userId = QStringLiteral("u1"))
{
    return success({ { QStringLiteral("member"),
        QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("userId"), userId },
            { QStringLiteral("name"), QStringLiteral("李娜") } } } });
}

// A find reply listing count members, all with id 501 and user ids u-7, u-8 and so on. The
// password is set on the single user found, and two results make it fail.
MemberSave::Call foundMembers(int count)
{
    QJsonArray result;
    for (int i = 0; i < count; ++i)
        result.append(QJsonObject { { QStringLiteral("id"), QStringLiteral("501") },
            { QStringLiteral("userId"), QStringLiteral("u-%1").arg(i + 7) } });
    return success({ { QStringLiteral("result"), result } });
}

// The shop, shift, tenant, accounts and date a save puts into its calls; a cash deposit names
// CA-CASH as its capital account.
MemberSave::Terminal terminal()
{
    MemberSave::Terminal shop;
    shop.shopId = QStringLiteral("S1");
    shop.shiftType = QStringLiteral("MORNING");
    shop.tenantId = QStringLiteral("T9");
    shop.cashAccountId = QStringLiteral("CA-CASH");
    shop.bankAccountId = QStringLiteral("CA-BANK");
    shop.dateId = QStringLiteral("20261213");
    return shop;
}

// Each 100 deposited earns 10 points and a gift of 10, so 300 gives point "30" and giftAmount 30.
RechargeRule hundredRule()
{
    return RechargeRule(QJsonObject { { QStringLiteral("id"), QStringLiteral("3") },
        { QStringLiteral("amount"), 100 }, { QStringLiteral("giftAmount"), 10 },
        { QStringLiteral("point"), 10 } });
}

using FormEntries = std::function<void(POS_Dlg_VIP_New_Create &)>;

// The fields of a new member's form as the form itself hands them to a save: its defaults (the
// shop's level "普通会员" L1 and source type S2 among them), the name 李娜 and the card number
// 880001 typed in, then whatever else the test enters. The form loads its lists from the fake
// cloud the test runs.
MemberFormFields newMemberForm(const FormEntries &entries = {})
{
    POS_Dlg_VIP_New_Create form(QJsonObject(), false);
    // result() is 1 once the form has loaded from the fake cloud. Anything else aborts the whole
    // run through qFatal, since no test could build its fields.
    if (form.result() != 1)
        qFatal("the member form did not load");
    namedChild<QLineEdit>(&form, "ledt_name")->setText(QStringLiteral("李娜"));
    namedChild<QLineEdit>(&form, "ledt_number")->setText(QStringLiteral("880001"));
    // The test's entries run after the name and card number are typed, so they can override
    // either, as the address test clears the number.
    if (entries)
        entries(form);
    // Only the fields are kept; the dialog is a local and is destroyed on return.
    return form.formFields();
}

// A member already stored in the cloud, id 501. withAddress gives it location 77 to match
// storedLocation, and cardOpen sets whether its card is open.
NativeMember storedMember(bool withAddress, bool cardOpen)
{
    QJsonObject object { { QStringLiteral("id"), QStringLiteral("501") },
        { QStringLiteral("name"), QStringLiteral("李娜") },
        { QStringLiteral("isOpenCard"), cardOpen } };
    if (withAddress)
        object.insert(QStringLiteral("locationId"), QStringLiteral("77"));
    return NativeMember(object);
}

// The stored address passed alongside a located member. With it an edit updates location 77;
// passing an empty object instead stops the save before any call.
const QJsonObject storedLocation { { QStringLiteral("id"), QStringLiteral("77") } };

const QString CREATE_LOCATION = QStringLiteral("api.pos.foundation.location.create");
const QString UPDATE_LOCATION = QStringLiteral("api.pos.foundation.location.update");
const QString CREATE_MEMBER = QStringLiteral("api.pos.membership.member.create");
const QString UPDATE_MEMBER = QStringLiteral("api.pos.membership.member.update");
const QString NEXT_NUMBER = QStringLiteral("api.pos.nextMemberNumber.get");
const QString FIND_MEMBER = QStringLiteral("api.pos.membership.member.find");
const QString SET_PASSWORD = QStringLiteral("api.pos.security.userTransactionPassword.update");
const QString CREATE_CARD = QStringLiteral("api.pos.membership.memberCard.create");
const QString RECHARGE = QStringLiteral("api.pos.membership.newRecharge");

} // namespace

class TestMemberSave : public QObject
{
    Q_OBJECT

    std::unique_ptr<MemberCloud> m_env;

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    // The shop the member form loads its lists from.
    void init()
    {
        // A fresh fake cloud for each test, holding one level and two source types for the form's
        // lists; cleanup drops it after each test.
        m_env = std::make_unique<MemberCloud>();
        QVERIFY(m_env->started());
        m_env->members().setLevels({ QJsonObject { { "id", "L1" }, { "name", "普通会员" } } });
        m_env->members().setSourceTypes({ QJsonObject { { "id", "S1" }, { "name", "朋友推荐" } },
            QJsonObject { { "id", "S2" }, { "name", "单次消费满200元" } } });
        MemberCloud::forgetMemberForms();
    }

    void cleanup() { m_env.reset(); }

    // The address of a new member names the country the form starts on.
    void registeringSendsAddressThenMember()
    {
        ScriptedScreen screen;
        // The location answer comes first because the address is created before the member, and
        // its id L-40 reappears as the member's locationId.
        screen.answers
            = { createdLocation(QStringLiteral("L-40")), createdMember(QStringLiteral("501")) };
        MemberSave save(screen, terminal(), RechargeRule(), NativeMember(), {});
        MemberFormFields form = newMemberForm([](POS_Dlg_VIP_New_Create &dialog) {
            namedChild<QCheckBox>(&dialog, "ckbx_card_vip")->click();
            namedChild<QLineEdit>(&dialog, "ledt_number")->clear();
            namedChild<QPushButton>(&dialog, "btn_male")->click();
            auto *province = namedChild<QComboBox>(&dialog, "cb_province");
            province->setCurrentIndex(province->findText(QStringLiteral("北京市")));
            namedChild<QLineEdit>(&dialog, "ledt_address")->setText(QStringLiteral("长安街1号"));
        });

        QCOMPARE(save.save(form, -1), MemberSave::Result::Saved);
        QCOMPARE(screen.methods(), QStringList({ CREATE_LOCATION, CREATE_MEMBER }));
        QCOMPARE(screen.sent[0].waitText, QStringLiteral("会员创建中……"));
        QCOMPARE(screen.sent[0].params,
            QJsonObject(
                { { "countryId", "86" }, { "countryName", "中国" }, { "provinceId", "110000" },
                    { "provinceName", "北京市" }, { "address", "长安街1号" } }));
        // The member carries the form's defaults, the chosen sex, the shop and shift from
        // terminal() and L-40. After the card box click and the cleared number, isOpenCard goes
        // out false while isCheckCardNumber is sent true.
        QCOMPARE(screen.sent[1].params,
            QJsonObject({ { "name", "李娜" }, { "levelId", "L1" }, { "sourceTypeId", "S2" },
                { "shopId", "S1" }, { "email", "" }, { "mobilePhone", "13300000000" },
                { "isActive", true }, { "isInvoiced", false }, { "isOpenCard", false },
                { "sex", "M" }, { "shiftType", "MORNING" }, { "birthdateType", "GREGORIAN" },
                { "locationId", "L-40" }, { "isCheckCardNumber", true } }));
        QCOMPARE(screen.messages, QStringList({ QStringLiteral("会员创建成功！") }));
        QCOMPARE(save.member().getId(), QStringLiteral("501"));
        // A freshly created member is flagged as new, while an update leaves the flag unset, as
        // editingUpdatesAddressAndMember checks.
        QVERIFY(save.member().getIsNewCreateMember());
    }

    void registeringWithACardConsumesTheNumberAndBooksTheDeposit()
    {
        ScriptedScreen screen;
        // There are four answers, serving location, member, next number and recharge in that
        // order.
        screen.answers = { createdLocation(QStringLiteral("L-40")),
            createdMember(QStringLiteral("501")), success(), success() };
        MemberSave save(screen, terminal(), hundredRule(), NativeMember(), {});
        MemberFormFields form = newMemberForm();
        form.deposit = QStringLiteral("300");

        QCOMPARE(save.save(form, 1), MemberSave::Result::Saved);
        QCOMPARE(screen.titles, QStringList({ QStringLiteral("提示"), QStringLiteral("提示") }));
        QVERIFY(screen.sent[2].waitText.isEmpty()); // the number is taken without a waiting dialog
        QCOMPARE(screen.sent[3].waitText, QStringLiteral("充值中……"));
        QCOMPARE(screen.methods(),
            QStringList({ CREATE_LOCATION, CREATE_MEMBER, NEXT_NUMBER, RECHARGE }));
        const QJsonObject member = screen.paramsOf(CREATE_MEMBER);
        QCOMPARE(member.value("cardNumber").toString(), QStringLiteral("880001"));
        // The deposit rides on the member create as the string cardBalance and is then booked by
        // its own recharge call.
        QCOMPARE(member.value("cardBalance").toString(), QStringLiteral("300"));
        QCOMPARE(member.value("payMethod").toString(), QStringLiteral("CASH"));
        QCOMPARE(member.value("isOpenCard").toBool(), true);
        QCOMPARE(screen.paramsOf(NEXT_NUMBER), QJsonObject({ { "isOnlyRead", false } }));
        // The recharge books 300 at 30 points and a gift of 30 from hundredRule. It is paid in
        // cash into CA-CASH for the shift and date of terminal().
        QCOMPARE(screen.paramsOf(RECHARGE),
            QJsonObject({ { "amount", 300 }, { "point", "30" }, { "memberId", "501" },
                { "currencyCode", "CNY" }, { "dateId", "20261213" }, { "shiftType", "MORNING" },
                { "giftAmount", 30 }, { "payMethod", "CASH" }, { "capitalAccountId", "CA-CASH" },
                { "capitalAccountType", "CASH" }, { "isInvoiced", false }, { "shopId", "S1" } }));
        QCOMPARE(screen.messages,
            QStringList({ QStringLiteral("会员创建成功！"),
                QStringLiteral("会员充值成功\n充值金额300,获取积分:30") }));
        QCOMPARE(save.member().getCardNumber(), QStringLiteral("880001"));
        // The saved member keeps the recharge: 30000 fen, 30 points and the cash label.
        QCOMPARE(save.member().getRechargeAmount(), Money::fromFen(30000));
        QCOMPARE(save.member().getAddPoint(), 30.0);
        QCOMPARE(save.member().getRechargeType(), QStringLiteral("现金"));
    }

    void firstRechargeNeedsADepositAndTheCardBox_data()
    {
        QTest::addColumn<QString>("deposit");
        QTest::addColumn<bool>("cardBox");
        QTest::newRow("zero") << "0" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("box unchecked") << "300" << false;
    }

    void firstRechargeNeedsADepositAndTheCardBox()
    {
        QFETCH(QString, deposit);
        QFETCH(bool, cardBox);
        ScriptedScreen screen;
        screen.answers
            = { createdLocation(QStringLiteral("L-40")), createdMember(QStringLiteral("501")) };
        MemberSave save(screen, terminal(), hundredRule(), NativeMember(), {});
        MemberFormFields form = newMemberForm();
        form.deposit = deposit;
        form.cardBox = cardBox;

        QCOMPARE(save.save(form, -1), MemberSave::Result::Saved);
        QCOMPARE(screen.count(RECHARGE), 0);
        QVERIFY(!save.member().hasRechargeAmount());
    }

    void rechargeOutcomes_data()
    {
        QTest::addColumn<MemberSave::Call>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("logged");

        // A refusal shows the server's text and is not logged. A dropped connection, a closed
        // waiting dialog and a non-JSON page all leave the booking unknown, show the shared
        // unknown text and log the member id, amount in fen and pay method.
        QTest::newRow("refused") << refusal(QStringLiteral("余额账户冻结"))
                                 << "会员充值失败\n余额账户冻结" << false;
        QTest::newRow("connection dropped")
            << unanswered(2) << MemberFormRules::RECHARGE_UNKNOWN_TEXT << true;
        QTest::newRow("waiting dialog closed")
            << unanswered(-1) << MemberFormRules::RECHARGE_UNKNOWN_TEXT << true;
        MemberSave::Call page = unanswered(-1);
        // Even with a reply body, a page that is not JSON is handled like no answer.
        page.replyBytes = "<html>502</html>";
        QTest::newRow("not JSON") << page << MemberFormRules::RECHARGE_UNKNOWN_TEXT << true;
    }

    void rechargeOutcomes()
    {
        QFETCH(MemberSave::Call, answer);
        QFETCH(QString, message);
        QFETCH(bool, logged);
        ScriptedScreen screen;
        screen.answers = { createdLocation(QStringLiteral("L-40")),
            createdMember(QStringLiteral("501")), answer };
        MemberSave save(screen, terminal(), hundredRule(), NativeMember(), {});
        MemberFormFields form = newMemberForm();
        form.deposit = QStringLiteral("300");
        // Paying by bank puts BANK at the end of the log line and the bank label on the member,
        // even when the recharge fails.
        form.bank = true;
        form.cash = false;

        QCOMPARE(save.save(form, -1), MemberSave::Result::Saved);
        QCOMPARE(screen.count(RECHARGE), 1); // never sent twice
        QCOMPARE(screen.messages.last(), message);
        // No failed outcome records an amount or points on the member.
        QVERIFY(!save.member().hasRechargeAmount());
        QVERIFY(!save.member().hasAddPoint());
        QCOMPARE(save.member().getRechargeType(), QStringLiteral("银行"));
        const QString log = QString::fromUtf8(m_env->dir.logBytes());
        QCOMPARE(log.contains(QStringLiteral("会员501, 30000分, BANK")), logged);
        // The log line holds the member id only, never the member's name or mobile number.
        QVERIFY(!log.contains(QStringLiteral("李娜")));
        QVERIFY(!log.contains(QStringLiteral("13300000000")));
    }

    void stopsLeaveTheFormOpen_data()
    {
        QTest::addColumn<QList<MemberSave::Call>>("answers");
        QTest::addColumn<QStringList>("methods");
        QTest::addColumn<QString>("message");

        // Each row fails one call later: the address, the member, or a member reply without an id,
        // which counts as a failure with an empty detail.
        QTest::newRow("address fails")
            << QList<MemberSave::Call> { refusal(QStringLiteral("地址无效")) }
            << QStringList { CREATE_LOCATION } << "会员创建失败\n地址无效";
        QTest::newRow("member fails")
            << QList<MemberSave::Call> { createdLocation(QStringLiteral("L-40")),
                   refusal(QStringLiteral("手机号已注册")) }
            << QStringList { CREATE_LOCATION, CREATE_MEMBER } << "会员操作失败\n手机号已注册";
        QTest::newRow("no member id")
            << QList<MemberSave::Call> { createdLocation(QStringLiteral("L-40")), success() }
            << QStringList { CREATE_LOCATION, CREATE_MEMBER } << "会员操作失败\n";
    }

    void stopsLeaveTheFormOpen()
    {
        QFETCH(QList<MemberSave::Call>, answers);
        QFETCH(QStringList, methods);
        QFETCH(QString, message);
        ScriptedScreen screen;
        screen.answers.assign(answers.begin(), answers.end());
        MemberSave save(screen, terminal(), hundredRule(), NativeMember(), {});
        MemberFormFields form = newMemberForm();
        form.deposit = QStringLiteral("300");

        // A failed step returns Stay, so the form stays open and the member is not marked stored.
        QCOMPARE(save.save(form, 1), MemberSave::Result::Stay);
        QCOMPARE(screen.methods(), methods);
        QCOMPARE(screen.messages, QStringList { message });
        QVERIFY(!MemberSave::isStored(save.member()));
    }

    void aRetryUpdatesTheAddressTheFailedSaveMade()
    {
        ScriptedScreen screen;
        // The same MemberSave makes both attempts. The first creates location L-40 and is refused
        // at the member; the second updates L-40 rather than creating another address, then
        // creates the member on it.
        screen.answers = { createdLocation(QStringLiteral("L-40")), refusal(QStringLiteral("忙")),
            success(), createdMember(QStringLiteral("501")) };
        MemberSave save(screen, terminal(), RechargeRule(), NativeMember(), {});
        MemberFormFields form = newMemberForm();
        QCOMPARE(save.save(form, -1), MemberSave::Result::Stay);
        QCOMPARE(save.save(form, -1), MemberSave::Result::Saved);

        QCOMPARE(screen.methods(),
            QStringList({ CREATE_LOCATION, CREATE_MEMBER, UPDATE_LOCATION, CREATE_MEMBER }));
        QCOMPARE(screen.sent[2].params.value("id").toString(), QStringLiteral("L-40"));
        QCOMPARE(screen.sent[3].params.value("locationId").toString(), QStringLiteral("L-40"));
    }

    void editingUpdatesAddressAndMember()
    {
        ScriptedScreen screen;
        screen.answers = { success(), success() };
        // A stored member with an open card and address 77. The save updates the address and then
        // the member, and the member update leaves out isOpenCard and shiftType.
        MemberSave save(
            screen, terminal(), hundredRule(), storedMember(true, true), storedLocation);
        MemberFormFields form = newMemberForm();
        form.memberStored = true;
        form.memberCardOpen = true;
        form.cardBox = true;

        QCOMPARE(save.save(form, 1), MemberSave::Result::Saved);
        QCOMPARE(screen.methods(), QStringList({ UPDATE_LOCATION, UPDATE_MEMBER }));
        QCOMPARE(screen.sent[0].waitText, QStringLiteral("会员更新中……"));
        QCOMPARE(screen.sent[0].params.value("id").toString(), QStringLiteral("77"));
        const QJsonObject member = screen.sent[1].params;
        QCOMPARE(member.value("id").toString(), QStringLiteral("501"));
        QCOMPARE(member.value("locationId").toString(), QStringLiteral("77"));
        QVERIFY(!member.contains("isOpenCard"));
        QVERIFY(!member.contains("shiftType"));
        QCOMPARE(screen.messages, QStringList({ QStringLiteral("会员更新成功！") }));
        QCOMPARE(save.member().getName(), QStringLiteral("李娜"));
        QVERIFY(!save.member().hasIsNewCreateMember());
    }

    void editingWithoutAddressCreatesOne()
    {
        ScriptedScreen screen;
        screen.answers = { createdLocation(QStringLiteral("L-41")), success() };
        // The stored member has no locationId, so the edit creates an address and sends its id
        // L-41 with the member update. No card is opened and no recharge made, so the 200 goes out
        // only as cardBalance.
        MemberSave save(screen, terminal(), RechargeRule(), storedMember(false, false), {});
        MemberFormFields form = newMemberForm();
        form.memberStored = true;
        form.deposit = QStringLiteral("200");

        QCOMPARE(save.save(form, -1), MemberSave::Result::Saved);
        QCOMPARE(screen.methods(), QStringList({ CREATE_LOCATION, UPDATE_MEMBER }));
        QCOMPARE(screen.sent[1].params.value("locationId").toString(), QStringLiteral("L-41"));
        QCOMPARE(screen.sent[1].params.value("cardBalance").toString(), QStringLiteral("200"));
    }

    void openingTheCardOfAnEditedMemberBooksTheDepositWithoutPoints()
    {
        ScriptedScreen screen;
        screen.answers = { success(), success(), success(), success() };
        // The stored member's card is closed and a deposit is typed, so the card is opened and 200
        // booked before the address and member updates. This recharge sends point "0" and no
        // giftAmount, though hundredRule would give 20 points for 200.
        MemberSave save(
            screen, terminal(), hundredRule(), storedMember(true, false), storedLocation);
        MemberFormFields form = newMemberForm();
        form.memberStored = true;
        form.deposit = QStringLiteral("200");

        QCOMPARE(save.save(form, -1), MemberSave::Result::Saved);
        QCOMPARE(screen.methods(),
            QStringList({ CREATE_CARD, RECHARGE, UPDATE_LOCATION, UPDATE_MEMBER }));
        QCOMPARE(screen.paramsOf(CREATE_CARD),
            QJsonObject({ { "cardNumber", "880001" }, { "memberId", "501" } }));
        const QJsonObject recharge = screen.paramsOf(RECHARGE);
        QCOMPARE(recharge.value("point").toString(), QStringLiteral("0"));
        QVERIFY(!recharge.contains("giftAmount"));
        QCOMPARE(recharge.value("amount").toDouble(), 200.0);
        QCOMPARE(screen.messages,
            QStringList({ QStringLiteral("会员开卡成功\n"), QStringLiteral("会员充值成功\n"),
                QStringLiteral("会员更新成功！") }));
    }

    void aFailedCardOpeningBooksNothingAndTheSaveGoesOn()
    {
        ScriptedScreen screen;
        // A refused card opening skips the recharge; the two answers left serve the address and
        // member updates.
        screen.answers = { refusal(QStringLiteral("卡号已存在")), success(), success() };
        MemberSave save(
            screen, terminal(), hundredRule(), storedMember(true, false), storedLocation);
        MemberFormFields form = newMemberForm();
        form.memberStored = true;
        form.deposit = QStringLiteral("200");

        QCOMPARE(save.save(form, -1), MemberSave::Result::Saved);
        QCOMPARE(screen.methods(), QStringList({ CREATE_CARD, UPDATE_LOCATION, UPDATE_MEMBER }));
        QCOMPARE(screen.messages.first(), QStringLiteral("会员开卡失败\n卡号已存在"));
    }

    void anUnreadAddressIsNotSentAsNull()
    {
        ScriptedScreen screen;
        // The member has locationId 77 but the stored address passed is empty, so the save stops
        // with one message before any call.
        MemberSave save(screen, terminal(), hundredRule(), storedMember(true, false), {});
        MemberFormFields form = newMemberForm();
        form.memberStored = true;

        QCOMPARE(save.save(form, -1), MemberSave::Result::Stay);
        QVERIFY(screen.sent.empty());
        QCOMPARE(screen.messages.size(), 1);
    }

    void checksAndAnEmptyPasswordSendNothing()
    {
        ScriptedScreen screen;
        MemberSave save(screen, terminal(), hundredRule(), NativeMember(), {});
        MemberFormFields form = newMemberForm();
        // 150 fails the multiple-of-100 check. The second save passes it with 100, then stops at a
        // password made only of spaces, which counts as empty.
        form.deposit = QStringLiteral("150");
        QCOMPARE(save.save(form, -1), MemberSave::Result::Stay);
        form.deposit = QStringLiteral("100");
        form.passwordBox = true;
        form.password = QStringLiteral("  ");
        QCOMPARE(save.save(form, -1), MemberSave::Result::Stay);

        QVERIFY(screen.sent.empty());
        QCOMPARE(screen.messages,
            QStringList({ QStringLiteral("充值金额必须是100的整数倍"),
                QStringLiteral("交易密码不能为空,请设置！") }));
    }

    void passwordTravelsAsTheDigestOfTheTypedText()
    {
        ScriptedScreen screen;
        // Setting the password needs the member's user id. The save looks the new member up by id
        // and sets the password for the one user found, u-7.
        screen.answers = { createdLocation(QStringLiteral("L-40")),
            createdMember(QStringLiteral("501")), foundMembers(1), success() };
        MemberSave save(screen, terminal(), RechargeRule(), NativeMember(), {});
        MemberFormFields form = newMemberForm();
        form.passwordBox = true;
        form.password = QStringLiteral("Ab12 ");

        QCOMPARE(save.save(form, -1), MemberSave::Result::Saved);
        QCOMPARE(screen.methods(),
            QStringList({ CREATE_LOCATION, CREATE_MEMBER, FIND_MEMBER, SET_PASSWORD }));
        QCOMPARE(screen.paramsOf(FIND_MEMBER), QJsonObject({ { "ids", QJsonArray { "501" } } }));
        // The digest covers the text as typed, trailing space included; trimming it would send a
        // different value.
        const QString digest = utf8PasswordDigest(QStringLiteral("Ab12 "));
        QVERIFY(digest != utf8PasswordDigest(QStringLiteral("Ab12")));
        QCOMPARE(screen.paramsOf(SET_PASSWORD),
            QJsonObject(
                { { "tenantId", "T9" }, { "id", "u-7" }, { "transactionPassword", digest } }));
        QCOMPARE(screen.messages, QStringList({ QStringLiteral("会员创建成功！") }));
        // Neither the typed password nor its digest may reach the log.
        const QString log = QString::fromUtf8(m_env->dir.logBytes());
        QVERIFY(!log.contains(QStringLiteral("Ab12")));
        QVERIFY(!log.contains(digest));
    }

    void passwordFailuresAreToldAndTheMemberStays_data()
    {
        QTest::addColumn<QList<MemberSave::Call>>("answers");
        QTest::addColumn<bool>("cardBox");
        QTest::addColumn<QString>("message");

        // Each row breaks the password step a different way: the lookup refused, two members
        // found, the card box unchecked, or the update refused. Without a server text the detail
        // after the line break is empty.
        QTest::newRow("find fails")
            << QList<MemberSave::Call> { refusal(QStringLiteral("查询失败")) } << true
            << "交易密码设置失败\n查询失败";
        QTest::newRow("two found")
            << QList<MemberSave::Call> { foundMembers(2) } << true << "交易密码设置失败\n";
        QTest::newRow("no card") << QList<MemberSave::Call> { foundMembers(1) } << false
                                 << "交易密码设置失败\n";
        QTest::newRow("update fails")
            << QList<MemberSave::Call> { foundMembers(1), refusal(QStringLiteral("拒绝")) } << true
            << "交易密码设置失败\n拒绝";
    }

    void passwordFailuresAreToldAndTheMemberStays()
    {
        QFETCH(QList<MemberSave::Call>, answers);
        QFETCH(bool, cardBox);
        QFETCH(QString, message);
        ScriptedScreen screen;
        screen.answers
            = { createdLocation(QStringLiteral("L-40")), createdMember(QStringLiteral("501")) };
        // The create answers come first, then the row's password answers.
        screen.answers.insert(screen.answers.end(), answers.begin(), answers.end());
        MemberSave save(screen, terminal(), RechargeRule(), NativeMember(), {});
        MemberFormFields form = newMemberForm();
        form.cardBox = cardBox;
        form.passwordBox = true;
        form.password = QStringLiteral("123456");

        QCOMPARE(save.save(form, -1), MemberSave::Result::Saved);
        // The password failure is told before the creation success, and the result is still Saved.
        QCOMPARE(screen.messages, QStringList({ message, QStringLiteral("会员创建成功！") }));
    }
};

POS_TEST_MAIN(TestMemberSave)
#include "tst_membersave.moc"
