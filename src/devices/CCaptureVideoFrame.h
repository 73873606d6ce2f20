// Camera scanning of payment codes. CCaptureVideoFrame is the video surface a camera delivers its
// frames to; it hands every frame on, unchanged and unmapped, through sign_captureFrame.
// decodeBarcodeImage (devices/CameraCapture.h) looks for a code (any kind the zbar library knows)
// in one picture. The surface and the decoder are in the camera module (devices/CameraModule.h),
// which the till loads on first use; a program that builds a surface itself links the module.
//
//     auto *surface = new CCaptureVideoFrame(nullptr);
//     surface->setSource(camera);      // the camera's viewfinder
//     connect(surface, &CCaptureVideoFrame::sign_captureFrame, this, &Dialog::onFrame);
#pragma once

#include "devices/CameraCapture.h"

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

// decodeBarcodeImage as the module runs it.
QString decodeWithZbar(const QImage &image);
