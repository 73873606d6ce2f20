// Camera scanning of payment codes. CCaptureVideoFrame is the video surface a camera delivers its
// frames to; it hands every frame on, unchanged and unmapped, through sign_captureFrame.
// decodeBarcodeImage looks for a code (any kind the zbar library knows) in one picture.
//
//     auto *surface = new CCaptureVideoFrame(nullptr);
//     surface->setSource(camera);      // the camera's viewfinder
//     connect(surface, &CCaptureVideoFrame::sign_captureFrame, this, &Dialog::onFrame);
#pragma once

#include <QAbstractVideoSurface>
#include <QImage>
#include <QString>
#include <QVideoFrame>

class QCamera;

class CCaptureVideoFrame : public QAbstractVideoSurface
{
    Q_OBJECT

public:
    explicit CCaptureVideoFrame(QObject *parent = nullptr);

    // Makes this surface the camera's viewfinder. Always true.
    bool setSource(QCamera *camera);

    // RGB32 and BGR32 only, whatever the handle type: the camera back end converts to these.
    QList<QVideoFrame::PixelFormat> supportedPixelFormats(
        QAbstractVideoBuffer::HandleType handleType
        = QAbstractVideoBuffer::NoHandle) const override;

signals:
    void sign_captureFrame(QVideoFrame frame);

public slots:
    // Emits sign_captureFrame with the frame; true.
    bool present(const QVideoFrame &frame) override;
};

// The text (UTF-8) of the first code zbar finds in the picture; empty when there is none. Any
// image format; it is converted to 32-bit RGB first. Any thread.
QString decodeBarcodeImage(const QImage &image);
