/*
 * Fetches goods pictures one at a time and keeps them on disk. A NetworkPictureRequest wraps a
 * POS_Http download of one URL, guarded by two flags so that it starts at most once and answers at
 * most once. createPictureRequest builds requests through a replaceable factory held in a
 * function-local static. PictureQueue is a single shared list whose head is the only request
 * allowed to run; each answer removes its request, schedules its deletion and starts the next
 * head. The cache helpers map a checked picture id to a JPEG path and write the image there once.
 */
#include "sales/PictureRequest.h"

#include "api/POS_Http.h"
#include "core/logging.h"
#include "platform/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

PictureRequest::PictureRequest(const QString &url, QObject *parent)
    : QObject(parent)
    , m_url(url)
{ }

PictureRequest::~PictureRequest() = default;

NetworkPictureRequest::NetworkPictureRequest(const QString &url, QObject *parent)
    : PictureRequest(url, parent)
    , m_http(new POS_Http(url, this))
{
    // qOverload picks the (int, QByteArray) form of the client's done signal.
    connect(m_http, qOverload<int, QByteArray>(&POS_Http::signal_request_done), this,
        &NetworkPictureRequest::answer);
}

NetworkPictureRequest::~NetworkPictureRequest() = default;

void NetworkPictureRequest::start()
{
    // The m_started guard makes a second call harmless, so PictureQueue::startFirst may call start
    // more than once.
    if (m_started)
        return;
    m_started = true;
    const QUrl address(url());
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        // Addresses come from the cloud: a picture is fetched from a web server, never from a
        // local file or another kind of address.
        QMetaObject::invokeMethod(
            this, [this] { answer(int(QNetworkReply::ProtocolUnknownError), QByteArray()); },
            Qt::QueuedConnection);
        return;
    }
    m_http->download(false);
    // The client itself waits as long as the network does.
    if (QNetworkReply *reply = m_http->getReply())
        QTimer::singleShot(TRANSFER_TIMEOUT_MS, reply, &QNetworkReply::abort);
}

bool NetworkPictureRequest::isRunning() const
{
    return m_started && !m_answered;
}

void NetworkPictureRequest::answer(int code, const QByteArray &body)
{
    // Only the first answer is passed on; a second done signal from the client is ignored.
    if (m_answered)
        return;
    m_answered = true;
    // A failed transfer has no picture, whatever error page came with it.
    emit signal_request_done(code, code == -1 ? body : QByteArray());
}

namespace {

PictureRequestFactory &factory()
{
    // Starts out empty, so createPictureRequest makes network requests until a factory is set.
    static PictureRequestFactory current;
    return current;
}

} // namespace

PictureRequest *createPictureRequest(const QString &url)
{
    // An empty std::function tests false, which is how setting an empty factory restores the
    // network.
    if (factory())
        return factory()(url);
    return new NetworkPictureRequest(url);
}

void setPictureRequestFactory(PictureRequestFactory newFactory)
{
    factory() = std::move(newFactory);
}

PictureQueue &PictureQueue::instance()
{
    static PictureQueue queue;
    return queue;
}

bool PictureQueue::hasPending(const QString &url) const
{
    for (const PictureRequest *request : m_requests) {
        // A linear scan over the waiting requests and the running one.
        if (request->url() == url)
            return true;
    }
    return false;
}

void PictureQueue::enqueue(PictureRequest *request)
{
    m_requests.append(request);
    // The queue connects before starting, so an answer delivered from within start is not missed.
    connect(request, &PictureRequest::signal_request_done, this, &PictureQueue::onAnswered);
    startFirst();
}

void PictureQueue::clear()
{
    for (PictureRequest *request : qAsConst(m_requests)) {
        // Disconnecting first keeps the answers of requests that are about to be deleted from
        // reaching onAnswered.
        request->disconnect(this);
        request->deleteLater();
    }
    m_requests.clear();
}

void PictureQueue::onAnswered(int code)
{
    auto *request = qobject_cast<PictureRequest *>(sender());
    // Answers from requests that are no longer in the list, such as those dropped by clear, are
    // ignored.
    if (!request || !m_requests.removeOne(request))
        return;
    if (code != -1)
        POS_LOG(QStringLiteral("商品图片下载失败(%1):%2")
                    .arg(code)
                    .arg(pictureAddressText(request->url())));
    request->deleteLater();
    // Removing the answered head makes the next request the head. With A and B queued, A's answer
    // removes A and starts B.
    startFirst();
}

void PictureQueue::startFirst()
{
    // The isRunning check keeps enqueue from restarting a head that is already downloading.
    if (!m_requests.isEmpty() && !m_requests.first()->isRunning())
        m_requests.first()->start();
}

QString pictureAddressText(const QString &url)
{
    // A picture address may carry an access signature in its query; the log keeps the rest.
    return QUrl(url).toDisplayString(
        QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

QString pictureCachePath(const QString &pictureId)
{
    static const QRegularExpression safeId(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // The pattern must cover the whole id, so "a/b" or ".." gives an empty path.
    if (!safeId.match(pictureId).hasMatch())
        return QString();
    return Platform::exeDirectory() + QStringLiteral("/temp/CommodityImage/") + pictureId
        + QStringLiteral(".jpg");
}

bool storeCachedPicture(const QString &pictureId, const QImage &picture)
{
    const QString path = pictureCachePath(pictureId);
    if (path.isEmpty())
        return false;
    // An existing file counts as stored and is left as it is.
    if (QFileInfo::exists(path))
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves no partial picture behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "JPG") || !file.commit()) {
        POS_LOG(QStringLiteral("商品图片保存失败:") + path);
        return false;
    }
    return true;
}
