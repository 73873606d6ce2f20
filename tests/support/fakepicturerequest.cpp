/*
 * Replaces picture downloads in tests. While a FakePictureNetwork lives, the request factory
 * builds FakePictureRequests and records each one in requests; QPointer makes a released request
 * read as null there. start() only marks the request as started, and answer() emits the done
 * signal the way a transfer would. jpegPicture encodes a one-colour square as JPEG bytes.
 */
#include "support/fakepicturerequest.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

void FakePictureRequest::start()
{
    m_started = true;
}

void FakePictureRequest::answer(int code, const QByteArray &body)
{
    m_answered = true;
    emit signal_request_done(code, body);
}

FakePictureNetwork::FakePictureNetwork()
{
    setPictureRequestFactory([this](const QString &url) {
        auto *request = new FakePictureRequest(url);
        requests.append(request);
        return request;
    });
}

FakePictureNetwork::~FakePictureNetwork()
{
    // The factory lambda captured this, so it must be removed before the object goes.
    setPictureRequestFactory(nullptr);
    PictureQueue::instance().clear();
}

QStringList FakePictureNetwork::urls() const
{
    QStringList list;
    for (const auto &request : requests)
        list.append(request ? request->url() : QString());
    return list;
}

int FakePictureNetwork::startedCount() const
{
    int count = 0;
    for (const auto &request : requests)
        count += request && request->isStarted() ? 1 : 0;
    return count;
}

QByteArray jpegPicture(const QColor &color, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}
