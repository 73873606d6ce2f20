// The two small forms nothing in the till opens: the password-change form, whose change button
// changes nothing, and the salesperson table, whose buttons are not connected.
#include "login/POS_Dlg_ChangePwd.h"
#include "login/POS_Dlg_Sales.h"
#include "support/testsetup.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

// Both forms are only shown, never run with exec, so closing is observed through isVisible and
// result().
class TestSpareForms : public QObject
{
    Q_OBJECT

private slots:
    void changeButtonChangesNothing()
    {
        POS_Dlg_ChangePwd form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("更改密码"));
        // The form has a fixed size of 500 by 245.
        QCOMPARE(form.size(), QSize(500, 245));
        const QStringList fields { "ledt_oldpwd", "ledt_newpwd", "ledt_newpwd2" };
        for (const QString &name : fields) {
            QLineEdit *field = form.findChild<QLineEdit *>(name);
            // All three fields mask their input; each gets different text so that a cleared or
            // swapped field would show in the final check.
            QCOMPARE(field->echoMode(), QLineEdit::Password);
            field->setText(name + "-typed");
        }
        // The spy catches any accept or reject that the change button might trigger.
        QSignalSpy finished(&form, &QDialog::finished);
        QTest::mouseClick(form.findChild<QPushButton *>("btn_change"), Qt::LeftButton);
        // The form stays open, emits no finished signal and keeps every typed text.
        QVERIFY(form.isVisible());
        QCOMPARE(finished.count(), 0);
        for (const QString &name : fields)
            QCOMPARE(form.findChild<QLineEdit *>(name)->text(), name + "-typed");
    }

    void cancelAndEscapeGiveZero_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel") << false;
        QTest::newRow("Escape") << true;
    }
    void cancelAndEscapeGiveZero()
    {
        QFETCH(bool, escape);
        POS_Dlg_ChangePwd form;
        form.show();
        // A nonzero result is seeded so that 0 afterwards comes from closing, not from the initial
        // value.
        form.setResult(7);
        // Escape is sent to a line edit; the form still closes, so the field does not consume the
        // key.
        if (escape)
            QTest::keyClick(form.findChild<QLineEdit *>("ledt_oldpwd"), Qt::Key_Escape);
        else
            QTest::mouseClick(form.findChild<QPushButton *>("btn_cancel"), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), 0);
    }

    void salespersonTableDoesOnlyWhatADialogDoes()
    {
        POS_Dlg_Sales table;
        table.show();
        QCOMPARE(table.windowTitle(), QStringLiteral("营业员"));
        const QTableWidget *tiles = table.findChild<QTableWidget *>("tablewg");
        // The salesperson table is a fixed grid of 6 rows by 6 columns.
        QCOMPARE(tiles->rowCount(), 6);
        QCOMPARE(tiles->columnCount(), 6);
        // btn_enter is the default button, which is why Return below presses it.
        QVERIFY(table.findChild<QPushButton *>("btn_enter")->isDefault());

        // Return presses the default button, which is not connected; Escape rejects.
        QTest::keyClick(&table, Qt::Key_Return);
        // Pressing the default button leaves the table open, and btn_cancel below does too; only
        // Escape closes it, through QDialog's reject.
        QVERIFY(table.isVisible());
        QTest::mouseClick(table.findChild<QPushButton *>("btn_cancel"), Qt::LeftButton);
        QVERIFY(table.isVisible());
        QTest::keyClick(&table, Qt::Key_Escape);
        QVERIFY(!table.isVisible());
        QCOMPARE(table.result(), int(QDialog::Rejected));
    }
};

POS_TEST_MAIN(TestSpareForms)

#include "tst_spareforms.moc"
