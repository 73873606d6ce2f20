// The camera that reads payment codes, and the decoder for one picture. Both run in the camera
// module (devices/CameraModule.h), which is loaded the first time a camera starts, a frame is read
// or a picture is decoded; nothing here needs Qt Multimedia. A module that cannot be loaded is
// reported like a missing camera ("摄像头不可用:" in the log) and the caller works without a
// camera.
//
// The capture owns its surface (a CCaptureVideoFrame), whose sign_captureFrame(QVideoFrame) it
// connects to the receiver's slot; the frames arrive queued, from the camera's own thread.
//
//     CameraCapture camera;
//     camera.connectFrames(this, SLOT(onFrame(QVideoFrame)));
//     camera.start();   // false: no camera; the caller works without one
//
//     void Dialog::onFrame(const QVideoFrame &frame)
//     {
//         CameraCapture::readFrame(frame, [&](const QImage &image) { decodeBarcodeImage(image); });
//     }
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class CameraPipeline;
class QImage;
class QTimer;
class QVideoFrame;

class CameraCapture : public QObject
{
    Q_OBJECT

public:
    explicit CameraCapture(QObject *parent = nullptr);
    ~CameraCapture() override;

    // The surface's frames go to receiver's slot (a SLOT() signature taking a QVideoFrame): at once
    // when the camera module is loaded, else when start() loads it.
    void connectFrames(QObject *receiver, const char *slot);
    // Starts delivering frames; true when the camera runs (also when it ran already). A camera
    // that is missing or busy, or a camera module that cannot be loaded, gives false and a log
    // line.
    bool start();
    // Stops the frames; no frame is presented once it returns.
    void stop();
    bool isRunning() const;

    // Calls use with a picture on the frame's bytes while the frame is mapped for reading; false,
    // without calling use, when the frame cannot be mapped, has no image format, or the camera
    // module cannot be loaded. Any thread.
    static bool readFrame(const QVideoFrame &frame, const std::function<void(const QImage &)> &use);

    // The GStreamer source the Linux pipeline starts with ("v4l2src": the first camera). Tests put
    // a picture file there ("filesrc location=... ! pngdec ! imagefreeze").
    static void setSourceDescription(const QString &description);
    static QString sourceDescription();

    // The camera module's file: beside the executable, else where the build put it. A file set
    // here is used instead (an empty text restores the search) and the module is loaded again on
    // next use. For tests.
    static QString moduleFile();
    static void setModuleFile(const QString &file);

private:
    bool load();
    void checkPipeline();

    std::unique_ptr<CameraPipeline> pipeline;
    QPointer<QObject> surface;
    QObject *receiver = nullptr;
    QByteArray slot;
    QTimer *busWatch = nullptr;
};

// The text (UTF-8) of the first code zbar finds in the picture; empty when there is none or the
// camera module cannot be loaded (a log line then). Any image format; it is converted to 32-bit RGB
// first. Any thread.
QString decodeBarcodeImage(const QImage &image);
