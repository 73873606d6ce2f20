// The member form itself against the fake cloud's member store: what a new member's form shows,
// the region lists, the pages and Enter, the live card-number check, birthday and certificate.
#include "api/POS_Dlg_Http.h"
#include "dialogs/POS_Dlg_Input2.h"
#include "members/MemberFormRules.h"
#include "members/MemberRegions.h"
#include "members/POS_Dlg_VIP_New_Create.h"
#include "session/PosSession.h"
#include "support/dialogdriver.h"
#include "support/fakecloud.h"
#include "support/fakemembers.h"
#include "support/membercloud.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTextEdit>
#include <QValidator>
#include <QtTest>

class TestMemberForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;
    // FakeMembers is built on a reference to this cloud, so cleanup frees m_members first.
    std::unique_ptr<FakeCloud> m_cloud;
    std::unique_ptr<FakeMembers> m_members;

    // A missing widget aborts the run with qFatal. QVERIFY expands to a plain return and cannot be
    // used in a helper that returns a pointer.
    template<typename Widget> static Widget *get(QWidget *form, const char *name)
    {
        auto *widget = form->findChild<Widget *>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    // The item texts in combo order, placeholders included.
    static QStringList items(QComboBox *combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<TempAppDir>();
        m_cloud = std::make_unique<FakeCloud>();
        QVERIFY(m_cloud->start());
        m_cloud->useAsRouter();
        m_members = std::make_unique<FakeMembers>(*m_cloud);
        m_members->addDemoMembers();
        MemberCloud::forgetMemberForms();
    }

    void cleanup()
    {
        DialogDriver::reset();
        m_members.reset();
        m_cloud.reset();
        m_dir.reset();
    }

    void newMemberFormShowsItsDefaults()
    {
        // An empty record with false opens the new-member form; result() is 1 once it has loaded,
        // before it is ever shown.
        POS_Dlg_VIP_New_Create form(QJsonObject(), false);
        QCOMPARE(form.result(), 1);
        // The title button reads 注册新会员 for a new member and 编辑会员 for an existing one.
        QCOMPARE(get<QPushButton>(&form, "btn_previous")->text(), QStringLiteral("注册新会员"));
        QCOMPARE(get<QLineEdit>(&form, "ledt_name")->text(), QStringLiteral("待补充"));
        QCOMPARE(get<QLineEdit>(&form, "ledt_phone")->text(), QStringLiteral("13300000000"));
        // The number is asked for in the background and shows once it is in.
        QTRY_COMPARE(get<QLineEdit>(&form, "ledt_number")->text(), QStringLiteral("88000100"));
        // The refresh button shows because the demo shop has a card-number sequence; the next
        // cases cover a shop without one.
        QVERIFY(!get<QPushButton>(&form, "btn_updateCardNumber")->isHidden());
        QVERIFY(get<QCheckBox>(&form, "ckbx_card_vip")->isChecked());
        QVERIFY(get<QPushButton>(&form, "btn_cash")->isChecked());
        QCOMPARE(
            get<QComboBox>(&form, "cb_source")->currentText(), QStringLiteral("单次消费满200元"));
        // The placeholder, followed by the two levels the fake store offers.
        QCOMPARE(items(get<QComboBox>(&form, "cb_level")),
            QStringList({ "--会员级别--", "折扣71", "会员价72" }));
        // 35 entries: the placeholder at index 0 plus the 34 provinces that
        // MemberRegions::provinces returns.
        QCOMPARE(get<QComboBox>(&form, "cb_province")->count(), 35);
        QCOMPARE(get<QComboBox>(&form, "cb_province")->currentIndex(), 0);
        // The number was only read: the next form shows it again.
        QCOMPARE(m_cloud->lastRequest(FakeMembers::NEXT_NUMBER_METHOD).param("isOnlyRead"),
            QStringLiteral("true"));
        // Nothing is saved yet, so the form's member is an empty record.
        QCOMPARE(form.member().toJsonObject(), QJsonObject());
    }

    // The form fills the screen; its frame and every button on it lie on the screen, whatever
    // the screen's size (the test platform's screen is smaller than the form's own proportions).
    void frameAndButtonsLieOnTheScreen()
    {
        POS_Dlg_VIP_New_Create form(QJsonObject(), false);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The form takes the whole available screen area.
        QCOMPARE(form.size(), screen.size());
        // Guards the premise: at least one side is under 1000 pixels, so the checks below cover a
        // form squeezed below its own proportions.
        QVERIFY(screen.width() < 1000 || screen.height() < 1000);
        auto *frame = get<QWidget>(&form, "widget");
        QVERIFY(form.rect().contains(frame->geometry()));
        for (int page = 0; page < 2; ++page) {
            // Posted layout requests are handled first, so the geometry read below is the laid-out
            // one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            for (const QPushButton *button : form.findChildren<QPushButton *>()) {
                // Buttons that are hidden or sit on the other page are skipped.
                if (!button->isVisibleTo(&form))
                    continue;
                // The button's rectangle in the form's coordinates, compared with the form's own
                // rectangle.
                const QRect where(button->mapTo(&form, QPoint(0, 0)), button->size());
                QVERIFY2(form.rect().contains(where),
                    qPrintable(button->objectName() + QStringLiteral(" lies off the screen")));
            }
            // After the first page is checked, Return moves the form on for the second pass.
            if (page == 0)
                QTest::keyClick(&form, Qt::Key_Return); // on to the second page
        }
        // Confirms the second pass really ran on the second page.
        QCOMPARE(get<QStackedWidget>(&form, "stackedWidget")->currentIndex(), 1);
    }

    // The card number is asked for without holding the form: it opens while the cloud is slow,
    // fills the field once the answer is in, and an answer after the form closed reaches nothing.
    void theCardNumberDoesNotHoldTheForm()
    {
        // The number's answer takes 1.5 s, and the form must be built in under one second, so its
        // constructor must not wait for it.
        m_cloud->delayReply(FakeMembers::NEXT_NUMBER_METHOD, 1500);
        QElapsedTimer clock;
        clock.start();
        auto form = std::make_unique<POS_Dlg_VIP_New_Create>(QJsonObject(), false);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        auto *number = get<QLineEdit>(form.get(), "ledt_number");
        // Right after construction the field is still empty.
        QCOMPARE(number->text(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(number->text(), QStringLiteral("88000100"), 10000);

        // A second form asks again and is destroyed at once; the test then waits for that second
        // request to reach the cloud.
        form = std::make_unique<POS_Dlg_VIP_New_Create>(QJsonObject(), false);
        form.reset();
        QTRY_COMPARE_WITH_TIMEOUT(
            m_cloud->requests(FakeMembers::NEXT_NUMBER_METHOD).size(), 2, 5000);
        // 1.7 s outlasts the 1.5 s delay, so the late answer arrives after its form is gone; the
        // case passes when that answer reaches nothing.
        QTest::qWait(1700);
    }

    void aShopWithoutSequenceHidesTheRefresh()
    {
        // With a next number of 0 the session state goes to 0, the refresh button hides and the
        // field stays empty.
        m_members->setNextCardNumber(0);
        POS_Dlg_VIP_New_Create form(QJsonObject(), false);
        QTRY_COMPARE(PosSession::current().nextCardNumberState, 0);
        QVERIFY(get<QPushButton>(&form, "btn_updateCardNumber")->isHidden());
        QCOMPARE(get<QLineEdit>(&form, "ledt_number")->text(), QString());

        // The refresh (as the form of an edited member offers it) takes a number once the shop
        // has one again.
        m_members->setNextCardNumber(88000200);
        // Called by name because the hidden button cannot be clicked; this needs the handler to
        // stay a slot.
        QMetaObject::invokeMethod(&form, "on_btn_updateCardNumber_clicked");
        // The form goes on while the number is taken; the button waits for the answer.
        QVERIFY(!get<QPushButton>(&form, "btn_updateCardNumber")->isEnabled());
        QCOMPARE(get<QLineEdit>(&form, "ledt_number")->text(), QString());
        QTRY_COMPARE(get<QLineEdit>(&form, "ledt_number")->text(), QStringLiteral("88000200"));
        QVERIFY(get<QPushButton>(&form, "btn_updateCardNumber")->isEnabled());
        // The state is 1 once the shop hands out numbers again.
        QCOMPARE(PosSession::current().nextCardNumberState, 1);
        // The refresh takes the number (isOnlyRead false), unlike the read when the form opens,
        // which sent true.
        QCOMPARE(m_cloud->lastRequest(FakeMembers::NEXT_NUMBER_METHOD).param("isOnlyRead"),
            QStringLiteral("false"));
    }

    void regionsFollowTheLocationAndChain()
    {
        // The session's location ids preselect the province and the city.
        PosSession::current().locationRegionId = QStringLiteral("310000");
        PosSession::current().locationCityId = QStringLiteral("310100");
        POS_Dlg_VIP_New_Create form(QJsonObject(), false);
        auto *province = get<QComboBox>(&form, "cb_province");
        auto *city = get<QComboBox>(&form, "cb_city");
        auto *district = get<QComboBox>(&form, "cb_district");
        QCOMPARE(province->currentText(), QStringLiteral("上海市"));
        QCOMPARE(city->itemText(0), QStringLiteral("--请选择城市--"));
        // The city's id comes from the JSON object stored as the item's data.
        QCOMPARE(MemberRegions::idOf(city->currentData().toJsonObject()), 310100);
        QCOMPARE(district->itemText(0), QStringLiteral("--请选择区县--"));
        // The districts of the chosen city are loaded, with their own placeholder first.
        QVERIFY(items(district).contains(QStringLiteral("黄浦区")));

        // Another province: clearing the cities reports -1, which leaves only the district
        // placeholder.
        province->setCurrentIndex(province->findText(QStringLiteral("河北省")));
        QCOMPARE(city->currentIndex(), 0);
        QVERIFY(items(city).contains(QStringLiteral("石家庄市")));
        QCOMPARE(items(district), QStringList { QStringLiteral("--请选择区县--") });

        // The placeholder keeps the last province's cities.
        province->setCurrentIndex(0);
        QVERIFY(items(city).contains(QStringLiteral("石家庄市")));
    }

    void everyProvinceOffersItsCities()
    {
        const QVector<QJsonObject> provinces = MemberRegions::provinces();
        // The 34 province objects come without a placeholder; the combo adds its own.
        QCOMPARE(provinces.size(), 34);
        int withCities = 0;
        for (const QJsonObject &province : provinces)
            withCities
                += MemberRegions::children(province, QStringLiteral("city")).isEmpty() ? 0 : 1;
        QCOMPARE(withCities, 31); // Taiwan, Hong Kong and Macao come without subdivisions
        // An empty object yields no children.
        QVERIFY(MemberRegions::children(QJsonObject(), QStringLiteral("city")).isEmpty());
    }

    void enterMovesOnAndSaves()
    {
        POS_Dlg_VIP_New_Create form(QJsonObject(), false);
        auto *pages = get<QStackedWidget>(&form, "stackedWidget");
        // The name is cleared, so the save on the second page is refused before anything is sent.
        get<QLineEdit>(&form, "ledt_name")->clear();
        // Return on the first page moves on and relabels the title button to 返回上一步.
        QTest::keyClick(&form, Qt::Key_Return);
        QCOMPARE(pages->currentWidget(), get<QWidget>(&form, "pageSecond"));
        QCOMPARE(get<QPushButton>(&form, "btn_previous")->text(), QStringLiteral("返回上一步"));

        auto box = DialogDriver::answerMessage();
        // The keypad Enter key saves on the second page, just as Return does.
        QTest::keyClick(&form, Qt::Key_Enter);
        QVERIFY2(box->ok(), qPrintable(box->failure));
        QCOMPARE(box->text, QStringLiteral("用户名未填写！"));
        // The name check runs before the address record is created, so no address request is sent.
        QVERIFY(m_cloud->requests(FakeMembers::LOCATION_CREATE_METHOD).isEmpty());
        // The finish button stays enabled after a refused save, so the cashier can correct the
        // entry and save again.
        QVERIFY(get<QPushButton>(&form, "btn_finish")->isEnabled());

        // On the second page the title button goes back, and it takes its first-page label again.
        QTest::mouseClick(get<QPushButton>(&form, "btn_previous"), Qt::LeftButton);
        QCOMPARE(pages->currentWidget(), get<QWidget>(&form, "pageFirst"));
        QCOMPARE(get<QPushButton>(&form, "btn_previous")->text(), QStringLiteral("注册新会员"));
        // On the first page the same button leaves the page as it is.
        QTest::mouseClick(get<QPushButton>(&form, "btn_previous"), Qt::LeftButton);
        QCOMPARE(pages->currentWidget(), get<QWidget>(&form, "pageFirst"));
    }

    // Enter is the window's, whichever child has the focus: the first page moves on, the second
    // saves (here stopped by the empty name). A focused button does not click itself (the close
    // button would drop the entries, the back button leave the page), the remarks take no line.
    void enterActsOnTheWindowWhateverHasTheFocus_data()
    {
        // Each row picks a page and a child to focus before a single Return.
        QTest::addColumn<bool>("secondPage");
        QTest::addColumn<QString>("focus");
        QTest::newRow("first page, name") << false << "ledt_name";
        QTest::newRow("first page, level list") << false << "cb_level";
        QTest::newRow("first page, male button") << false << "btn_male";
        QTest::newRow("first page, close button") << false << "btn_close";
        QTest::newRow("first page, title button") << false << "btn_previous";
        QTest::newRow("second page, address") << true << "ledt_address";
        QTest::newRow("second page, remarks") << true << "txtedt_remarks";
        QTest::newRow("second page, certificate button") << true << "btn_addcertificate";
        QTest::newRow("second page, back button") << true << "btn_previous";
        QTest::newRow("second page, close button") << true << "btn_close";
        QTest::newRow("second page, finish button") << true << "btn_finish";
    }

    void enterActsOnTheWindowWhateverHasTheFocus()
    {
        QFETCH(bool, secondPage);
        QFETCH(QString, focus);
        POS_Dlg_VIP_New_Create form(QJsonObject(), false);
        auto *pages = get<QStackedWidget>(&form, "stackedWidget");
        auto *remarks = get<QTextEdit>(&form, "txtedt_remarks");
        get<QLineEdit>(&form, "ledt_name")->clear();
        // The remarks text shows whether Return adds a line to the text edit.
        remarks->setPlainText(QStringLiteral("老顾客"));
        form.show();
        // The window must be active for setFocus to take effect.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // btn_next is clicked directly, before the focus is set, to reach the second page.
        if (secondPage)
            get<QPushButton>(&form, "btn_next")->click();
        auto *focused = form.findChild<QWidget *>(focus);
        QVERIFY(focused);
        focused->setFocus();
        // Focus changes pass through the event loop, so the test waits until the chosen widget
        // really has the focus.
        QTRY_COMPARE(QApplication::focusWidget(), focused);

        DialogDriver::AnswerPtr box;
        // Only the second page saves, so a refusal message is expected only there.
        if (secondPage)
            box = DialogDriver::answerMessage();
        // Return goes to the focused widget, as a keyboard would send it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        // One Return leaves the window open with result 1 in every row.
        QVERIFY(form.isVisible());
        QCOMPARE(form.result(), 1);
        // Every row ends on the second page: first-page rows moved on, second-page rows stayed
        // after the refused save.
        QCOMPARE(pages->currentWidget(), get<QWidget>(&form, "pageSecond"));
        QCOMPARE(get<QPushButton>(&form, "btn_previous")->text(), QStringLiteral("返回上一步"));
        QCOMPARE(remarks->toPlainText(), QStringLiteral("老顾客"));
        // Return neither toggled the male button nor pressed the certificate button.
        QVERIFY(!get<QPushButton>(&form, "btn_male")->isChecked());
        QVERIFY(get<QPushButton>(&form, "btn_addcertificate")->isEnabled());
        if (secondPage) {
            QVERIFY2(box->ok(), qPrintable(box->failure));
            QCOMPARE(box->text, QStringLiteral("用户名未填写！"));
        }
        // No registered answer is left waiting; first-page rows registered none.
        QCOMPARE(DialogDriver::pendingCount(), 0);
        QVERIFY(m_cloud->requests(FakeMembers::LOCATION_CREATE_METHOD).isEmpty());
    }

    // A new member's address is in 中国 unless the cashier picks the caption: the address record
    // the save creates names the country.
    void aNewMembersAddressNamesTheCountry()
    {
        POS_Dlg_VIP_New_Create form(QJsonObject(), false);
        // The cloud's card number comes in the background; the cashier goes on once it shows.
        QTRY_VERIFY(!get<QLineEdit>(&form, "ledt_number")->text().isEmpty());
        // A new form starts with 中国 selected in the country list.
        QCOMPARE(get<QComboBox>(&form, "cb_country")->currentText(), QStringLiteral("中国"));
        get<QLineEdit>(&form, "ledt_name")->setText(QStringLiteral("李娜"));
        get<QComboBox>(&form, "cb_level")->setCurrentIndex(1);
        auto created = DialogDriver::answerMessage();
        get<QPushButton>(&form, "btn_finish")->click();
        QVERIFY2(created->ok(), qPrintable(created->failure));
        QCOMPARE(created->text, QStringLiteral("会员创建成功！"));

        const FakeCloud::Request address
            = m_cloud->lastRequest(FakeMembers::LOCATION_CREATE_METHOD);
        // The created address carries the country's id 86 together with its name.
        QCOMPARE(address.param("countryId"), QStringLiteral("86"));
        QCOMPARE(address.param("countryName"), QStringLiteral("中国"));
        // The member's stored record points at the address the save created.
        const QString locationId = m_members->memberById(form.member().getId())
                                       .value(QStringLiteral("locationId"))
                                       .toString();
        QCOMPARE(m_members->location(locationId).value("countryName").toString(),
            QStringLiteral("中国"));

        // The caption sends no country.
        POS_Dlg_VIP_New_Create second(QJsonObject(), false);
        // Index 0 is the caption; choosing it leaves countryChosen false, so no country goes with
        // the save.
        get<QComboBox>(&second, "cb_country")->setCurrentIndex(0);
        QVERIFY(!second.formFields().countryChosen);
    }

    // A negative deposit is refused while the card box is checked; left in the field after the
    // cashier unchecked the box (which disables it), it is neither sent nor stops the save.
    void aNegativeDepositCountsOnlyWithTheCardBox_data()
    {
        QTest::addColumn<bool>("uncheckBox");
        QTest::newRow("card box checked") << false;
        QTest::newRow("card box unchecked") << true;
    }

    void aNegativeDepositCountsOnlyWithTheCardBox()
    {
        QFETCH(bool, uncheckBox);
        POS_Dlg_VIP_New_Create form(QJsonObject(), false);
        get<QLineEdit>(&form, "ledt_name")->setText(QStringLiteral("李娜"));
        get<QComboBox>(&form, "cb_level")->setCurrentIndex(1);
        get<QLineEdit>(&form, "ledt_deposit")->setText(QStringLiteral("-50"));
        // Unchecking the box disables the card-opening widget, as the next check confirms.
        if (uncheckBox)
            get<QCheckBox>(&form, "ckbx_card_vip")->click();
        QCOMPARE(get<QWidget>(&form, "widget_card_open")->isEnabled(), !uncheckBox);

        auto told = DialogDriver::answerMessage();
        get<QPushButton>(&form, "btn_finish")->click();
        QVERIFY2(told->ok(), qPrintable(told->failure));
        // No recharge is made in either row.
        QCOMPARE(m_members->recharges().size(), 0);
        if (!uncheckBox) {
            // With the box checked, the negative amount stops the save before the member is
            // created or stored.
            QCOMPARE(told->text, QStringLiteral("充值金额输入格式错误"));
            QVERIFY(m_cloud->requests(FakeMembers::CREATE_METHOD).isEmpty());
            QVERIFY(!MemberSave::isStored(form.member()));
            return;
        }
        QCOMPARE(told->text, QStringLiteral("会员创建成功！"));
        const FakeCloud::Request created = m_cloud->lastRequest(FakeMembers::CREATE_METHOD);
        // With the box unchecked, the create says isOpenCard false and carries neither a balance
        // nor a card number, so the -50 left in the field goes nowhere.
        QCOMPARE(created.param("isOpenCard"), QStringLiteral("false"));
        QVERIFY(!created.hasParam("cardBalance"));
        QVERIFY(!created.hasParam("cardNumber"));
        QVERIFY(MemberSave::isStored(form.member()));
    }

    void birthdayAndCertificate()
    {
        POS_Dlg_VIP_New_Create form(QJsonObject(), false);
        auto *month = get<QLineEdit>(&form, "ledt_month");
        auto *day = get<QLineEdit>(&form, "ledt_day");
        month->setText(QStringLiteral("7"));
        // The signal is emitted by hand because the form is not shown and the fields never lose
        // focus. A month of 7 is padded to 07, while a two-digit day is kept as it is.
        emit month->editingFinished();
        day->setText(QStringLiteral("12"));
        emit day->editingFinished();
        QCOMPARE(month->text(), QStringLiteral("07"));
        QCOMPARE(day->text(), QStringLiteral("12"));

        auto *type = get<QComboBox>(&form, "cbx_certificate_type");
        // The certificate type stays hidden until the add button is pressed; after that the button
        // is disabled.
        QVERIFY(type->isHidden());
        QTest::mouseClick(get<QPushButton>(&form, "btn_addcertificate"), Qt::LeftButton);
        QVERIFY(!type->isHidden());
        QVERIFY(!get<QPushButton>(&form, "btn_addcertificate")->isEnabled());
        // A caption and three types.
        QCOMPARE(items(type), QStringList({ "证件类型", "身份证", "护照", "通行证" }));
        auto *number = get<QLineEdit>(&form, "ledt_certificate_number");
        // A number with a leading space. On editingFinished it is trimmed, and its characters 11
        // to 14, "1231", fill month 12 and day 31.
        number->setText(QStringLiteral(" 11010119491231123X"));
        emit number->editingFinished();
        QCOMPARE(month->text(), QStringLiteral("12"));
        QCOMPARE(day->text(), QStringLiteral("31"));
        // The year field stays empty, though month and day were filled.
        QCOMPARE(get<QLineEdit>(&form, "ledt_year")->text(), QString());
        QCOMPARE(number->text(), QStringLiteral("11010119491231123X"));

        // Index 2 is 护照, which formFields reports as PASSPORT together with the trimmed number.
        type->setCurrentIndex(2);
        const MemberFormFields fields = form.formFields();
        QCOMPARE(fields.paperType, QStringLiteral("PASSPORT"));
        QCOMPARE(fields.certificateNumber, QStringLiteral("11010119491231123X"));
    }

    void passwordFieldTakesZeroToU()
    {
        POS_Dlg_VIP_New_Create form(QJsonObject(), false);
        auto *password = get<QLineEdit>(&form, "ledt_transactionPwd");
        // keyClicks types each character; the digits, A, Z, a and u are all kept.
        QTest::keyClicks(password, QStringLiteral("09AZau"));
        QCOMPARE(password->text(), QStringLiteral("09AZau"));
        // v, z and the space are dropped, so the text does not change.
        QTest::keyClicks(password, QStringLiteral("vz "));
        QCOMPARE(password->text(), QStringLiteral("09AZau"));
        QString chinese = QStringLiteral("会");
        int position = 0;
        // keyClicks cannot type a Chinese character, so the validator is asked directly.
        QCOMPARE(password->validator()->validate(chinese, position), QValidator::Invalid);
    }

    // An existing member's level changes only on the right or a supervisor's approval: a
    // refusal is told and asked again, a cancelled prompt puts the level back. A new member's
    // level is chosen freely.
    void levelChangeOfAnExistingMemberNeedsTheRight()
    {
        // An existing member with level 71 whose card is open.
        QJsonObject member
            = FakeMembers::member("880001", "王小明", "88000001", "13800000001", "71");
        member.insert("isOpenCard", true);
        POS_Dlg_VIP_New_Create form(member, false);
        QCOMPARE(form.result(), 1);
        QCOMPARE(get<QPushButton>(&form, "btn_previous")->text(), QStringLiteral("编辑会员"));
        auto *level = get<QComboBox>(&form, "cb_level");
        QCOMPARE(level->currentText(), QStringLiteral("折扣71"));
        // The card box is locked for a member whose card is already open.
        QVERIFY(!get<QCheckBox>(&form, "ckbx_card_vip")->isEnabled());

        // The answers are used in the order the dialogs appear: first a login that lacks the
        // right, then the refusal message, then a second prompt that is closed.
        auto refused = DialogDriver::onModal<POS_Dlg_Input2>(
            [](POS_Dlg_Input2 *dialog, DialogDriver::Answer &answer) {
                dialog->findChild<QLineEdit *>("ledt_input1")->setText("店员@1001");
                dialog->findChild<QLineEdit *>("ledt_input2")->setText("111111");
                DialogDriver::clickButton(dialog, QStringLiteral("btn_yes"), answer);
            });
        auto told = DialogDriver::answerMessage();
        auto cancelled
            = DialogDriver::clickInModal<POS_Dlg_Input2>({ QStringLiteral("btn_close") });
        // Choosing another level runs the whole chain before setCurrentIndex returns; after the
        // cancel, the level is back at 折扣71.
        level->setCurrentIndex(2);
        QVERIFY2(refused->ok(), qPrintable(refused->failure));
        QVERIFY2(told->ok(), qPrintable(told->failure));
        QCOMPARE(told->text, QStringLiteral("你无权限使用此操作，请联系管理员！"));
        QVERIFY2(cancelled->ok(), qPrintable(cancelled->failure));
        QCOMPARE(level->currentText(), QStringLiteral("折扣71"));
        // Every queued answer was used, so no further prompt appeared.
        QCOMPARE(DialogDriver::pendingCount(), 0);

        POS_Dlg_VIP_New_Create newForm(QJsonObject(), false);
        // For a new member no prompt may appear within 300 ms, and the chosen level stays.
        auto prompt
            = DialogDriver::clickInModal<POS_Dlg_Input2>({ QStringLiteral("btn_close") }, 300);
        get<QComboBox>(&newForm, "cb_level")->setCurrentIndex(2);
        QVERIFY(!prompt->answered);
        QCOMPARE(get<QComboBox>(&newForm, "cb_level")->currentText(), QStringLiteral("会员价72"));
    }

    // Opening the card of a member without an address: the address is created and the member
    // update carries the card; no separate card opening and no recharge.
    void openingTheCardOfAMemberWithoutAddress()
    {
        // A stored member with no card number and no open card. Passing true opens the form with
        // the card box checked and locked and the number marked as required.
        QJsonObject member = FakeMembers::member("77", "赵六", "", "13700000077", "71");
        member.insert("isOpenCard", false);
        member.insert("sourceTypeId", "2");
        m_members->addMember(member);
        POS_Dlg_VIP_New_Create form(member, true);
        QVERIFY(get<QCheckBox>(&form, "ckbx_card_vip")->isChecked());
        QVERIFY(!get<QCheckBox>(&form, "ckbx_card_vip")->isEnabled());
        QCOMPARE(
            get<QLineEdit>(&form, "ledt_number")->placeholderText(), QStringLiteral("卡号必填"));
        // The card-opening widget is enabled by hand before its fields are filled.
        get<QWidget>(&form, "widget_card_open")->setEnabled(true);
        get<QLineEdit>(&form, "ledt_number")->setText(QStringLiteral("88000777"));
        get<QLineEdit>(&form, "ledt_deposit")->setText(QStringLiteral("200"));

        auto box = DialogDriver::answerMessage();
        get<QPushButton>(&form, "btn_finish")->click();
        QVERIFY2(box->ok(), qPrintable(box->failure));
        QCOMPARE(box->text, QStringLiteral("会员更新成功！"));
        QCOMPARE(form.result(), 1);
        // One address record, created during the save for the member who had none.
        QCOMPARE(m_members->locationCount(), 1);
        const FakeCloud::Request update = m_cloud->lastRequest(FakeMembers::UPDATE_METHOD);
        QCOMPARE(update.param("id"), QStringLiteral("77"));
        // The card number, payment method and deposit travel in the member update itself.
        QCOMPARE(update.param("cardNumber"), QStringLiteral("88000777"));
        QCOMPARE(update.param("payMethod"), QStringLiteral("CASH"));
        QCOMPARE(update.param("cardBalance"), QStringLiteral("200"));
        // The update points at the newly created address record.
        QCOMPARE(update.param("locationId"), QStringLiteral("7001"));
        // No separate card-opening request and no recharge are made, though a deposit of 200 was
        // entered.
        QVERIFY(m_cloud->requests(FakeMembers::CARD_CREATE_METHOD).isEmpty());
        QVERIFY(m_members->recharges().isEmpty());
        QCOMPARE(form.member().getId(), QStringLiteral("77"));
    }

    // The first deposit of a new member through the real calls: the cloud's answer decides the
    // message; an answer that says nothing about the booking (cut connection, the waiting dialog
    // closed, a page that is not JSON) is reported as unknown, and the deposit is never posted
    // twice.
    void firstDepositThroughTheCloud_data()
    {
        // failure picks how the recharge call goes wrong, message is the expected text, and booked
        // is how many recharges the store keeps.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("booked");
        // A deposit of 300 is answered with 30 points, the same 30 that is sent as point and
        // giftAmount below.
        QTest::newRow("booked") << "" << QStringLiteral("会员充值成功\n充值金额300,获取积分:30")
                                << 1;
        QTest::newRow("refused") << "errors" << QStringLiteral("会员充值失败\n余额账户冻结") << 0;
        // A cut connection after the store booked the deposit: the form cannot know the outcome
        // and reports it as unknown.
        QTest::newRow("connection cut") << "drop" << MemberFormRules::RECHARGE_UNKNOWN_TEXT << 1;
        // With the waiting dialog closed, the post still reaches the store and is booked.
        QTest::newRow("waiting dialog closed")
            << "close" << MemberFormRules::RECHARGE_UNKNOWN_TEXT << 1;
        // A reply that is not JSON: nothing is booked, and the outcome is reported as unknown.
        QTest::newRow("not JSON") << "text" << MemberFormRules::RECHARGE_UNKNOWN_TEXT << 0;
    }

    void firstDepositThroughTheCloud()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        QFETCH(int, booked);
        const QString method = FakeMembers::RECHARGE_METHOD;
        // Each failure is set on the recharge method only, so member creation goes through
        // normally.
        if (failure == QLatin1String("errors"))
            m_cloud->failWithErrors(method, QStringLiteral("余额账户冻结"));
        else if (failure == QLatin1String("drop"))
            m_cloud->dropConnection(method);
        else if (failure == QLatin1String("close"))
            m_cloud->delayReply(method, 5000);
        else if (failure == QLatin1String("text"))
            m_cloud->failWithText(method, "<html>502 Bad Gateway</html>");

        POS_Dlg_VIP_New_Create form(QJsonObject(), false);
        // The cloud's card number comes in the background; the cashier goes on once it shows.
        QTRY_VERIFY(!get<QLineEdit>(&form, "ledt_number")->text().isEmpty());
        get<QLineEdit>(&form, "ledt_name")->setText(QStringLiteral("李娜"));
        get<QLineEdit>(&form, "ledt_deposit")->setText(QStringLiteral("300"));
        get<QComboBox>(&form, "cb_level")->setCurrentIndex(1);

        // Answers are used in the order the boxes appear: the creation message first, then the
        // recharge result.
        auto created = DialogDriver::answerMessage();
        DialogDriver::AnswerPtr closed;
        if (failure == QLatin1String("close")) {
            // Closed once the cloud has taken the post, as a cashier tired of waiting would.
            FakeCloud *cloud = m_cloud.get();
            // The waiting dialog is closed only after the cloud has counted the post, so the
            // deposit is booked while the form gives up on it.
            closed = DialogDriver::onModal<POS_Dlg_Http>(
                [cloud, method](POS_Dlg_Http *wait, DialogDriver::Answer &answer) {
                    QTRY_VERIFY_WITH_TIMEOUT(cloud->requests(method).size() == 1, 3000);
                    DialogDriver::clickButton(wait, QStringLiteral("btn_close"), answer);
                });
        }
        auto told = DialogDriver::answerMessage();
        get<QPushButton>(&form, "btn_finish")->click();
        QVERIFY2(created->ok(), qPrintable(created->failure));
        QCOMPARE(created->text, QStringLiteral("会员创建成功！"));
        if (closed)
            QVERIFY2(closed->ok(), qPrintable(closed->failure));
        QVERIFY2(told->ok(), qPrintable(told->failure));
        QCOMPARE(told->text, message);
        QCOMPARE(form.result(), 1);

        QCOMPARE(m_cloud->requests(method).size(), 1); // never posted twice
        QCOMPARE(m_members->recharges().size(), booked);
        const NativeMember member = form.member();
        // Whatever the outcome, the member keeps the cloud's card number and the cash type.
        QCOMPARE(member.getCardNumber(), QStringLiteral("88000100"));
        QCOMPARE(member.getRechargeType(), QStringLiteral("现金"));
        // The amount and points are kept on the member only when the recharge was confirmed.
        QCOMPARE(member.hasRechargeAmount(), failure.isEmpty());
        QCOMPARE(member.hasAddPoint(), failure.isEmpty());
        const FakeCloud::Request request = m_cloud->lastRequest(method);
        QCOMPARE(request.param("amount"), QStringLiteral("300"));
        QCOMPARE(request.param("point"), QStringLiteral("30"));
        QCOMPARE(request.param("giftAmount"), QStringLiteral("30"));
        QCOMPARE(request.param("payMethod"), QStringLiteral("CASH"));
        QCOMPARE(request.param("memberId"), member.getId());
    }

    // A member registered with an address is edited in a second form: the form shows the stored
    // member and its address, and the save updates that address record and the member.
    void editingARegisteredMember()
    {
        // A preset location, so the new member's address gets a province and a city.
        PosSession::current().locationRegionId = QStringLiteral("310000");
        PosSession::current().locationCityId = QStringLiteral("310100");
        POS_Dlg_VIP_New_Create form(QJsonObject(), false);
        // The cloud's card number comes in the background; the cashier goes on once it shows.
        QTRY_VERIFY(!get<QLineEdit>(&form, "ledt_number")->text().isEmpty());
        get<QLineEdit>(&form, "ledt_name")->setText(QStringLiteral("周七"));
        get<QComboBox>(&form, "cb_level")->setCurrentIndex(1);
        // The female button is set here and expected to be checked in the edit form.
        get<QPushButton>(&form, "btn_female")->click();
        auto created = DialogDriver::answerMessage();
        get<QPushButton>(&form, "btn_finish")->click();
        QVERIFY2(created->ok(), qPrintable(created->failure));
        QCOMPARE(created->text, QStringLiteral("会员创建成功！"));
        QVERIFY(m_members->recharges().isEmpty()); // the empty deposit became "0"
        const QJsonObject stored = m_members->memberById(form.member().getId());
        // The address record the create made, which the edit must reuse.
        QCOMPARE(stored.value("locationId").toString(), QStringLiteral("7001"));

        // The edit form opens from the stored record.
        POS_Dlg_VIP_New_Create edit(stored, false);
        QCOMPARE(edit.result(), 1);
        QCOMPARE(get<QPushButton>(&edit, "btn_previous")->text(), QStringLiteral("编辑会员"));
        QCOMPARE(get<QLineEdit>(&edit, "ledt_name")->text(), QStringLiteral("周七"));
        QCOMPARE(get<QLineEdit>(&edit, "ledt_number")->text(), QStringLiteral("88000100"));
        // An existing member's card number cannot be edited.
        QVERIFY(!get<QLineEdit>(&edit, "ledt_number")->isEnabled());
        QVERIFY(get<QPushButton>(&edit, "btn_female")->isChecked());
        QCOMPARE(get<QComboBox>(&edit, "cb_level")->currentText(), QStringLiteral("折扣71"));
        // Country index 1 is the first entry after the caption.
        QCOMPARE(get<QComboBox>(&edit, "cb_country")->currentIndex(), 1);
        QCOMPARE(get<QComboBox>(&edit, "cb_province")->currentText(), QStringLiteral("上海市"));
        QCOMPARE(
            MemberRegions::idOf(get<QComboBox>(&edit, "cb_city")->currentData().toJsonObject()),
            310100);

        get<QLineEdit>(&edit, "ledt_name")->setText(QStringLiteral("周小七"));
        get<QLineEdit>(&edit, "ledt_address")->setText(QStringLiteral("南京东路1号"));
        auto updated = DialogDriver::answerMessage();
        get<QPushButton>(&edit, "btn_finish")->click();
        QVERIFY2(updated->ok(), qPrintable(updated->failure));
        QCOMPARE(updated->text, QStringLiteral("会员更新成功！"));
        QCOMPARE(edit.result(), 1);
        // Still one address record: the save updated 7001 rather than creating another.
        QCOMPARE(m_members->locationCount(), 1);
        QCOMPARE(m_members->location(QStringLiteral("7001")).value("address").toString(),
            QStringLiteral("南京东路1号"));
        QCOMPARE(m_members->memberById(stored.value("id").toString()).value("name").toString(),
            QStringLiteral("周小七"));
        const FakeCloud::Request update = m_cloud->lastRequest(FakeMembers::UPDATE_METHOD);
        QCOMPARE(update.param("locationId"), QStringLiteral("7001"));
        // The update leaves out the card-opening flag and shiftType.
        QVERIFY(!update.hasParam("isOpenCard"));
        QVERIFY(!update.hasParam("shiftType"));
        QVERIFY(m_cloud->requests(FakeMembers::CARD_CREATE_METHOD).isEmpty());
        // An update leaves the member as the form was given it.
        QCOMPARE(edit.member().getName(), QStringLiteral("周七"));
    }

    void aTakenCardNumberIsReported()
    {
        POS_Dlg_VIP_New_Create form(QJsonObject(), false);
        auto *number = get<QLineEdit>(&form, "ledt_number");
        auto box = DialogDriver::answerMessage();
        // A number the demo store already holds.
        number->setText(QStringLiteral("88000001"));
        // editingFinished starts the existence check, whose answer comes later, so the test waits
        // for the box.
        emit number->editingFinished();
        QTRY_VERIFY(box->answered);
        QCOMPARE(box->text, QStringLiteral("卡号已存在！"));
        // The taken number is left in the field.
        QCOMPARE(number->text(), QStringLiteral("88000001"));

        // A free number says nothing.
        auto none = DialogDriver::answerMessage(QStringLiteral("btn_yes"), 500);
        // A number the store does not hold.
        number->setText(QStringLiteral("88009999"));
        emit number->editingFinished();
        // Waits until the second check has reached the cloud.
        QTRY_COMPARE(m_cloud->requests(FakeMembers::CARD_EXISTS_METHOD).size(), 2);
        // 700 ms is longer than the 500 ms given to the answer, so any box would have been caught.
        QTest::qWait(700);
        QVERIFY(!none->answered);
    }

    void anAnswerAfterTheFormClosedReachesNothing()
    {
        // The 300 ms delay lets the form be destroyed before the check's answer comes back.
        m_cloud->delayReply(FakeMembers::CARD_EXISTS_METHOD, 300);
        auto form = std::make_unique<POS_Dlg_VIP_New_Create>(QJsonObject(), false);
        auto *number = get<QLineEdit>(form.get(), "ledt_number");
        number->setText(QStringLiteral("88000001"));
        emit number->editingFinished();
        // Destroyed while the check is still pending.
        form.reset();
        auto stray = DialogDriver::answerMessage(QStringLiteral("btn_yes"), 900);
        // One second covers both the delayed answer and the 900 ms given to the stray answer.
        QTest::qWait(1000);
        QVERIFY(!stray->answered);
        // Only one check was sent; the destroyed form does not ask again.
        QCOMPARE(m_cloud->requests(FakeMembers::CARD_EXISTS_METHOD).size(), 1);
    }
};

POS_TEST_MAIN(TestMemberForm)
#include "tst_memberform.moc"
