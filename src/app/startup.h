// Start-up of the till: what main() does before the first window opens, in pieces that tests can
// run one by one.
#pragma once

#include <QString>
#include <QStringList>

#include <future>
#include <memory>

class QApplication;
class QLockFile;

// What the command line asks for. The switches are compared upper-cased, so any letter case works.
struct StartupSwitches
{
    // The value after the last "/ENV" that has one, upper-cased; empty without one. The value is
    // itself read as a switch too ("/ENV /NOUPDATE" also switches the update check off).
    QString envValue;
    // False when "/NOUPDATE" was given.
    bool updateCheck = true;
    // True when any argument, the program path included, contains "DEBUG".
    bool debug = false;
};

// Reads the switches from the whole argument list, the program path first.
StartupSwitches parseStartupSwitches(const QStringList &arguments);

// The environment name an "/ENV" value selects: "DAILY", "PRE", "DEV" or "TEST"; empty
// (production) for every other value.
QString apiEnvironmentFor(const QString &envValue);

// Sets the session's updateCheckEnabled, API_ENV_NAME and API_ROUTER_URL from the switches. The
// debug flag lives on the application object, which does not exist yet at this point.
void applyStartupSwitches(const StartupSwitches &switches);

// The folders "log" and "temp" in the application directory (created when missing).
void makeApplicationFolders();

// The folders, then the daily log as the process's message handler. Needs no application object,
// so that start-up's first lines reach the log.
void installDailyLog();

// "pos.lock" in the application directory, locked for the life of the returned lock. Not taken
// when another process holds it (another till runs on this folder), or when the folder cannot be
// written (no rights, a read-only mount, a full disk: the system's reason); either is logged where
// the log can be written. The lock of a process that is gone (killed, crashed) is taken over.
extern const QString LOCK_FILE_NAME; // "pos.lock"
struct FolderLock
{
    std::shared_ptr<QLockFile> lock; // null when not taken
    QString writeProblem; // not empty: the folder cannot be written, and why
};
FolderLock lockApplicationDirectory();

// The forms name the fonts "微软雅黑" and "宋体", which Linux does not have: both are mapped to the
// CJK font the setup installs, and "微软雅黑" becomes the application font with the size and style
// left as they were.
void installApplicationFont(QApplication &app);
extern const QString UI_FONT_FAMILY; // "微软雅黑"
extern const QString CJK_FONT_FAMILY; // "WenQuanYi Zen Hei"

// What start-up found before the application object existed.
struct StartupState
{
    StartupSwitches switches;
    // Held while the till runs; null when another till holds the folder or it cannot be written.
    std::shared_ptr<QLockFile> instanceLock;
    bool anotherTillRunning = false;
    // Not empty: the folder's lock could not be made, the system's reason why.
    QString folderWriteProblem;
    bool databaseReady = false;
    QString databaseError;
};

// Start-up before the application object: the daily log, DPI mode, crash handler, installation
// settings, the Chinese locale for dates, the switches of the argument list (the program path
// first), the folder's lock and, when this till holds it, the database ("pos.db" encrypted, tables
// created and extended, old orders purged; see startDatabasePreparation). Every connection is
// closed on return.
StartupState prepareProcess(const QStringList &arguments);

// prepareProcess without the database, which startDatabasePreparation brings up to date.
StartupState prepareProcessBeforeDatabase(const QStringList &arguments);

// What the database step of start-up found.
struct DatabasePreparation
{
    bool ready = false;
    QString error;
};
// The database step of start-up (preparePosDatabase) on a thread of its own, which leaves no
// connection open, so that the application object, its fonts and resources are made meanwhile;
// nothing is started (an invalid future) without the folder's lock. Called after
// prepareProcessBeforeDatabase, on the thread that goes on to make the application object.
std::future<DatabasePreparation> startDatabasePreparation(const StartupState &state);
// Waits for that step, when one was started, and puts what it found into the state.
void finishDatabasePreparation(std::future<DatabasePreparation> &work, StartupState &state);

class POS_App;
// Start-up on the application object, before its storage is needed: resources, the "log" and
// "temp" folders, the debug flag, the daily log, the application font and the fitting of windows
// to the screen.
void setUpApplication(POS_App &app, const StartupSwitches &switches);
// Start-up once the database step is done: when the folder cannot be written (the message names
// it and the system's reason), another till runs on the folder, or the database could not be
// prepared, the cashier is told why (the file is left as it is, for whoever looks
// after the till) and the result is false: the till must not run without its storage. Otherwise
// the device settings are read.
bool startWithStorage(const StartupState &state);
// setUpApplication, then startWithStorage.
bool prepareApplication(POS_App &app, const StartupState &state);

// The whole start-up and event loop; main() returns what this returns: 0, or 1 when the folder
// cannot be written, another till runs on it or "pos.db" could not be prepared.
int runTill(int argc, char *argv[]);
