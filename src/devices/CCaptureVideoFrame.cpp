// Part of the camera module (devices/CameraModule.h), with devices/CameraPipeline.cpp.
#include "devices/CCaptureVideoFrame.h"

#include <QCamera>
#include <QDebug>

#include <zbar.h>

CCaptureVideoFrame::CCaptureVideoFrame(QObject *parent)
    : QAbstractVideoSurface(parent)
{ }

bool CCaptureVideoFrame::setSource(QCamera *camera)
{
    // From now on the camera calls present with frames in one of the formats listed below.
    camera->setViewfinder(this);
    return true;
}

QList<QVideoFrame::PixelFormat> CCaptureVideoFrame::supportedPixelFormats(
    QAbstractVideoBuffer::HandleType handleType) const
{
    Q_UNUSED(handleType)
    return { QVideoFrame::Format_RGB32, QVideoFrame::Format_BGR32 };
}

bool CCaptureVideoFrame::present(const QVideoFrame &frame)
{
    qDebug("CCaptureVideoFrame::present format:%d", static_cast<int>(frame.pixelFormat()));
    // Passed on unmapped; a receiver must map the frame itself to read its pixels.
    emit sign_captureFrame(frame);
    return true;
}

// What decodeBarcodeImage runs in the module.
QString decodeWithZbar(const QImage &image)
{
    using namespace zbar; // its C interface, declared in this namespace for C++
    // Four bytes per pixel, blue first on a little-endian machine: zbar's "BGR4".
    const QImage picture = image.convertToFormat(QImage::Format_RGB32);
    // A failed conversion gives empty text, the same as no code found.
    if (picture.isNull())
        return QString();

    zbar_image_t *colour = zbar_image_create();
    zbar_image_set_format(colour, zbar_fourcc('B', 'G', 'R', '4'));
    // Width from the stride: a 2560-byte RGB32 row gives 640 pixels.
    zbar_image_set_size(colour, static_cast<unsigned>(picture.bytesPerLine() / 4),
        static_cast<unsigned>(picture.height()));
    // zbar borrows the pixels with no cleanup handler, so picture must outlive colour, which it
    // does until return.
    zbar_image_set_data(
        colour, picture.constBits(), static_cast<unsigned long>(picture.sizeInBytes()), nullptr);

    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    // Enables every symbology zbar knows.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);

    QString text;
    // The scan runs on a grey Y800 copy; the conversion can fail and return null.
    zbar_image_t *grey = zbar_image_convert(colour, zbar_fourcc('Y', '8', '0', '0'));
    if (grey && zbar_scan_image(scanner, grey) > 0) {
        // Only the first symbol is kept when a picture holds several codes.
        const zbar_symbol_t *symbol = zbar_image_first_symbol(grey);
        if (symbol)
            text = QString::fromUtf8(zbar_symbol_get_data(symbol),
                static_cast<int>(zbar_symbol_get_data_length(symbol)));
    }
    if (grey)
        zbar_image_destroy(grey);
    zbar_image_scanner_destroy(scanner);
    zbar_image_destroy(colour);
    return text;
}
