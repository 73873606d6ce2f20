// The unlock gesture window, drawn with the mouse as a user draws: setting a gesture with two equal
// draws, checking a drawn one, and how the gesture is kept (a salted verifier, values bound).
#include "core/credentials.h"
#include "login/POS_Dlg_Graphical_Lock.h"
#include "storage/PosUserTable.h"
#include "storage/codecvfs.h"
#include "storage/dbprobe.h"
#include "storage/posdbsetup.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QMouseEvent>
#include <QtTest>
#include <memory>

// Lets QFETCH read the QList<int> column of the saveNeedsTwoEqualDraws rows.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Both test users are saved with this same digest, so nothing in the gesture tests depends on
// which one is open.
const QString DIGEST_123456 = QStringLiteral("e10adc3949ba59abbe56e057f20f883e");
// lockSign doubles the quote inside its probe query, so the test's own lookup still finds this
// account.
const QString ACCOUNT = QStringLiteral("o'brien@1001"); // the quote must not reach the SQL text

// Builds the event the way a real drag does: a move reports no button but the left one held, a
// press the left one pressed and held, and a release the left one with none left held. sendEvent
// delivers it at once, so the dialog has reacted before this returns.
void mouse(QWidget *widget, QEvent::Type type, const QPoint &position)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Presses on the first circle, moves through the others (by way of the gap between each two, so
// the pointer also leaves the circles) and lets go on the last.
void draw(POS_Dlg_Graphical_Lock &lock, const QList<int> &circles)
{
    const QVector<LockPoint> &points = lock.lockPoints();
    QPoint at = points.at(circles.first()).center();
    mouse(&lock, QEvent::MouseButtonPress, at);
    for (int i = 1; i < circles.size(); ++i) {
        const QPoint next = points.at(circles.at(i)).center();
        // For neighbouring circles, whose centres are 160 apart, the midpoint is 80 from each
        // centre and so outside both circles of radius 40.
        mouse(&lock, QEvent::MouseMove, (at + next) / 2);
        mouse(&lock, QEvent::MouseMove, next + QPoint(7, -5)); // anywhere inside the circle
        at = next;
    }
    // Lets go on the last circle's centre rather than on the offset point the last move reached.
    mouse(&lock, QEvent::MouseButtonRelease, at);
}

QString prompt(const POS_Dlg_Graphical_Lock &lock)
{
    return lock.findChild<QLabel *>("lbl_prompt")->text();
}

} // namespace

// Each test gets a fresh app directory and database holding two users with no gesture, and drives
// one dialog through mouse events.
class TestPatternLock : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;
    // Reset before m_dir in cleanup, so the probe is gone before the directory it reads from.
    std::unique_ptr<DbProbe> m_probe;

    // Returns the stored sign as text; the tests treat an empty result as no gesture kept for that
    // account.
    QString lockSign(const QString &account)
    {
        return m_probe->text(QStringLiteral("SELECT LOCK_SIGN FROM POS_USER WHERE ACCOUNT = '%1'")
                                 .arg(QString(account).replace("'", "''")));
    }

    // Shows the dialog so that isVisible and the window width mean something; the unique_ptr
    // deletes it when the test ends.
    std::unique_ptr<POS_Dlg_Graphical_Lock> openLock(
        const QString &mode, const QString &account = ACCOUNT)
    {
        auto lock = std::make_unique<POS_Dlg_Graphical_Lock>(account, mode);
        lock->show();
        return lock;
    }

private slots:
    void initTestCase() { QVERIFY(registerCodecVfs()); }
    // The directory comes first because preparePosDatabase and the probe both use pos.db inside
    // it.
    void init()
    {
        m_dir.reset(new TempAppDir);
        QVERIFY(preparePosDatabase());
        m_probe.reset(new DbProbe(m_dir->appPath("pos.db")));
        QVERIFY(saveLoginUser("10001", ACCOUNT, "欧布莱恩", DIGEST_123456, "[]"));
        QVERIFY(saveLoginUser("10002", "demo@1001", "演示", DIGEST_123456, "[]"));
    }
    void cleanup()
    {
        m_probe.reset();
        m_dir.reset();
    }

    void gridOfCircles()
    {
        // Circles of 80 by 80, 160 apart, the grid centred on the window.
        const LockPoint first(0, 10, 100);
        // Numbers traced: x 10 + 80 = 90 and y 100 + 160 = 260; the centre is 40 in from that
        // corner, at (130, 300).
        QCOMPARE(first.rect(), QRect(90, 260, 80, 80));
        // Index 5 sits two columns across (+320) and one row down (+160), so the circles are
        // numbered by rows of three.
        QCOMPARE(LockPoint(5, 10, 100).rect(), QRect(10 + 80 + 320, 260 + 160, 80, 80));
        QCOMPARE(first.center(), QPoint(130, 300));
        QVERIFY(first.contains(QPoint(130, 261)));
        // (92, 262) is 38 across and 38 up from the centre, about 53.7 away, beyond the radius of
        // 40, though inside the square.
        QVERIFY(!first.contains(QPoint(92, 262))); // inside the square, outside the circle

        const auto lock = openLock("LOCK_LOGIN");
        // Circle 8 lies at offset + 80 + 2 × 160 = offset + 400, so the columns span offset + 80
        // to offset + 480 inside a 560-wide band centred on the window.
        const int offset = (lock->width() - 560) / 2;
        QCOMPARE(lock->lockPoints().size(), 9);
        QCOMPARE(lock->lockPoints().at(8).rect(), QRect(offset + 400, 580, 80, 80));
        QCOMPARE(lock->findChild<QLabel *>("lbl_user")->text(), ACCOUNT);
        QCOMPARE(prompt(*lock), QStringLiteral("请输入手势进行登录"));
        QVERIFY(lock->findChild<QLabel *>("lbl_account")->isVisibleTo(lock.get()));
        QVERIFY(!lock->findChild<QLabel *>("lbl_forget")->isVisibleTo(lock.get()));
    }

    void saveNeedsTwoEqualDraws_data()
    {
        QTest::addColumn<QList<int>>("circles");
        QTest::addColumn<QString>("gesture");
        // The expected gesture numbers the circles from 1, so circle index 4 is "5".
        QTest::newRow("the centre alone") << QList<int> { 4 } << "5";
        QTest::newRow("back and forth") << QList<int> { 0, 1, 0, 1 } << "1212";
        QTest::newRow("top row") << QList<int> { 0, 1, 2 } << "123";
        QTest::newRow("a long way round")
            << QList<int> { 0, 4, 8, 5, 2, 1, 3, 6, 7 } << "159632478";
    }
    void saveNeedsTwoEqualDraws()
    {
        QFETCH(QList<int>, circles);
        QFETCH(QString, gesture);
        const auto lock = openLock("LOCK_SAVE");
        QCOMPARE(prompt(*lock), QStringLiteral("请设置手势密码！"));
        QVERIFY(!lock->findChild<QLabel *>("lbl_account")->isVisibleTo(lock.get()));

        draw(*lock, circles);
        QCOMPARE(prompt(*lock), QStringLiteral("请再输入一次手势！"));
        QVERIFY(lock->isVisible());
        // A first draw only asks again; nothing is written until the second matches.
        QVERIFY(lockSign(ACCOUNT).isEmpty());

        draw(*lock, circles);
        QVERIFY(!lock->isVisible());
        QCOMPARE(lock->result(), 1);
        const QString sign = lockSign(ACCOUNT);
        QVERIFY2(sign.startsWith("pbkdf2-sha256$"), qPrintable(sign));
        // No '$'-separated field of the stored sign may equal the gesture digits.
        QVERIFY(!sign.split('$').contains(gesture)); // never the gesture itself
        QVERIFY(checkGestureVerifier(sign, gesture));
        QVERIFY(!checkGestureVerifier(sign, gesture + "1"));
        QVERIFY(lockSign("demo@1001").isEmpty()); // the other account keeps none
    }

    // A second draw that differs drops the first one, and the dialog stays open.
    void differingSecondDrawStartsOver()
    {
        const auto lock = openLock("LOCK_SAVE");
        draw(*lock, { 0, 1, 2 });
        draw(*lock, { 3, 4, 5 });
        QCOMPARE(prompt(*lock), QStringLiteral("两次手势不相同，请重新输入！"));
        QVERIFY(lock->isVisible());
        QVERIFY(lockSign(ACCOUNT).isEmpty());

        // Starting over: the next two draws set the gesture, the earlier ones count for nothing.
        draw(*lock, { 6, 7, 8 });
        QCOMPARE(prompt(*lock), QStringLiteral("请再输入一次手势！"));
        draw(*lock, { 6, 7, 8 });
        QCOMPARE(lock->result(), 1);
        QVERIFY(checkGestureVerifier(lockSign(ACCOUNT), "789"));
    }

    void aPressBesideTheCirclesStartsNothing()
    {
        const auto lock = openLock("LOCK_SAVE");
        // (2, 2) lies outside every circle, so this press starts no gesture and the move onto
        // circle 1 adds nothing to it.
        mouse(lock.get(), QEvent::MouseButtonPress, QPoint(2, 2));
        mouse(lock.get(), QEvent::MouseMove, lock->lockPoints().at(1).center());
        mouse(lock.get(), QEvent::MouseButtonRelease, lock->lockPoints().at(1).center());
        QCOMPARE(prompt(*lock), QStringLiteral("请设置手势密码！"));
        draw(*lock, { 1 });
        QCOMPARE(prompt(*lock), QStringLiteral("请再输入一次手势！"));
    }

    void savingForAnAccountTheTillDoesNotKeep()
    {
        // This account is not in POS_USER, so there is no row to take the sign.
        const auto lock = openLock("LOCK_SAVE", QStringLiteral("nobody@1001"));
        draw(*lock, { 0, 4 });
        draw(*lock, { 0, 4 });
        // Nothing could take the gesture: saying it was set would lock the user out.
        QVERIFY(lock->isVisible());
        QCOMPARE(prompt(*lock), QStringLiteral("手势密码保存失败，请重新设置！"));
        QCOMPARE(m_probe->number("SELECT count(*) FROM POS_USER WHERE LOCK_SIGN IS NOT NULL"), 0);
    }

    void loginMatchesTheKeptGesture()
    {
        // "2589" is circles 1, 4, 7 and 8; the first draw below is a prefix of it and is still
        // refused.
        QVERIFY(saveLockSign(ACCOUNT, makeGestureVerifier("2589")));
        const auto lock = openLock("LOCK_LOGIN");

        draw(*lock, { 1, 4, 7 }); // 258
        QCOMPARE(prompt(*lock), QStringLiteral("手势错误，请重新输入！"));
        QVERIFY(lock->isVisible());

        // A press beside the circles checks an empty gesture, which is nobody's.
        mouse(lock.get(), QEvent::MouseButtonPress, QPoint(2, 2));
        mouse(lock.get(), QEvent::MouseButtonRelease, QPoint(2, 2));
        QCOMPARE(prompt(*lock), QStringLiteral("手势错误，请重新输入！"));
        QVERIFY(lock->isVisible());

        draw(*lock, { 1, 4, 7, 8 });
        QVERIFY(!lock->isVisible());
        QCOMPARE(lock->result(), 1);
        QVERIFY(lock->getPassword().isEmpty()); // a match hands out no credential
    }

    void loginNeverMatchesWithoutAVerifier_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("stored");
        QTest::newRow("no sign") << ACCOUNT << QString();
        QTest::newRow("gesture in the clear") << ACCOUNT << "123";
        QTest::newRow("empty sign") << ACCOUNT << "";
        QTest::newRow("another account's sign") << "demo@1001"
                                                << "";
    }
    void loginNeverMatchesWithoutAVerifier()
    {
        QFETCH(QString, account);
        QFETCH(QString, stored);
        // isNull keeps the "no sign" row (nothing saved) apart from the "empty sign" row (an empty
        // string saved).
        if (!stored.isNull())
            QVERIFY(saveLockSign(ACCOUNT, stored));
        // For the row with another account, ACCOUNT holds a real verifier for "123", yet the
        // dialog is opened for demo@1001, which has none, so drawing 123 must still fail.
        if (account != ACCOUNT)
            QVERIFY(saveLockSign(ACCOUNT, makeGestureVerifier("123")));
        const auto lock = openLock("LOCK_LOGIN", account);
        draw(*lock, { 0, 1, 2 });
        QVERIFY(lock->isVisible());
        QCOMPARE(prompt(*lock), QStringLiteral("手势错误，请重新输入！"));
    }

    void leavingTheLock_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        // Following the account link leaves with −1 and Escape leaves with 0, both closing the
        // dialog without a gesture.
        QTest::newRow("use the account") << "link" << -1;
        QTest::newRow("Escape") << "escape" << 0;
    }
    void leavingTheLock()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        const auto lock = openLock("LOCK_LOGIN");
        if (how == QLatin1String("link"))
            emit lock->findChild<QLabel *>("lbl_account")->linkActivated(QStringLiteral("account"));
        else
            QTest::keyClick(lock.get(), Qt::Key_Escape);
        QVERIFY(!lock->isVisible());
        QCOMPARE(lock->result(), result);
    }
};

POS_TEST_MAIN(TestPatternLock)

#include "tst_patternlock.moc"
