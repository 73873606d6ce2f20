// The fake cloud as a server for trying the till by hand on one machine.
//
//     fakecloud [port] [data folder]
//
// Listens on 127.0.0.1 (port 8480 by default) and serves a small demo shop (see FakeDemoShop):
// the login account "demo@1001" with the password "123456", the terminal record (a shop with an
// early and a middle shift that credits sales to clerks), a catalogue of three goods in two
// categories with their pictures (addressed on the port it listens on), two members (see
// FakeMembers) with their figures and histories (see FakeMemberAccounts), two sales clerks, one of
// them disabled (see FakeClerks), a few report rows, operating units, storerooms and stock rows
// (see FakeReports), the user's applications (the standard edition of the shop settlement page),
// and the test page "/test.html" that the login window loads. A GET of "/router" answers as the
// real router does without parameters. A data folder adds to the demo or replaces parts of it:
// "accounts.json", "<method>.json" replies, "static/..." files (see fakecloud.h), and a "pos.ini"
// whose "api/appKey" and "api/appSecret" replace the default credentials.
#include "support/fakecloud.h"
#include "support/fakedemoshop.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setCodec("UTF-8");
    err.setCodec("UTF-8");

    const QStringList arguments = app.arguments();
    bool portOk = true;
    const uint port = arguments.size() > 1 ? arguments.at(1).toUInt(&portOk) : 8480;
    if (!portOk || port > 65535) {
        err << "usage: fakecloud [port] [data folder]\n";
        return 2;
    }

    FakeCloud cloud;
    FakeDemoShop demo(cloud);
    QString error;
    if (!demo.load(QStringLiteral(":/demo/demo"), &error)) {
        err << "demo data: " << error << '\n';
        return 1;
    }
    if (arguments.size() > 2) {
        const QString folder = arguments.at(2);
        if (!cloud.loadFolder(folder, &error)) {
            err << error << '\n';
            return 1;
        }
        const QString ini = QDir(folder).filePath(QStringLiteral("pos.ini"));
        if (QFileInfo::exists(ini)) {
            QSettings settings(ini, QSettings::IniFormat);
            settings.setIniCodec("UTF-8");
            cloud.setCredentials(settings.value(QStringLiteral("api/appKey")).toString(),
                settings.value(QStringLiteral("api/appSecret")).toString());
        }
    }
    if (!cloud.start(quint16(port))) {
        err << "cannot listen on 127.0.0.1:" << port << '\n';
        return 1;
    }
    QObject::connect(&cloud, &FakeCloud::requestReceived, [&out](const QString &methodOrPath) {
        out << methodOrPath << '\n';
        out.flush();
    });

    out << "fake cloud at " << cloud.routerUrl() << '\n'
        << "point the till at it with this line in the [api] group of its pos.ini:\n"
        << "routerUrl=" << cloud.routerUrl() << '\n'
        << "demo login: demo@1001, password 123456\n"
        << QStringLiteral("demo members: card 88000001 (王小明, no transaction password), card "
                          "88000002 (李小红, transaction password 123456)\n")
        << QStringLiteral("demo clerks: 演示收银员 (enabled), 停用导购员 (disabled)\n");
    out.flush();
    return app.exec();
}
