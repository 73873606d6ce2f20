// The waiting dialog of one API call, driven as a cashier would while it waits for the fake cloud.
#include "api/POS_Dlg_Http.h"
#include "api/POS_Http.h"
#include "support/fakecloud.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QMovie>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString demoMethod = QStringLiteral("api.pos.member.find");
const int givenUp = -0x7eed; // result of a dialog the test had to end

// Runs action inside the dialog's modal loop once ready() holds; ends the dialog with givenUp when
// that does not happen within the time limit, so that no test hangs.
void whenReady(QDialog *dialog, std::function<bool()> ready, std::function<void()> action)
{
    auto *timer = new QTimer(dialog);
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, dialog, [=] {
        if (dialog->isVisible() && ready()) {
            timer->stop();
            delete clock;
            action();
        } else if (clock->elapsed() > 5000) {
            timer->stop();
            delete clock;
            dialog->done(givenUp);
        }
    });
    timer->start(5);
}

void pressKey(QWidget *widget, Qt::Key key)
{
    QTest::keyClick(widget, key);
}

} // namespace

class TestWaitDialog : public QObject
{
    Q_OBJECT

    TempAppDir m_appDir;
    FakeCloud m_cloud;

private slots:
    void initTestCase()
    {
        QVERIFY(m_cloud.start());
        m_cloud.setHandler(demoMethod, [](const FakeCloud::Request &request) {
            return QJsonObject { { "result", QJsonArray { request.param("keyword") } } };
        });
    }
    void init()
    {
        m_cloud.useAsRouter();
        m_cloud.clearFailures();
        m_cloud.clearRequests();
    }

    void form()
    {
        POS_Dlg_Http dialog(demoMethod, QJsonObject(), QStringLiteral("会员信息获取中……"), true);
        QCOMPARE(dialog.findChild<QLabel *>("lbl_msg")->text(), QStringLiteral("会员信息获取中……"));
        QVERIFY(dialog.findChild<QWidget *>("wg_bg"));
        QVERIFY(dialog.findChild<QWidget *>("widget"));
        auto *close = dialog.findChild<QPushButton *>("btn_close");
        QVERIFY(close && !close->isDefault() && !close->autoDefault());
        QMovie *movie = dialog.findChild<QLabel *>("lbl_wait")->movie();
        QVERIFY(movie && movie->isValid());
        QCOMPARE(movie->frameCount(), 12);
        QCOMPARE(movie->state(), QMovie::Running);
        QVERIFY(dialog.isModal());
        QVERIFY(dialog.windowState() & Qt::WindowFullScreen);
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(m_cloud.requests().size(), 0); // nothing is sent before exec
    }

    void endsWithTheCallsCode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("failure"); // 0 none, 1 "errors" reply, 2 HTTP 500
        QTest::addColumn<int>("result");
        QTest::newRow("mode 0 success") << 0 << 0 << 0;
        QTest::newRow("mode 1 success") << 1 << 0 << 0;
        QTest::newRow("mode 0 refused") << 0 << 1 << -1;
        QTest::newRow("mode 0 network failure")
            << 0 << 2 << int(QNetworkReply::InternalServerError);
    }
    void endsWithTheCallsCode()
    {
        QFETCH(int, mode);
        QFETCH(int, failure);
        QFETCH(int, result);
        if (failure == 1)
            m_cloud.failWithErrors(demoMethod, QStringLiteral("会员不存在"));
        if (failure == 2)
            m_cloud.failWithHttpStatus(demoMethod, 500);

        POS_Dlg_Http dialog(demoMethod, QJsonObject { { "keyword", "138" } }, "等待", true);
        QCOMPARE(dialog.execPost(mode), result);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(m_cloud.requests(demoMethod).size(), 1);
        QVERIFY(m_cloud.lastRequest().signatureValid);
        if (result == 0)
            QCOMPARE(dialog.getHttp()->result(), QJsonArray { "138" });
        if (failure == 1)
            QCOMPARE(dialog.getHttp()->errorMessage(), QStringLiteral("会员不存在"));
    }

    // Mode 1 keeps the dialog open after a failure with the message and a request to close it.
    void modeOneShowsTheFailure()
    {
        m_cloud.failWithCode(demoMethod, "E1", QStringLiteral("第一行\n第二行"));
        POS_Dlg_Http dialog(demoMethod, QJsonObject(), QStringLiteral("等待"), true);
        auto *message = dialog.findChild<QLabel *>("lbl_msg");
        QMovie *movie = dialog.findChild<QLabel *>("lbl_wait")->movie();
        QString shown;
        QMovie::MovieState state = QMovie::Running;
        whenReady(
            &dialog, [&] { return message->text() != QStringLiteral("等待"); },
            [&] {
                shown = message->text();
                state = movie->state();
                QTest::mouseClick(dialog.findChild<QPushButton *>("btn_close"), Qt::LeftButton);
            });
        QCOMPARE(dialog.execPost(1), -1);
        QCOMPARE(shown, QStringLiteral("第一行\n第二行\n请关闭重试！"));
        QCOMPARE(state, QMovie::NotRunning);
    }

    // Neither the keyboard nor the window system ends the wait; the reply does.
    void keysAndCloseRequestsAreIgnored()
    {
        m_cloud.delayReply(demoMethod, 300);
        POS_Dlg_Http dialog(demoMethod, QJsonObject(), QStringLiteral("等待"), false);
        bool stillOpen = false;
        whenReady(
            &dialog, [&] { return m_cloud.requests(demoMethod).size() == 1; },
            [&] {
                pressKey(&dialog, Qt::Key_Escape);
                pressKey(&dialog, Qt::Key_Return);
                pressKey(&dialog, Qt::Key_Enter);
                dialog.close();
                dialog.reject();
                dialog.accept();
                // Not closable: the close button does nothing either.
                QTest::mouseClick(dialog.findChild<QPushButton *>("btn_close"), Qt::LeftButton);
                stillOpen = dialog.isVisible();
            });
        QCOMPARE(dialog.execPost(0), 0);
        QVERIFY(stillOpen);
    }

    // Closing gives -1 at once; the reply that arrives afterwards changes nothing.
    void closedWhileWaiting()
    {
        m_cloud.delayReply(demoMethod, 200);
        POS_Dlg_Http dialog(demoMethod, QJsonObject(), QStringLiteral("等待"), true);
        QSignalSpy replies(dialog.getHttp(), SIGNAL(signal_request_done(int, QString)));
        whenReady(
            &dialog, [&] { return m_cloud.requests(demoMethod).size() == 1; },
            [&] {
                QTest::mouseClick(dialog.findChild<QPushButton *>("btn_close"), Qt::LeftButton);
            });
        QCOMPARE(dialog.execPost(0), -1);
        QTRY_COMPARE(replies.count(), 1);
        QCOMPARE(replies.at(0).at(0).toInt(), 0);
        QCOMPARE(dialog.result(), -1);
        QVERIFY(!dialog.isVisible());
    }

    // A dialog that ends before the reply frees its call with it, at once: the request is
    // aborted and the reply reaches nothing.
    void destroyedBeforeTheReply()
    {
        m_cloud.delayReply(demoMethod, 100);
        QPointer<POS_Http> http;
        QPointer<QNetworkReply> reply;
        QPointer<QMovie> movie;
        {
            POS_Dlg_Http dialog(demoMethod, QJsonObject(), QStringLiteral("等待"), true);
            http = dialog.getHttp();
            movie = dialog.findChild<QLabel *>("lbl_wait")->movie();
            whenReady(
                &dialog, [&] { return m_cloud.requests(demoMethod).size() == 1; },
                [&] {
                    reply = dialog.getHttp()->getReply();
                    dialog.findChild<QPushButton *>("btn_close")->click();
                });
            QCOMPARE(dialog.execPost(1), -1);
            QVERIFY(reply && !reply->isFinished());
        }
        // No event loop has run since: nothing waits for a deferred delete.
        QVERIFY(http.isNull());
        QVERIFY(reply.isNull());
        QVERIFY(movie.isNull());
        m_cloud.clearFailures();
        POS_Dlg_Http next(
            demoMethod, QJsonObject { { "keyword", "1" } }, QStringLiteral("等待"), true);
        QCOMPARE(next.execPost(0), 0);
    }
};

POS_TEST_MAIN(TestWaitDialog)

#include "tst_waitdialog.moc"
