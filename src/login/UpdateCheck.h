// The update check at login: the manifest "version.json" on the maker's download server says which
// version is current, and may offer it only to listed shops. When it offers a newer version than
// this program, the cashier is told, the updater beside the program is started and the process
// ends so that the updater can replace it. Any failure to learn of an update means no update.
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkReply;
class QTimer;

// Compares two dotted versions part by part as whole numbers, while both have a part: 1 when a is
// newer, -1 when older, 0 when no compared part differs (parts only one of them has are not
// compared). A part that is not a decimal number counts as 0. Parts of any length compare right.
int compareVersion(const QString &a, const QString &b);

// Where the manifest is read: "update/baseUrl" followed by "/pos/win_std/install/version.json".
QUrl updateManifestUrl();
// The manifest must come over https (certificates checked); plain http only from a loopback host.
bool isManifestUrlAllowed(const QUrl &url);

// The version the manifest offers a till whose program version is ownVersion; empty when it
// offers none. With "localupdate" true only the shops in "shop_id" are offered it, and the shop is
// the one of the terminal record saved at the last online login (none saved: no update).
QString offeredVersion(const QJsonObject &manifest, const QString &ownVersion);

class UpdateCheck : public QObject
{
    Q_OBJECT

public:
    enum Outcome {
        Skipped, // switched off or already run (checkVersionOnce only)
        NoUpdate, // none offered, or the manifest could not be read: the login carries on
        UpdaterStarted, // the updater runs and the process was told to end
        UpdaterFailed, // an update was offered but the updater did not start; the cashier was
                       // told and the login carries on
    };
    Q_ENUM(Outcome)

    explicit UpdateCheck(QObject *parent = nullptr);
    ~UpdateCheck() override;

    // How long the manifest may take; 5000 ms unless changed.
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // Starts reading the manifest and returns at once; the window stays usable meanwhile. Once the
    // manifest is in (or has not come in time) the check acts on it and emits finished. On
    // UpdaterStarted the process has been ended through Platform::exitProcess. Deleting the check
    // before then abandons it.
    void start();

    // What the login window runs once the maker's test page has loaded: a check owned by owner,
    // unless "/NOUPDATE" switched the check off or it has already run in this process (then done
    // is called at once with Skipped). done gets the outcome; the check deletes itself after it.
    static void checkVersionOnce(QObject *owner, std::function<void(Outcome)> done);

signals:
    void finished(UpdateCheck::Outcome outcome);

public slots:
    // The manifest took too long: its request is aborted, which ends the wait.
    void slot_timeOut();

private:
    void manifestArrived();
    Outcome startUpdate(const QString &version);

    int m_timeoutMs = 5000;
    std::unique_ptr<QNetworkReply> m_reply;
    QTimer *m_timer;
    bool m_aborted = false;
};
