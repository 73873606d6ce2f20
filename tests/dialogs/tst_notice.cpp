/*
 * Checks OperationMessageDlg, a notice that closes itself after a fade. Input before the fade ends
 * exec() with 0 at once, while the display timer's fade ends it with 1. Further close requests and
 * input are ignored once fading has begun. Position follows the parent or the primary screen, and
 * the picture follows the kind. The display and fade times go through static setters shared by
 * every notice, so each test sets the times it needs and cleanup puts both back to 1500.
 */
#include "dialogs/OperationMessageDlg.h"
#include "support/testsetup.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QScreen>
#include <QtTest>

class TestNotice : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        OperationMessageDlg::setDisplayTime(1500);
        OperationMessageDlg::setFadeTime(1500);
    }

    void inputBeforeTheFadeClosesWithZero_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("key") << "key";
        QTest::newRow("click") << "click";
        QTest::newRow("deactivation") << "deactivate";
    }

    void inputBeforeTheFadeClosesWithZero()
    {
        QFETCH(QString, input);
        // With a display time of 60000, a quick return can only come from the input. The elapsed
        // check allows up to 30000, and no animation group may exist afterwards, so no fade was
        // started.
        OperationMessageDlg::setDisplayTime(60000);
        OperationMessageDlg notice(
            QStringLiteral("监听vu客户端失败"), OperationMessageDlg::Failure);
        // Zero delay runs the input only once exec() has started its event loop.
        QTimer::singleShot(0, &notice, [&] {
            if (input == QLatin1String("key")) {
                QTest::keyClick(&notice, Qt::Key_A);
            } else if (input == QLatin1String("click")) {
                QTest::mouseClick(&notice, Qt::LeftButton);
            } else {
                QEvent deactivate(QEvent::WindowDeactivate);
                QApplication::sendEvent(&notice, &deactivate);
            }
        });
        QElapsedTimer shown;
        shown.start();
        QCOMPARE(notice.exec(), 0);
        QVERIFY(shown.elapsed() < 30000);
        QVERIFY(notice.findChildren<QParallelAnimationGroup *>().isEmpty());
    }

    void displayTimerFadesOutAndClosesWithOne()
    {
        // Short times let exec() end quickly through the timer and the fade.
        OperationMessageDlg::setDisplayTime(20);
        OperationMessageDlg::setFadeTime(40);
        OperationMessageDlg notice(QStringLiteral("查无数据"), OperationMessageDlg::Failure);
        QCOMPARE(notice.exec(), 1);
        // The fade ended with the notice transparent and its top edge slid up to 100.
        QCOMPARE(notice.windowOpacity(), 0.0);
        QCOMPARE(notice.geometry().top(), 100);
        QCOMPARE(notice.size(), QSize(300, 160));
    }

    void closingIsStartedOnceAndFadingIgnoresInput()
    {
        OperationMessageDlg::setDisplayTime(60000);
        OperationMessageDlg::setFadeTime(100);
        OperationMessageDlg notice(QStringLiteral("vu订单提交失败!"), OperationMessageDlg::Failure);
        int groups = -1;
        // Three close requests, a click and Escape all arrive in one go. Only the first request
        // starts a fade, so one animation group exists and the result stays 1.
        QTimer::singleShot(0, &notice, [&] {
            notice.done(1);
            notice.done(1);
            notice.done(0); // ignored: the fade has begun
            QTest::mouseClick(&notice, Qt::LeftButton);
            QTest::keyClick(&notice, Qt::Key_Escape);
            groups = notice.findChildren<QParallelAnimationGroup *>().size();
        });
        QCOMPARE(notice.exec(), 1);
        QCOMPARE(groups, 1);
    }

    void placedInTheMiddleOfItsParentOrTheScreen()
    {
        OperationMessageDlg alone(QStringLiteral("失败"), OperationMessageDlg::Failure);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(alone.pos(),
            QPoint(
                screen.x() + (screen.width() - 300) / 2, screen.y() + (screen.height() - 160) / 2));

        QWidget window;
        window.setGeometry(101, 50, 1001, 500);
        OperationMessageDlg inWindow(QStringLiteral("失败"), OperationMessageDlg::Failure, &window);
        // Centred in the 1001 by 500 window: (1001 - 300) / 2 = 350 by integer division and (500 -
        // 160) / 2 = 170, each added to the window's corner.
        QCOMPARE(inWindow.pos(), QPoint(101 + 350, 50 + 170));
    }

    void pictureByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<bool>("picture");
        // Kinds 1 and 2 get a 40 by 40 picture. Kind 0 and any other value, such as 3, collapse
        // the label to 0 by 0 with no pixmap.
        QTest::newRow("success") << 1 << QSize(40, 40) << true;
        QTest::newRow("failure") << 2 << QSize(40, 40) << true;
        QTest::newRow("none") << 0 << QSize(0, 0) << false;
        QTest::newRow("unknown") << 3 << QSize(0, 0) << false;
    }

    void pictureByKind()
    {
        QFETCH(int, kind);
        QFETCH(QSize, area);
        QFETCH(bool, picture);
        OperationMessageDlg notice(QStringLiteral("提示"), kind);
        auto *label = notice.findChild<QLabel *>(QStringLiteral("label_image"));
        QCOMPARE(label->maximumSize(), area);
        const QPixmap shown = label->pixmap(Qt::ReturnByValue);
        QCOMPARE(!shown.isNull(), picture);
    }
};

POS_TEST_MAIN(TestNotice)
#include "tst_notice.moc"
