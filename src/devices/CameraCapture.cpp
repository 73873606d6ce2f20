#include "devices/CameraCapture.h"

#include "core/logging.h"
#include "devices/CCaptureVideoFrame.h"

#include <QImage>
#include <QMutex>
#include <QVideoFrame>

namespace {

QMutex sourceMutex;
QString cameraSource = QStringLiteral("v4l2src");

} // namespace

void CameraCapture::setSourceDescription(const QString &description)
{
    QMutexLocker lock(&sourceMutex);
    cameraSource = description;
}

QString CameraCapture::sourceDescription()
{
    QMutexLocker lock(&sourceMutex);
    return cameraSource;
}

#if defined(Q_OS_LINUX)

#include <QTimer>

// GLib's headers name members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gst/gst.h>
#pragma pop_macro("signals")

// A pipeline "<source> ! videoconvert ! BGRx ! appsink": each sample is copied into a QImage of
// 32-bit RGB (BGRx in memory) and presented from GStreamer's streaming thread; the surface's signal
// reaches its receivers queued. Errors on the bus (a camera unplugged) stop the capture.
struct CameraCapture::Backend
{
    CCaptureVideoFrame *surface = nullptr;
    GstElement *pipeline = nullptr;
    QTimer busWatch;

    static GstFlowReturn newSample(GstElement *sink, gpointer data)
    {
        GstSample *sample = nullptr;
        g_signal_emit_by_name(sink, "pull-sample", &sample);
        if (!sample)
            return GST_FLOW_EOS;
        QImage image;
        int width = 0;
        int height = 0;
        const GstStructure *format = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
        GstBuffer *buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        if (format && buffer && gst_structure_get_int(format, "width", &width)
            && gst_structure_get_int(format, "height", &height) && width > 0 && height > 0
            && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const int stride = width * 4;
            if (map.size >= gsize(stride) * gsize(height))
                image = QImage(map.data, width, height, stride, QImage::Format_RGB32).copy();
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        if (!image.isNull())
            static_cast<Backend *>(data)->surface->present(QVideoFrame(image));
        return GST_FLOW_OK;
    }

    bool start()
    {
        if (pipeline)
            return true;
        GError *error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            POS_LOG(QStringLiteral("摄像头不可用:") + QString::fromUtf8(error->message));
            g_error_free(error);
            return false;
        }
        const QByteArray description = (CameraCapture::sourceDescription()
            + QStringLiteral(" ! videoconvert ! video/x-raw,format=BGRx"
                             " ! appsink name=frames max-buffers=1 drop=true emit-signals=true"))
                                           .toUtf8();
        GstElement *made = gst_parse_launch(description.constData(), &error);
        if (error) {
            POS_LOG(QStringLiteral("摄像头不可用:") + QString::fromUtf8(error->message));
            g_error_free(error);
            if (made)
                gst_object_unref(made);
            return false;
        }
        GstElement *sink = gst_bin_get_by_name(GST_BIN(made), "frames");
        g_signal_connect(sink, "new-sample", G_CALLBACK(&Backend::newSample), this);
        gst_object_unref(sink);
        if (gst_element_set_state(made, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            POS_LOG(QStringLiteral("摄像头不可用:无法打开摄像头"));
            gst_element_set_state(made, GST_STATE_NULL);
            gst_object_unref(made);
            return false;
        }
        pipeline = made;
        busWatch.start(500);
        return true;
    }

    void stop()
    {
        busWatch.stop();
        if (!pipeline)
            return;
        // Returns once the streaming thread has left the sample callback.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        pipeline = nullptr;
    }

    void checkBus()
    {
        if (!pipeline)
            return;
        GstBus *bus = gst_element_get_bus(pipeline);
        GstMessage *message
            = gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
        gst_object_unref(bus);
        if (!message)
            return;
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError *error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            POS_LOG(QStringLiteral("摄像头已停止:")
                + QString::fromUtf8(error ? error->message : "unknown error"));
            if (error)
                g_error_free(error);
        }
        gst_message_unref(message);
        stop();
    }
};

CameraCapture::CameraCapture(CCaptureVideoFrame *surface, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Backend>())
{
    qRegisterMetaType<QVideoFrame>();
    d->surface = surface;
    connect(&d->busWatch, &QTimer::timeout, this, [this] { d->checkBus(); });
}

CameraCapture::~CameraCapture()
{
    d->stop();
}

bool CameraCapture::start()
{
    return d->start();
}

void CameraCapture::stop()
{
    d->stop();
}

bool CameraCapture::isRunning() const
{
    return d->pipeline != nullptr;
}

#else

#include <QCamera>

// Qt's default camera, with the surface as its viewfinder.
struct CameraCapture::Backend
{
    QCamera camera;
};

CameraCapture::CameraCapture(CCaptureVideoFrame *surface, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Backend>())
{
    d->camera.setCaptureMode(QCamera::CaptureViewfinder);
    surface->setSource(&d->camera);
}

CameraCapture::~CameraCapture() = default;

bool CameraCapture::start()
{
    d->camera.start();
    return d->camera.error() == QCamera::NoError;
}

void CameraCapture::stop()
{
    d->camera.stop();
}

bool CameraCapture::isRunning() const
{
    return d->camera.state() == QCamera::ActiveState;
}

#endif
