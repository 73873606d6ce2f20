// Start-up: prepares the process, then runs the till's windows until the process ends.
#include "app/deploy.h"
#include "app/logging.h"
#include "app/resources.h"
#include "platform/platform.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    Platform::setProcessDpiUnaware();
    Deploy::load();

    QApplication app(argc, argv);
    posInitResources();

    const QString appDir = Platform::exeDirectory();
    QDir().mkdir(appDir + QStringLiteral("/log"));
    QDir().mkdir(appDir + QStringLiteral("/temp/"));
    qInstallMessageHandler(logMessageHandler);

    // The login window is not there yet: start-up ends here.
    return 0;
}
