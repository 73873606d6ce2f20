// The shared tip window has an owner: the application object frees it when it goes. Checked in a
// helper run of this program (chosen by an argument) that builds and ends its own application.
#include "dialogs/CToolTip.h"
#include "support/testsetup.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <cstring>

namespace {

const char *const lifetimeArgument = "--tooltip-lifetime";

// Shows the tip, ends the application object and says on standard output what became of it.
int tooltipLifetime(int argc, char *argv[])
{
    QPointer<CToolTip> tip;
    bool signalled = false;
    {
        QApplication app(argc, argv);
        tip = CToolTip::instance();
        QObject::connect(tip, &QObject::destroyed, [&signalled] { signalled = true; });
        tip->showTip(QStringLiteral("第二份半价"), QPoint(10, 10));
        QCoreApplication::processEvents();
        std::printf("shown %d\n", tip->isVisible() ? 1 : 0);
    }
    std::printf("destroyed %d\nfreed %d\n", signalled ? 1 : 0, tip.isNull() ? 1 : 0);
    return 0;
}

} // namespace

class TestToolTip : public QObject
{
    Q_OBJECT

private slots:
    void freedWithTheApplication()
    {
        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        helper.setProcessEnvironment(environment);
        helper.start(
            QCoreApplication::applicationFilePath(), { QString::fromLatin1(lifetimeArgument) });
        QVERIFY(helper.waitForFinished(60000));
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        QCOMPARE(helper.exitCode(), 0);
        const QByteArray output = helper.readAllStandardOutput();
        QCOMPARE(output, QByteArray("shown 1\ndestroyed 1\nfreed 1\n"));
    }
};

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], lifetimeArgument) == 0)
        return tooltipLifetime(argc, argv);
    return TestSetup::run<QApplication, TestToolTip>(argc, argv);
}

#include "tst_tooltip.moc"
