// The camera and its code reader are a module of their own ("libposcamera.so" on Linux), loaded the
// first time a camera starts, a frame is read or a picture is decoded. Qt Multimedia, GStreamer and
// zbar, with the audio, codec and video libraries they bring, are thus not loaded when the till
// starts. The module exports one C function, named by CAMERA_MODULE_ENTRY, that returns its
// CameraModule; this header is all the till and the module share, and needs none of their headers.
#pragma once

#include <QString>
#include <functional>

class QImage;
class QObject;
class QVideoFrame;

// One camera's frames, from a source to a capture surface.
class CameraPipeline
{
public:
    virtual ~CameraPipeline() = default;
    // Starts delivering frames from the source (a GStreamer source description on Linux; Qt's
    // default camera elsewhere); true when it runs (also when it ran already). False with the
    // reason in *error when the camera is missing or busy.
    virtual bool start(const QString &source, QString *error) = 0;
    // Stops the frames; no frame is presented once it returns.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // True when the camera stopped by itself since the last call (it was unplugged, its stream
    // ended); the pipeline is then stopped and *error holds the camera's error, empty at the end of
    // the stream.
    virtual bool checkStopped(QString *error) = 0;
};

class CameraModule
{
public:
    virtual ~CameraModule() = default;
    // The text of the first code in the picture; see decodeBarcodeImage.
    virtual QString decode(const QImage &image) const = 0;
    // A new capture surface (a CCaptureVideoFrame) without parent.
    virtual QObject *createSurface() const = 0;
    // A pipeline presenting its frames to the surface, which must outlive it.
    virtual CameraPipeline *createPipeline(QObject *surface) const = 0;
    // Maps a copy of the frame for reading and calls use with a picture on its bytes (width,
    // height, bytes per line and the image format of its pixel format), then unmaps it. False,
    // without calling use, when the frame cannot be mapped or has no image format.
    virtual bool readFrame(
        const QVideoFrame &frame, const std::function<void(const QImage &)> &use) const = 0;
};

#define CAMERA_MODULE_ENTRY "pos_camera_module"
extern "C" {
typedef const CameraModule *(*CameraModuleEntry)();
}
