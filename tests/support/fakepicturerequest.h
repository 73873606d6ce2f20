// Picture downloads without a network: every request the goods tiles make is recorded, and the
// test answers it when it wants to.
#pragma once

#include "sales/PictureRequest.h"

#include <QPointer>
#include <QVector>

class FakePictureRequest : public PictureRequest
{
    Q_OBJECT

public:
    using PictureRequest::PictureRequest;

    void start() override;
    bool isRunning() const override { return m_started && !m_answered; }
    bool isStarted() const { return m_started; }
    // Answers as the transfer would: -1 and the body, or a failure code.
    void answer(int code, const QByteArray &body = QByteArray());

private:
    bool m_started = false;
    bool m_answered = false;
};

// Puts itself in place of the network while it lives.
class FakePictureNetwork
{
public:
    FakePictureNetwork();
    ~FakePictureNetwork();
    FakePictureNetwork(const FakePictureNetwork &) = delete;
    FakePictureNetwork &operator=(const FakePictureNetwork &) = delete;

    // Every request made so far, in order (null once a request was released).
    QVector<QPointer<FakePictureRequest>> requests;
    QStringList urls() const;
    int startedCount() const;
};

// A small JPEG of one colour, as a picture server would send it.
QByteArray jpegPicture(const QColor &color, int side = 64);
