// The camera that reads payment codes: its frames go, one by one, to a CCaptureVideoFrame surface
// (present), which hands them on through sign_captureFrame.
//
// On Linux the frames come from a GStreamer pipeline of our own (the camera through video4linux,
// converted to 32-bit RGB), as Qt's camera back end needs an element Debian ships only with other
// plugins this till does not install. Elsewhere Qt's default camera delivers them.
//
//     auto *surface = new CCaptureVideoFrame(nullptr);
//     CameraCapture camera(surface);
//     connect(surface, &CCaptureVideoFrame::sign_captureFrame, this, &Dialog::onFrame);
//     camera.start();   // false: no camera; the caller works without one
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class CCaptureVideoFrame;

class CameraCapture : public QObject
{
    Q_OBJECT

public:
    // The surface must outlive the capture.
    explicit CameraCapture(CCaptureVideoFrame *surface, QObject *parent = nullptr);
    ~CameraCapture() override;

    // Starts delivering frames; true when the camera runs (also when it ran already). A camera
    // that is missing or busy gives false and a log line.
    bool start();
    // Stops the frames; no frame is presented once it returns.
    void stop();
    bool isRunning() const;

    // The GStreamer source the Linux pipeline starts with ("v4l2src": the first camera). Tests put
    // a picture file there ("filesrc location=... ! pngdec ! imagefreeze").
    static void setSourceDescription(const QString &description);
    static QString sourceDescription();

private:
    struct Backend;
    std::unique_ptr<Backend> d;
};
