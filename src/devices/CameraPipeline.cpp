// The camera module's pipelines and its entry point (devices/CameraModule.h); the surface and the
// decoder are in devices/CCaptureVideoFrame.cpp. Errors are handed back as texts: the module has
// no log of its own.
#include "devices/CCaptureVideoFrame.h"
#include "devices/CameraModule.h"

#include <QImage>
#include <QVideoFrame>

#if defined(Q_OS_LINUX)

// GLib's headers name members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gst/gst.h>
#pragma pop_macro("signals")

namespace {

// On Linux the frames come from a GStreamer pipeline of our own (the camera through video4linux,
// converted to 32-bit RGB), as Qt's camera back end needs an element Debian ships only with other
// plugins this till does not install.
//
// A pipeline "<source> ! videoconvert ! BGRx ! appsink": each sample is copied into a QImage of
// 32-bit RGB (BGRx in memory) and presented from GStreamer's streaming thread; the surface's signal
// reaches its receivers queued.
class GStreamerPipeline : public CameraPipeline
{
public:
    explicit GStreamerPipeline(CCaptureVideoFrame *surface)
        : surface(surface)
    { }
    ~GStreamerPipeline() override { stop(); }

    bool start(const QString &source, QString *error) override
    {
        if (pipeline)
            return true;
        GError *failure = nullptr;
        if (!gst_init_check(nullptr, nullptr, &failure)) {
            *error = QString::fromUtf8(failure->message);
            g_error_free(failure);
            return false;
        }
        const QByteArray description = (source
            + QStringLiteral(" ! videoconvert ! video/x-raw,format=BGRx"
                             " ! appsink name=frames max-buffers=1 drop=true emit-signals=true"))
                                           .toUtf8();
        GstElement *made = gst_parse_launch(description.constData(), &failure);
        if (failure) {
            *error = QString::fromUtf8(failure->message);
            g_error_free(failure);
            if (made)
                gst_object_unref(made);
            return false;
        }
        GstElement *sink = gst_bin_get_by_name(GST_BIN(made), "frames");
        g_signal_connect(sink, "new-sample", G_CALLBACK(&GStreamerPipeline::newSample), this);
        gst_object_unref(sink);
        if (gst_element_set_state(made, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            *error = QStringLiteral("无法打开摄像头");
            gst_element_set_state(made, GST_STATE_NULL);
            gst_object_unref(made);
            return false;
        }
        pipeline = made;
        return true;
    }

    void stop() override
    {
        if (!pipeline)
            return;
        // Returns once the streaming thread has left the sample callback.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        pipeline = nullptr;
    }

    bool isRunning() const override { return pipeline != nullptr; }

    bool checkStopped(QString *error) override
    {
        if (!pipeline)
            return false;
        GstBus *bus = gst_element_get_bus(pipeline);
        GstMessage *message
            = gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
        gst_object_unref(bus);
        if (!message)
            return false;
        error->clear();
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError *failure = nullptr;
            gst_message_parse_error(message, &failure, nullptr);
            *error = QString::fromUtf8(failure ? failure->message : "unknown error");
            if (failure)
                g_error_free(failure);
        }
        gst_message_unref(message);
        stop();
        return true;
    }

private:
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
            static_cast<GStreamerPipeline *>(data)->surface->present(QVideoFrame(image));
        return GST_FLOW_OK;
    }

    CCaptureVideoFrame *surface = nullptr;
    GstElement *pipeline = nullptr;
};

using Pipeline = GStreamerPipeline;

} // namespace

#else

#include <QCamera>

namespace {

// Qt's default camera, with the surface as its viewfinder; the source description is not used.
class QtCameraPipeline : public CameraPipeline
{
public:
    explicit QtCameraPipeline(CCaptureVideoFrame *surface)
    {
        camera.setCaptureMode(QCamera::CaptureViewfinder);
        surface->setSource(&camera);
    }

    bool start(const QString &, QString *error) override
    {
        camera.start();
        if (camera.error() == QCamera::NoError)
            return true;
        *error = camera.errorString();
        return false;
    }
    void stop() override { camera.stop(); }
    bool isRunning() const override { return camera.state() == QCamera::ActiveState; }
    bool checkStopped(QString *) override { return false; }

private:
    QCamera camera;
};

using Pipeline = QtCameraPipeline;

} // namespace

#endif

namespace {

class Module : public CameraModule
{
public:
    Module() { qRegisterMetaType<QVideoFrame>(); }

    QString decode(const QImage &image) const override { return decodeWithZbar(image); }

    QObject *createSurface() const override { return new CCaptureVideoFrame(nullptr); }

    CameraPipeline *createPipeline(QObject *surface) const override
    {
        return new Pipeline(static_cast<CCaptureVideoFrame *>(surface));
    }

    bool readFrame(
        const QVideoFrame &frame, const std::function<void(const QImage &)> &use) const override
    {
        QVideoFrame copy(frame);
        if (!copy.map(QAbstractVideoBuffer::ReadOnly))
            return false;
        const QImage::Format format = QVideoFrame::imageFormatFromPixelFormat(copy.pixelFormat());
        if (format != QImage::Format_Invalid)
            use(QImage(copy.bits(), copy.width(), copy.height(), copy.bytesPerLine(), format));
        copy.unmap();
        return format != QImage::Format_Invalid;
    }
};

} // namespace

extern "C" Q_DECL_EXPORT const CameraModule *pos_camera_module()
{
    static const Module module;
    return &module;
}
