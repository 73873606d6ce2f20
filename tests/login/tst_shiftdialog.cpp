// The shift dialog offers exactly the shifts the terminal enables, laid out around the dialog's
// centre line, and gives the code of the pressed shift; closing it gives 0 and "NONE".
#include "login/LoginFlow.h"
#include "login/POS_Dlg_Shift.h"
#include "session/POS_App.h"
#include "support/testsetup.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Object names of the three shift buttons in early, middle, night order, matching the order of the
// xs column below.
const char *const BUTTONS[] = { "btn_morning", "btn_middle", "btn_night" };

// Wraps a shift setting in the {"setting": …} shape that PosDetail is built from.
PosDetail terminalWith(const QJsonObject &setting)
{
    return PosDetail(QJsonObject { { "setting", setting } });
}

// Builds a shift setting with a fixed id and the four flags; the rows vary only the flags.
QJsonObject shifts(bool divide, bool early, bool swing, bool night)
{
    return QJsonObject { { "id", "5001" }, { "isDivideShift", divide },
        { "enableEarlyShift", early }, { "enableSwingShift", swing },
        { "enableNightShift", night } };
}

} // namespace

class TestShiftDialog : public QObject
{
    Q_OBJECT

private slots:

    void choiceIsNeeded_data()
    {
        QTest::addColumn<QJsonObject>("setting");
        QTest::addColumn<bool>("needed");
        // A choice is needed only when shifts are divided and at least one shift is enabled; an
        // empty setting counts as not divided.
        QTest::newRow("divided, all enabled") << shifts(true, true, true, true) << true;
        QTest::newRow("divided, night only") << shifts(true, false, false, true) << true;
        QTest::newRow("divided, none enabled") << shifts(true, false, false, false) << false;
        QTest::newRow("not divided") << shifts(false, true, true, true) << false;
        QTest::newRow("no setting") << QJsonObject() << false;
    }
    void choiceIsNeeded()
    {
        QFETCH(QJsonObject, setting);
        QFETCH(bool, needed);
        QCOMPARE(LoginFlow::isShiftChoiceNeeded(PosSetting(setting)), needed);
    }

    void offersTheEnabledShifts_data()
    {
        QTest::addColumn<QJsonObject>("setting");
        QTest::addColumn<QList<int>>("xs"); // x of each button, -1 when hidden
        // Visible buttons keep a 160 px step: three sit at 90, 250 and 410, two at 155 and 315,
        // and a lone button at 235, the midpoint of the two-button layout.
        QTest::newRow("all three") << shifts(true, true, true, true) << QList<int> { 90, 250, 410 };
        QTest::newRow("no early") << shifts(true, false, true, true) << QList<int> { -1, 155, 315 };
        QTest::newRow("no middle")
            << shifts(true, true, false, true) << QList<int> { 155, -1, 315 };
        QTest::newRow("no night") << shifts(true, true, true, false) << QList<int> { 155, 315, -1 };
        QTest::newRow("night only")
            << shifts(true, false, false, true) << QList<int> { -1, -1, 235 };
        QTest::newRow("middle only")
            << shifts(true, false, true, false) << QList<int> { -1, 235, -1 };
        // The setting's id plays no part: disabled shifts are never offered.
        QJsonObject noId = shifts(true, true, false, false);
        // Removing the id still offers the one enabled shift at 235, so the id takes no part in
        // choosing buttons.
        noId.remove("id");
        QTest::newRow("a setting without id") << noId << QList<int> { 235, -1, -1 };
    }
    void offersTheEnabledShifts()
    {
        QFETCH(QJsonObject, setting);
        QFETCH(QList<int>, xs);
        // The terminal detail is set before the dialog is created; the dialog is never shown, yet
        // its buttons are already placed and hidden.
        POS_App::instance()->setPosDetail(terminalWith(setting));
        POS_Dlg_Shift dialog;
        for (int i = 0; i < 3; ++i) {
            auto *button = dialog.findChild<QPushButton *>(BUTTONS[i]);
            // isHidden is used because the dialog is never shown, so isVisible would be false for
            // every button.
            QCOMPARE(!button->isHidden(), xs.at(i) >= 0);
            // Every visible button sits at y = 100.
            if (xs.at(i) >= 0)
                QCOMPARE(button->pos(), QPoint(xs.at(i), 100));
        }
    }

    void pressedShiftGivesItsCode_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("code");
        QTest::newRow("early") << "btn_morning" << 1 << "EARLY";
        // The middle button gives "SWING", matching enableSwingShift rather than the button's
        // name.
        QTest::newRow("middle") << "btn_middle" << 1 << "SWING";
        QTest::newRow("night") << "btn_night" << 1 << "NIGHT";
        // btn_close is a fourth button outside BUTTONS; it ends exec with 0 and leaves the code at
        // its initial "NONE".
        QTest::newRow("closed") << "btn_close" << 0 << "NONE";
    }
    void pressedShiftGivesItsCode()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        QFETCH(QString, code);
        POS_App::instance()->setPosDetail(terminalWith(shifts(true, true, true, true)));
        POS_Dlg_Shift dialog;
        // Before any press the code is already "NONE".
        QCOMPARE(dialog.getShiftType(), QStringLiteral("NONE"));
        // A zero-delay timer delivers the click from inside exec's event loop; a click sent before
        // exec would happen before the modal loop starts.
        QTimer::singleShot(0, &dialog,
            [&] { QTest::mouseClick(dialog.findChild<QPushButton *>(button), Qt::LeftButton); });
        QCOMPARE(dialog.exec(), result);
        QCOMPARE(dialog.getShiftType(), code);
    }

    void escapeGivesNone()
    {
        POS_App::instance()->setPosDetail(terminalWith(shifts(true, true, true, true)));
        POS_Dlg_Shift dialog;
        // Escape rejects the dialog in the same way as closing it, giving 0 and leaving "NONE".
        QTimer::singleShot(0, &dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
        QCOMPARE(dialog.exec(), 0);
        QCOMPARE(dialog.getShiftType(), QStringLiteral("NONE"));
    }
};

POS_TEST_APP_MAIN(TestShiftDialog)

#include "tst_shiftdialog.moc"
