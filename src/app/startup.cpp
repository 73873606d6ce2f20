#include "app/startup.h"

#include "api/ApiEnvironment.h"
#include "config/DeviceCatalog.h"
#include "config/DeviceConfig.h"
#include "core/deploy.h"
#include "core/logging.h"
#include "core/placement.h"
#include "core/resources.h"
#include "core/version.h"
#include "devices/POS_CardReader_Universal.h"
#include "dialogs/POS_Dlg_Message.h"
#include "login/POS_Dlg_Login.h"
#include "platform/platform.h"
#include "session/POS_App.h"
#include "storage/posdbconnection.h"
#include "storage/posdbsetup.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLocale>
#include <QLockFile>
#include <QNetworkAccessManager>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <QThread>

#include <system_error>

const QString UI_FONT_FAMILY = QStringLiteral("微软雅黑");
const QString CJK_FONT_FAMILY = QStringLiteral("WenQuanYi Zen Hei");

StartupSwitches parseStartupSwitches(const QStringList &arguments)
{
    StartupSwitches switches;
    // The program path is no switch, but a path holding "DEBUG" does set the debug flag.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString argument = arguments.at(i).toUpper();
        if (argument == QLatin1String("/ENV")) {
            // The value stays in the list: it is looked at as a switch in the next round.
            if (i + 1 < arguments.size())
                switches.envValue = arguments.at(i + 1).toUpper();
        } else if (argument == QLatin1String("/NOUPDATE")) {
            switches.updateCheck = false;
        }
    }
    for (const QString &argument : arguments) {
        if (argument.toUpper().contains(QLatin1String("DEBUG"))) {
            switches.debug = true;
            break;
        }
    }
    return switches;
}

QString apiEnvironmentFor(const QString &envValue)
{
    static const QStringList known = { QStringLiteral("DAILY"), QStringLiteral("PRE"),
        QStringLiteral("DEV"), QStringLiteral("TEST") };
    return known.contains(envValue) ? envValue : QString();
}

void applyStartupSwitches(const StartupSwitches &switches)
{
    if (!switches.updateCheck)
        PosSession::current().updateCheckEnabled = false;
    API_ENV_NAME = apiEnvironmentFor(switches.envValue);
    API_ROUTER_URL = apiRouterUrl(API_ENV_NAME);
}

void makeApplicationFolders()
{
    // A folder that cannot be made only costs the files that would go there.
    const QString appDir = Platform::exeDirectory();
    QDir().mkdir(appDir + QStringLiteral("/log"));
    QDir().mkdir(appDir + QStringLiteral("/temp/"));
}

void installApplicationFont(QApplication &app)
{
    // Where the family exists (a Windows till) the substitute is never used. Some forms also name
    // "宋体" for their smaller texts.
    QFont::insertSubstitution(UI_FONT_FAMILY, CJK_FONT_FAMILY);
    QFont::insertSubstitution(QStringLiteral("宋体"), CJK_FONT_FAMILY);
    QFont font = app.font();
    font.setFamily(UI_FONT_FAMILY);
    QApplication::setFont(font);
}

void installDailyLog()
{
    makeApplicationFolders();
    qInstallMessageHandler(logMessageHandler);
}

const QString LOCK_FILE_NAME = QStringLiteral("pos.lock");

namespace {

// Why nothing can be written into the folder: the system's reason, or an empty text when a file can
// be made and written there. The lock file says too little for that: QLockFile tells only "no
// rights" or "unknown", and an old lock file that cannot be removed counts as held.
QString folderWriteProblem(const QString &folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/pos.write-check.XXXXXX"));
    if (!probe.open())
        return probe.errorString();
    // A byte that reaches the disk: a full disk still lets an empty file be made.
    if (probe.write("x", 1) != 1 || !probe.flush())
        return probe.errorString();
    return QString();
}

} // namespace

FolderLock lockApplicationDirectory()
{
    const QString folder = Platform::exeDirectory();
    const QString path = folder + QLatin1Char('/') + LOCK_FILE_NAME;
    FolderLock result;
    auto lock = std::make_shared<QLockFile>(path);
    // A till runs for days: only a lock whose process is gone is stale, never an old one.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        result.lock = lock;
        return result;
    }
    result.writeProblem = folderWriteProblem(folder);
    if (result.writeProblem.isEmpty() && lock->error() != QLockFile::LockFailedError)
        result.writeProblem = QStringLiteral("锁文件 %1 无法建立").arg(LOCK_FILE_NAME);
    if (!result.writeProblem.isEmpty())
        POS_LOG(
            QStringLiteral("收银程序的文件夹无法写入: %1: %2").arg(folder, result.writeProblem));
    else
        POS_LOG(QStringLiteral("同一文件夹中已有收银程序在运行: ") + path);
    return result;
}

StartupState prepareProcessBeforeDatabase(const QStringList &arguments)
{
    // Every log line carries the version, the first ones included.
    APP_VERSION = appFileVersion();
    // From here on critical lines reach the daily log: a database that cannot be prepared below
    // must leave its reasons there.
    installDailyLog();
    Platform::setProcessDpiUnaware();
    Platform::installCrashHandler(APP_VERSION);
    // The installation settings hold the database key and the cloud's addresses.
    // The log exists by now: a pos.ini that could not be read is named there.
    const QString settingsProblem = Deploy::load();
    if (!settingsProblem.isEmpty())
        POS_LOG(settingsProblem);
    // Dates are shown in Chinese (the clock's day name), like every text of the till, whatever
    // the system's locale. Set before any other thread starts: the default locale is not guarded.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    StartupState state;
    state.switches = parseStartupSwitches(arguments);
    applyStartupSwitches(state.switches);
    // Two tills on one folder would both download the goods and write one file at once: the second
    // one touches nothing.
    const FolderLock folderLock = lockApplicationDirectory();
    state.instanceLock = folderLock.lock;
    state.folderWriteProblem = folderLock.writeProblem;
    state.anotherTillRunning = !state.instanceLock && state.folderWriteProblem.isEmpty();
    return state;
}

std::future<DatabasePreparation> startDatabasePreparation(const StartupState &state)
{
    if (!state.instanceLock)
        return {};
    // Qt takes the first thread that asks for its thread data for the main thread: this one must
    // have asked before the worker's files do, or the application object would be refused here.
    QThread::currentThread();
    const auto prepare = [] {
        DatabasePreparation prepared;
        prepared.ready = preparePosDatabase(&prepared.error);
        closePosDbConnection();
        return prepared;
    };
    try {
        return std::async(std::launch::async, prepare);
    } catch (const std::system_error &) {
        // No thread to be had: the work is done here, as it was before the application object.
        std::promise<DatabasePreparation> done;
        done.set_value(prepare());
        return done.get_future();
    }
}

void finishDatabasePreparation(std::future<DatabasePreparation> &work, StartupState &state)
{
    if (!work.valid())
        return;
    const DatabasePreparation prepared = work.get();
    state.databaseReady = prepared.ready;
    state.databaseError = prepared.error;
}

StartupState prepareProcess(const QStringList &arguments)
{
    StartupState state = prepareProcessBeforeDatabase(arguments);
    std::future<DatabasePreparation> database = startDatabasePreparation(state);
    finishDatabasePreparation(database, state);
    return state;
}

namespace {

// Qt's network access looks up the system's connections through its bearer plugins (the network
// manager's, connman's and a generic one) when the process's first QNetworkAccessManager is made,
// and follows them from then on. The till never asks for that state, and a request is sent the same
// without it. A throw-away manager made while no plugin folder is set makes that look-up find no
// plugin; the folders are set again at once, for image formats and the rest.
void leaveOutNetworkBearerPlugins()
{
    const QStringList folders = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths(QStringList());
    delete new QNetworkAccessManager;
    QCoreApplication::setLibraryPaths(folders);
}

} // namespace

void setUpApplication(POS_App &app, const StartupSwitches &switches)
{
    leaveOutNetworkBearerPlugins();
    posInitResources();
    installDailyLog();
    app.setDebug(switches.debug);
    installApplicationFont(app);
    fitWindowsWhenShown(&app);
}

bool startWithStorage(const StartupState &state)
{
    if (!state.folderWriteProblem.isEmpty() || state.anotherTillRunning || !state.databaseReady) {
        // A till that cannot store its sales must not sell. The message box also writes the
        // reason to the daily log (where the folder can be written).
        QString text;
        if (!state.folderWriteProblem.isEmpty())
            text = QStringLiteral(
                "收银程序的文件夹无法写入,程序将退出,请联系管理员处理。\n文件夹: %1\n原因: %2")
                       .arg(QDir::toNativeSeparators(Platform::exeDirectory()),
                           state.folderWriteProblem);
        else if (state.anotherTillRunning)
            text = QStringLiteral("本文件夹中的收银程序已经在运行,不能再次启动,程序将退出。");
        else
            text = QStringLiteral("本地数据库无法使用,程序将退出,请联系管理员处理。\n")
                + state.databaseError;
        POS_Dlg_Message(QStringLiteral("错误"), text, QPixmap(), nullptr)
            .show(POS_Dlg_Message::Yes, true);
        return false;
    }

    DeviceCatalog::setSystemPrinterNames(&QPrinterInfo::availablePrinterNames);
    loadConfig();
    // The member-card pad reads cards through the configured reader.
    installMemberCardReader();
    return true;
}

bool prepareApplication(POS_App &app, const StartupState &state)
{
    setUpApplication(app, state.switches);
    return startWithStorage(state);
}

int runTill(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    StartupState state = prepareProcessBeforeDatabase(arguments);
    // The database is brought up to date while the application object, its resources and fonts
    // are made; the first window waits for it.
    std::future<DatabasePreparation> database = startDatabasePreparation(state);

    POS_App app(argc, argv);
    setUpApplication(app, state.switches);
    finishDatabasePreparation(database, state);
    if (!startWithStorage(state))
        return 1;

    POS_Dlg_Login login(nullptr);
    login.show();
    app.exec();
    return 0;
}
