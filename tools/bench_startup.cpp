// Times the till's start, from starting the executable to its login window (which asks the fake
// cloud's router at once), on an encrypted "pos.db" holding 1,000 and then 50,000 uploaded orders
// of the last week (a size a real sale has; no purge is due). Each size gets a first start that is
// not counted (it brings an older file up to date), then `runs` counted starts; the two sizes take
// turns. Median and worst in milliseconds.
//
// The yardstick takes its turn as well: a plain Qt Widgets window (tools/plainwindow) started the
// same way on the same display, timed until its event loop runs. The till's start with the small
// file is given as a ratio to it.
//
// Without QT_QPA_PLATFORM both draw off screen, where a plain window costs next to nothing; on a
// desktop's display both also pay for the connection and the window system's own start:
//
//     bench_startup [runs, 9] [small, 1000] [large, 50000]
//     xvfb-run -a -s "-screen 0 1366x768x24" env QT_QPA_PLATFORM=xcb bench_startup 9 1000 10000
#include "api/ApiEnvironment.h"
#include "platform/platform.h"
#include "storage/SqlConnection.h"
#include "storage/posdbconnection.h"
#include "storage/posdbsetup.h"

#include "benchfigures.h"
#include "support/benchorders.h"
#include "support/fakecloud.h"
#include "testpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>

namespace {

const int START_LIMIT_MS = 60000;

// A folder with the till installed, pointing at the cloud, and `orders` stored orders.
bool installTill(const QString &folder, const FakeCloud &cloud, int orders, QString *error)
{
    QDir().mkpath(folder + QStringLiteral("/log"));
    if (!QFile::copy(QStringLiteral(POS_EXECUTABLE), folder + QStringLiteral("/pos"))) {
        *error = QStringLiteral("cannot copy the till");
        return false;
    }
    {
        QSettings ini(folder + QStringLiteral("/pos.ini"), QSettings::IniFormat);
        ini.setValue("api/routerUrl", cloud.routerUrl());
        ini.setValue("login/testPageUrl", cloud.baseUrl() + "/no-test-page.html");
    }
    Platform::setExeDirectoryOverride(folder);
    const bool filled = preparePosDatabase(error) && fillBenchOrders(orders, 7, error);
    closePosDbConnection();
    Platform::setExeDirectoryOverride(QString());
    return filled;
}

// Starts the till in the folder and returns the milliseconds until its login window asked the
// router; -1 when it did not within the limit.
double startOnce(const QString &folder, FakeCloud &cloud)
{
    // Timed when the request arrives, as the plain window is when its line does (no polling).
    QEventLoop waiting;
    bool asked = false;
    QObject::connect(&cloud, &FakeCloud::requestReceived, &waiting, [&](const QString &path) {
        if (path == QLatin1String("/router")) {
            asked = true;
            waiting.quit();
        }
    });
    QTimer::singleShot(START_LIMIT_MS, &waiting, &QEventLoop::quit);
    QProcess till;
    till.setWorkingDirectory(folder);
    till.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    till.start(folder + QStringLiteral("/pos"), QStringList());
    if (till.waitForStarted(START_LIMIT_MS) && !asked)
        waiting.exec();
    const bool up = asked;
    const double ms = timer.nsecsElapsed() / 1e6;
    till.kill();
    till.waitForFinished();
    QFile::remove(folder + QStringLiteral("/pos.lock"));
    return up ? ms : -1;
}

// Starts the plain window and returns the milliseconds until it is shown; -1 when it was not
// within the limit.
double startPlainWindow()
{
    QProcess window;
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    window.start(QStringLiteral(PLAIN_WINDOW_EXECUTABLE), QStringList());
    bool up = window.waitForStarted(START_LIMIT_MS);
    QByteArray said;
    while (up && !said.contains("shown")) {
        up = window.waitForReadyRead(START_LIMIT_MS);
        said += window.readAll();
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    window.kill();
    window.waitForFinished();
    return up ? ms : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The till inherits it: without a display it draws off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    const int runs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 9;
    const int sizes[2] = { argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000,
        argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 50000 };

    out << "display: " << qgetenv("QT_QPA_PLATFORM") << '\n';
    FakeCloud cloud;
    if (!cloud.start()) {
        out << "cannot start the fake cloud\n";
        return 1;
    }
    QTemporaryDir dir;
    QString folders[2];
    for (int i = 0; i < 2; ++i) {
        folders[i] = dir.filePath(QString::number(sizes[i]));
        QString error;
        if (!installTill(folders[i], cloud, sizes[i], &error)) {
            out << "cannot install the till with " << sizes[i] << " orders: " << error << '\n';
            return 1;
        }
        const double first = startOnce(folders[i], cloud);
        out << "first start with " << sizes[i] << " orders (not counted): " << first << " ms\n";
        out.flush();
    }
    out << "first start of the plain window (not counted): " << startPlainWindow() << " ms\n";
    QVector<double> ms[2];
    QVector<double> plain;
    for (int run = 0; run < runs; ++run) {
        for (int i = 0; i < 2; ++i) {
            const double taken = startOnce(folders[i], cloud);
            if (taken < 0) {
                out << "the till did not reach its login window\n";
                return 1;
            }
            ms[i].append(taken);
        }
        const double taken = startPlainWindow();
        if (taken < 0) {
            out << "the plain window was not shown\n";
            return 1;
        }
        plain.append(taken);
    }
    for (int i = 0; i < 2; ++i) {
        const BenchFigures f = benchFigures(ms[i]);
        out << "start to the login window with " << sizes[i] << " orders: median " << f.median
            << " ms, worst " << f.worst << " ms\n";
    }
    const BenchFigures window = benchFigures(plain);
    out << "start of a plain Qt window: median " << window.median << " ms, worst " << window.worst
        << " ms\n";
    out << "ratio of the medians, " << sizes[1] << " to " << sizes[0] << " orders: "
        << QString::number(benchFigures(ms[1]).median / benchFigures(ms[0]).median, 'f', 2) << '\n';
    QVector<double> ratios;
    for (int run = 0; run < runs; ++run)
        ratios.append(ms[0].at(run) / plain.at(run));
    std::sort(ratios.begin(), ratios.end());
    out << "ratio to the plain window, " << sizes[0]
        << " orders: " << QString::number(benchFigures(ms[0]).median / window.median, 'f', 2)
        << " (medians; run by run " << QString::number(ratios.first(), 'f', 2) << "-"
        << QString::number(ratios.last(), 'f', 2) << ")\n";
    return 0;
}
