/*
 * Checks POS_Dlg_Message from the outside: which buttons show and what show() returns for each
 * buttons argument and pressed button, that Escape and close requests leave it open, how show()
 * logs its text, and how exec(), show without waiting, the picture and wide text behave. Most
 * tests first register a DialogDriver answer, then open the box modally. The answer acts on the
 * box while it is up and records its title, text and visible buttons for the checks that follow.
 * Tests that log run in their own TempAppDir and read its log bytes back.
 */
#include "core/version.h"
#include "dialogs/POS_Dlg_Message.h"
#include "support/dialogdriver.h"
#include "support/tempappdir.h"
#include "support/testclock.h"
#include "support/testsetup.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// The log without the platform's warnings (the offscreen platform warns when a frameless box
// shows), so that a test sees the entries the box itself wrote.
QByteArray withoutWarnings(const QByteArray &log)
{
    // Entries end in "\n\r\n". Each piece is cut just after a terminator and keeps it, so the kept
    // pieces join back into the same layout; for "a\n\r\nb" the pieces are "a\n\r\n" and "b".
    const QByteArray end("\n\r\n");
    QByteArray kept;
    for (int from = 0; from < log.size();) {
        const int at = log.indexOf(end, from);
        // With no terminator left, the rest of the log is the last piece, so a partial final entry
        // is kept or dropped whole.
        const int next = at < 0 ? log.size() : at + end.size();
        const QByteArray entry = log.mid(from, next - from);
        if (!entry.contains("\t:   warning"))
            kept += entry;
        from = next;
    }
    return kept;
}

} // namespace

class TestMessage : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestSetup::logToDailyFile(); }
    void cleanup()
    {
        // One test sets the global APP_VERSION for the log head, and clearing it keeps that
        // version out of the next row. Resetting the driver drops any answer a test left unused,
        // so it cannot act on a later test's dialog.
        APP_VERSION.clear();
        DialogDriver::reset();
    }

    // Each row gives the buttons argument to show(), the object name of the button to press, the
    // value show() must return and the sorted names of the visible buttons. 0x4000 and 0x400 give
    // the confirm-only set, 0 gives only close, and 0x14000 or any other value gives yes and no.
    // Yes returns 0x4000; no and close both return 0x10000.
    void resultPerButtonsArgumentAndButton_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("shown");

        const QStringList confirmOnly { "btn_close", "btn_yes" };
        const QStringList both { "btn_close", "btn_no", "btn_yes" };
        QTest::newRow("0x4000 yes") << 0x4000 << "btn_yes" << 0x4000 << confirmOnly;
        QTest::newRow("0x4000 close") << 0x4000 << "btn_close" << 0x10000 << confirmOnly;
        QTest::newRow("0x400 yes") << 0x400 << "btn_yes" << 0x4000 << confirmOnly;
        QTest::newRow("0 close") << 0 << "btn_close" << 0x10000 << QStringList { "btn_close" };
        QTest::newRow("0x14000 yes") << 0x14000 << "btn_yes" << 0x4000 << both;
        QTest::newRow("0x14000 no") << 0x14000 << "btn_no" << 0x10000 << both;
        QTest::newRow("0x14000 close") << 0x14000 << "btn_close" << 0x10000 << both;
        QTest::newRow("other value asks yes/no") << 1 << "btn_no" << 0x10000 << both;
    }

    void resultPerButtonsArgumentAndButton()
    {
        QFETCH(int, buttons);
        QFETCH(QString, press);
        QFETCH(int, result);
        QFETCH(QStringList, shown);
        TempAppDir dir;

        // Registered before the box exists, so it is already waiting when show() goes modal.
        auto answer = DialogDriver::answerMessage(press);
        POS_Dlg_Message box(QStringLiteral("删除"), QStringLiteral("确定删除吗？"));
        // With true, show() returns only after the answer has pressed a button, and it gives that
        // button's result.
        QCOMPARE(box.show(buttons, true), result);

        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QStringList visible = answer->visibleButtons;
        visible.sort();
        QCOMPARE(visible, shown);
        QCOMPARE(answer->title, QStringLiteral("删除"));
        QCOMPARE(answer->text, QStringLiteral("确定删除吗？"));
    }

    void escapeAndCloseRequestDoNotEndTheBox()
    {
        TempAppDir dir;
        bool stillShown = false;
        bool closeAccepted = true;
        auto answer = DialogDriver::onModal<POS_Dlg_Message>(
            [&](POS_Dlg_Message *box, DialogDriver::Answer &) {
                // Escape and a close request arrive while the box is modal. close() must return
                // false and leave the box visible, so only the Return key ends it.
                QTest::keyClick(box, Qt::Key_Escape);
                closeAccepted = box->close();
                stillShown = box->isVisible();
                // The confirm button is the default: Enter answers yes.
                QTest::keyClick(box, Qt::Key_Return);
            });
        POS_Dlg_Message box(QStringLiteral("提示"), QStringLiteral("保存成功"));
        QCOMPARE(box.show(0x14000, true), 0x4000);
        QVERIFY(answer->ok());
        QVERIFY(stillShown);
        QVERIFY(!closeAccepted);
    }

    void textIsLoggedVerbatimBeforeTheBoxShows_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("text");
        // %1, % and %s must reach the log as written, so the text is not used as a format string.
        // In the empty-version row the head ends right after the tab and spaces.
        QTest::newRow("with version") << "1.2.3" << QString::fromUtf8("上传失败:%1 100% %s");
        QTest::newRow("before login sets the version") << "" << QString::fromUtf8("网络异常");
        QTest::newRow("html as its source") << "1.0.0"
                                            << "<p>充值<span style=\"color:red\">100</span></p>";
    }

    void textIsLoggedVerbatimBeforeTheBoxShows()
    {
        QFETCH(QString, version);
        QFETCH(QString, text);
        TempAppDir dir;
        TestClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0)));
        APP_VERSION = version;

        QByteArray logWhileShown;
        auto answer = DialogDriver::onModal<POS_Dlg_Message>(
            [&](POS_Dlg_Message *box, DialogDriver::Answer &answer) {
                // Read while the box is still modal, so the entry must have been written before
                // the box showed.
                logWhileShown = dir.logBytes();
                DialogDriver::clickButton(box, QStringLiteral("btn_yes"), answer);
            });
        POS_Dlg_Message box(QStringLiteral("提示"), text);
        box.show(0x4000, true);

        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        // The position is the logging statement's own, as the logging macro gives it.
        const QString entry = QString::fromUtf8(withoutWarnings(logWhileShown));
        // An entry reads: time, tab and spaces, version, then " POS_Dlg_Message.cpp:" with a
        // number that has no leading zero and a trailing space, then the text and the terminator.
        // The position is the slice between head and tail.
        const QString head = QStringLiteral("10:00:00\t:     ") + version;
        const QString tail = text + QStringLiteral("\n\r\n");
        QVERIFY2(entry.startsWith(head) && entry.endsWith(tail), qPrintable(entry));
        const QString position = entry.mid(head.size(), entry.size() - head.size() - tail.size());
        QVERIFY2(QRegularExpression(QStringLiteral("^ POS_Dlg_Message\\.cpp:[1-9][0-9]* $"))
                     .match(position)
                     .hasMatch(),
            qPrintable(position));
    }

    void execDirectlyShowsBothButtonsAndLogsNothing()
    {
        TempAppDir dir;
        auto answer = DialogDriver::answerMessage(QStringLiteral("btn_no"));
        POS_Dlg_Message box(QStringLiteral("提示"), QStringLiteral("不记录"));
        // exec() on its own shows both yes and no, and pressing no returns 0x10000. Unlike show(),
        // it writes no entry.
        QCOMPARE(box.exec(), 0x10000);
        QVERIFY(answer->ok());
        QVERIFY(answer->visibleButtons.contains(QStringLiteral("btn_yes")));
        QVERIFY(answer->visibleButtons.contains(QStringLiteral("btn_no")));
        QVERIFY(withoutWarnings(dir.logBytes()).isEmpty());
    }

    void showWithoutWaitingReturnsZeroAndStaysOpen()
    {
        TempAppDir dir;
        POS_Dlg_Message box(QStringLiteral("提示"), QStringLiteral("稍候"));
        QCOMPARE(box.show(0x4000, false), 0);
        QVERIFY(box.isVisible());
        QTest::mouseClick(box.findChild<QPushButton *>(QStringLiteral("btn_yes")), Qt::LeftButton);
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), 0x4000);
    }

    void driverEndsAnUnexpectedDialogAfterItsTimeLimit()
    {
        // The answer waits for a message box; another dialog shows instead and is ended so that
        // the test does not hang, and the answer says why it did not run.
        auto answer = DialogDriver::answerMessage(QStringLiteral("btn_yes"), 50);
        QDialog other;
        // The dialog's exec() returns DialogDriver::TimedOut. The answer stays unanswered, names
        // the class it waited for and is no longer pending.
        QCOMPARE(other.exec(), DialogDriver::TimedOut);
        QVERIFY(!answer->answered);
        QVERIFY(answer->failure.contains(QLatin1String("POS_Dlg_Message")));
        QCOMPARE(DialogDriver::pendingCount(), 0);
    }

    void pictureSizesItsLabelOrIsHidden()
    {
        POS_Dlg_Message plain(QStringLiteral("提示"), QStringLiteral("无图"));
        QVERIFY(plain.findChild<QLabel *>(QStringLiteral("lbl_pixmap"))->isHidden());

        QPixmap icon(43, 43);
        icon.fill(Qt::blue);
        POS_Dlg_Message withIcon(
            QStringLiteral("支付宝支付退款"), QStringLiteral("确定退款吗？"), icon);
        auto *label = withIcon.findChild<QLabel *>(QStringLiteral("lbl_pixmap"));
        QVERIFY(!label->isHidden());
        QCOMPARE(label->minimumSize(), QSize(43, 43));
        QCOMPARE(label->maximumSize(), QSize(43, 43));
    }

    void wideTextIsLeftAlignedFromThreeHundredFiftyPixels()
    {
        // Measured with the box's own font, not the label's larger one.
        POS_Dlg_Message probe { QString(), QString() };
        const QFontMetrics metrics(probe.font());
        QString narrow;
        // Builds the longest run of 'm' narrower than 350 px, so one more 'm' reaches 350 or more.
        // If an 'm' were 10 px wide, narrow would be 34 of them (340 px) and wide 35 (350 px):
        // centred text and left-aligned text.
        while (metrics.horizontalAdvance(narrow + QLatin1Char('m')) < 350)
            narrow += QLatin1Char('m');
        QString wide = narrow + QLatin1Char('m');
        QVERIFY(metrics.horizontalAdvance(narrow) < 350);
        QVERIFY(metrics.horizontalAdvance(wide) >= 350);

        POS_Dlg_Message narrowBox(QString(), narrow);
        POS_Dlg_Message wideBox(QString(), wide);
        QCOMPARE(narrowBox.findChild<QLabel *>(QStringLiteral("lbl_content"))->alignment(),
            Qt::AlignCenter);
        QCOMPARE(wideBox.findChild<QLabel *>(QStringLiteral("lbl_content"))->alignment(),
            Qt::AlignLeft | Qt::AlignVCenter);
    }
};

POS_TEST_MAIN(TestMessage)
#include "tst_message.moc"
