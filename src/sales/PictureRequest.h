// Downloads of goods pictures for the goods tiles, and the folder they are kept in.
//
// A PictureRequest fetches one URL and answers once through signal_request_done: -1 and the body
// when the transfer succeeded, another code when it failed. Requests are made through
// createPictureRequest so that tests can put a fake in place of the network.
//
// PictureQueue keeps the requests of the whole program in the order they were asked for and lets
// only one transfer run at a time: the first request of the queue is the one downloading.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class POS_Http;
class QImage;

class PictureRequest : public QObject
{
    Q_OBJECT

public:
    explicit PictureRequest(const QString &url, QObject *parent = nullptr);
    ~PictureRequest() override;

    QString url() const { return m_url; }
    // Starts the transfer and returns at once. A request is started at most once.
    virtual void start() = 0;
    // Started and not answered yet.
    virtual bool isRunning() const = 0;

signals:
    void signal_request_done(int iRet, QByteArray image);

private:
    QString m_url;
};

// A download of an http or https URL through the API client's plain download; other addresses
// fail at once. Transfers that stall are given up after a while, so that one dead link cannot
// hold up every later picture.
class NetworkPictureRequest : public PictureRequest
{
    Q_OBJECT

public:
    explicit NetworkPictureRequest(const QString &url, QObject *parent = nullptr);
    ~NetworkPictureRequest() override;

    void start() override;
    bool isRunning() const override;

    static const int TRANSFER_TIMEOUT_MS = 30000;

private:
    void answer(int code, const QByteArray &body);

    POS_Http *m_http = nullptr;
    bool m_started = false;
    bool m_answered = false;
};

using PictureRequestFactory = std::function<PictureRequest *(const QString &url)>;

// A new request for the URL, not started, without parent.
PictureRequest *createPictureRequest(const QString &url);
// Replaces the way requests are made; an empty function restores the network. For tests.
void setPictureRequestFactory(PictureRequestFactory factory);

class PictureQueue : public QObject
{
    Q_OBJECT

public:
    static PictureQueue &instance();

    // Whether a request for this URL is waiting or running.
    bool hasPending(const QString &url) const;
    int pendingCount() const { return m_requests.size(); }
    // Queues the request (the queue owns it from now on) and starts it when no transfer runs. The
    // caller connects to its answer before handing it over. The request is released after its
    // answer, once control returns to the event loop; a failed transfer leaves one log line.
    void enqueue(PictureRequest *request);
    // Forgets every request without waiting for their answers. For tests.
    void clear();

private:
    void onAnswered(int code);
    void startFirst();

    QList<PictureRequest *> m_requests;
};

// A picture address as the log shows it: without user, query and fragment.
QString pictureAddressText(const QString &url);

// The cache file of a picture id: "<application directory>/temp/CommodityImage/<id>.jpg". Empty
// for an id that is not made of letters, digits, "_" and "-" only: ids come from the cloud, and
// one holding "/" or ".." must not name a file outside the folder.
QString pictureCachePath(const QString &pictureId);
// Writes the picture as JPEG under the id unless a file is already there, creating the folder when
// it is missing. False when the id is refused or the file could not be written.
bool storeCachedPicture(const QString &pictureId, const QImage &picture);
