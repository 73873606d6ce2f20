/*
 * Checks the till's barcode reading and camera capture. Pictures drawn here go through
 * decodeBarcodeImage, which must return the encoded text, or empty when there is no code: QR
 * symbols from the till's own encoder, EAN-13 pictures from the support helpers, a busy code-free
 * picture, a blank one and a null one. CameraCapture's module file and source description are
 * static settings shared by all tests, so each test that changes them sets them back. The other
 * tests cover a missing module, which must fail start, decoding and readFrame and log each
 * failure, and check that CCaptureVideoFrame passes frames on unchanged and accepts only RGB32 and
 * BGR32.
 */
#include "devices/CCaptureVideoFrame.h"
#include "printing/QrEncoder.h"
#include "support/qrpicture.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QVideoSurfaceFormat>
#include <QtTest>
#include <memory>

namespace {

// A QR symbol of the text (UTF-8, level M) drawn by the till's own encoder: 4 pixels per module,
// a quiet zone of 4 modules, black on white.
QImage qrCode(const QString &text)
{
    const QByteArray data = text.toUtf8();
    auto encoder = std::make_unique<QrEncoder>();
    // A failed encoding gives a null image, which the data function's QVERIFY(!qr.isNull())
    // catches before any row uses it.
    if (!encoder->encode(1, 0, true, -1, data.constData(), data.size()))
        return QImage();
    const int scale = 4;
    const int quiet = 4;
    // Quiet zone on both sides, then scaled: a 25-module symbol gives (25 + 2 * 4) * 4 = 132
    // pixels a side.
    const int side = (encoder->symbolSize + 2 * quiet) * scale;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int x = 0; x < encoder->symbolSize; ++x) {
        for (int y = 0; y < encoder->symbolSize; ++y) {
            // modules is indexed column first, then row; each set module becomes a scale-sized
            // black square offset by the quiet zone.
            if (encoder->modules[x][y])
                painter.fillRect((quiet + x) * scale, (quiet + y) * scale, scale, scale, Qt::black);
        }
    }
    return image;
}

// Two pictures side by side on white.
QImage sideBySide(const QImage &left, const QImage &right)
{
    // A 40-pixel white gap keeps the two codes apart; the height is the taller one's. For a
    // 132-pixel QR and a 200-pixel-wide EAN the width is 132 + 200 + 40 = 372.
    QImage image(left.width() + right.width() + 40, qMax(left.height(), right.height()),
        QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(0, 0, left);
    painter.drawImage(left.width() + 40, 0, right);
    return image;
}

// A busy picture with no code in it.
QImage noCode()
{
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 320, 240);
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(Qt::red);
    painter.drawEllipse(QPoint(160, 120), 60, 40);
    painter.drawText(QRect(10, 10, 300, 30), QStringLiteral("收银台 POS"));
    return image;
}

// Decodes every frame it is given.
class FrameReceiver : public QObject
{
    Q_OBJECT

public:
    QStringList codes;

public slots:
    void take(const QVideoFrame &frame)
    {
        // readFrame hands the frame as an image to the lambda, and the result is appended even
        // when empty, so codes grows once per delivered frame.
        CameraCapture::readFrame(
            frame, [this](const QImage &image) { codes << decodeBarcodeImage(image); });
    }
};

} // namespace

class TestCamera : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy stores sign_captureFrame's argument as a QVariant, which needs QVideoFrame
    // registered.
    void initTestCase() { qRegisterMetaType<QVideoFrame>(); }
    // The module file is static, so a test that failed midway would otherwise leave the missing
    // module in place for the rest.
    void cleanup() { CameraCapture::setModuleFile(QString()); }

    void decodesPictures_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QString>("text");
        const QString text = QStringLiteral("付款码:134567890123456789 会员卡");
        const QImage qr = qrCode(text);
        QVERIFY(!qr.isNull());
        QTest::newRow("QR with Chinese text") << qr << text;
        // The 24-bit and indexed copies check that the decoder accepts more than the RGB32 it is
        // drawn in.
        QTest::newRow("QR, 24-bit") << qr.convertToFormat(QImage::Format_RGB888) << text;
        QTest::newRow("QR, indexed") << qr.convertToFormat(QImage::Format_Indexed8) << text;
        const QString payCode = QStringLiteral("134567890123456789");
        QTest::newRow("QR payment code") << qrCode(payCode) << payCode;
        const QString ean = ean13WithCheckDigit(QStringLiteral("690123456789"));
        QTest::newRow("EAN-13") << ean13Picture(ean) << ean;
        QTest::newRow("EAN-13, 24-bit")
            << ean13Picture(ean).convertToFormat(QImage::Format_RGB888) << ean;
        QTest::newRow("EAN-13, indexed")
            << ean13Picture(ean).convertToFormat(QImage::Format_Indexed8) << ean;
        QTest::newRow("EAN-13, first digit 4")
            << ean13Picture(ean13WithCheckDigit(QStringLiteral("400638133393")))
            << ean13WithCheckDigit(QStringLiteral("400638133393"));
        QTest::newRow("no code") << noCode() << QString();
        QImage blank(40, 40, QImage::Format_Mono);
        blank.fill(1);
        QTest::newRow("blank") << blank << QString();
        QTest::newRow("null image") << QImage() << QString();
    }

    void decodesPictures()
    {
        QFETCH(QImage, image);
        QFETCH(QString, text);
        QCOMPARE(decodeBarcodeImage(image), text);
    }

    void twoCodesGiveOneOfThem()
    {
        const QString ean = ean13WithCheckDigit(QStringLiteral("690123456789"));
        const QString payCode = QStringLiteral("134567890123456789");
        // Both codes are in one picture and the decoder reports only one, so either text is
        // accepted and a failure prints what was found.
        const QString found = decodeBarcodeImage(sideBySide(qrCode(payCode), ean13Picture(ean)));
        QVERIFY2(found == ean || found == payCode, qPrintable(found));
    }

    // The camera module is loaded on first use; one that cannot be loaded is reported as a camera
    // that is not there, and the next use tries again.
    void missingModuleIsReported()
    {
        TempAppDir dir;
        // The reports go to the daily log for this test only: the others expect QtTest's handler.
        const QtMessageHandler testHandler = qInstallMessageHandler(nullptr);
        qInstallMessageHandler(testHandler);
        TestSetup::logToDailyFile();
        const auto restore = qScopeGuard([testHandler] { qInstallMessageHandler(testHandler); });
        const QString payCode = QStringLiteral("134567890123456789");
        const QImage picture = qrCode(payCode);
        // Decoding works before the module is changed, so the later failures come from the missing
        // module alone.
        QCOMPARE(decodeBarcodeImage(picture), payCode);
        const QString missing = dir.appPath(QStringLiteral("no-such-camera-module.so"));
        CameraCapture::setModuleFile(missing);

        CameraCapture camera;
        QVERIFY(!camera.start());
        QVERIFY(!camera.isRunning());
        QVERIFY(decodeBarcodeImage(picture).isEmpty());
        bool used = false;
        const QVideoFrame frame(picture);
        QVERIFY(!CameraCapture::readFrame(frame, [&](const QImage &) { used = true; }));
        QVERIFY(!used);
        const QByteArray log = dir.logBytes();
        // Three failed uses above (start, decoding, readFrame) must each leave the report in the
        // daily log, together with the module's path.
        QCOMPARE(log.count("摄像头不可用"), 3);
        QVERIFY2(log.contains("no-such-camera-module.so"), log.constData());

        // Clearing the module file makes the next use load the module again, and decoding and
        // readFrame succeed with the picture at its own size.
        CameraCapture::setModuleFile(QString());
        QCOMPARE(decodeBarcodeImage(picture), payCode);
        QVERIFY(CameraCapture::readFrame(frame, [&](const QImage &image) {
            used = true;
            QCOMPARE(image.size(), picture.size());
        }));
        QVERIFY(used);
    }

    // Through the module as the till loads it: the picture source's frames reach the receiver.
    void captureDeliversFrames()
    {
        TempAppDir dir;
        const QString path = dir.appPath(QStringLiteral("camera.png"));
        QVERIFY(qrCode(QStringLiteral("134567890123456789")).save(path));
        // imagefreeze repeats the single decoded PNG as a stream, so frames keep arriving until
        // stop.
        CameraCapture::setSourceDescription(
            QStringLiteral("filesrc location=\"%1\" ! pngdec ! imagefreeze").arg(path));
        FrameReceiver receiver;
        {
            CameraCapture camera;
            camera.connectFrames(&receiver, SLOT(take(QVideoFrame)));
            QVERIFY(camera.start());
            QVERIFY(camera.isRunning());
            // Polls the event loop for up to 30 seconds until a frame has been delivered and
            // decoded.
            QTRY_VERIFY_WITH_TIMEOUT(!receiver.codes.isEmpty(), 30000);
            camera.stop();
            QVERIFY(!camera.isRunning());
        }
        // Set back before the comparison so a failed check does not leave the file source in place
        // for other tests.
        CameraCapture::setSourceDescription(QStringLiteral("v4l2src"));
        QCOMPARE(receiver.codes.first(), QStringLiteral("134567890123456789"));
    }

    void presentHandsTheFrameOnUnchanged()
    {
        CCaptureVideoFrame surface;
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::green);
        const QVideoFrame frame(picture);
        QSignalSpy spy(&surface, &CCaptureVideoFrame::sign_captureFrame);
        // present writes a debug line with the frame's numeric pixel format; declaring it keeps it
        // from counting as an unexpected message.
        QTest::ignoreMessage(QtDebugMsg,
            qPrintable(QStringLiteral("CCaptureVideoFrame::present format:%1")
                           .arg(static_cast<int>(frame.pixelFormat()))));
        QVERIFY(surface.present(frame));
        QCOMPARE(spy.count(), 1);
        const auto handed = spy.at(0).at(0).value<QVideoFrame>();
        // The emitted frame equals the one given and is still unmapped, so present neither maps
        // nor alters it.
        QVERIFY(handed == frame);
        QCOMPARE(handed.pixelFormat(), QVideoFrame::Format_RGB32);
        QCOMPARE(handed.size(), QSize(64, 48));
        QVERIFY(!handed.isMapped());
    }

    void offersOnlyRgb32AndBgr32()
    {
        CCaptureVideoFrame surface;
        const QList<QVideoFrame::PixelFormat> offered
            = { QVideoFrame::Format_RGB32, QVideoFrame::Format_BGR32 };
        // The same two formats are offered whatever the handle type, and ARGB32, though also
        // 32-bit, is rejected.
        QCOMPARE(surface.supportedPixelFormats(QAbstractVideoBuffer::NoHandle), offered);
        QCOMPARE(surface.supportedPixelFormats(QAbstractVideoBuffer::GLTextureHandle), offered);
        const QSize size(640, 480);
        QVERIFY(!surface.isFormatSupported(QVideoSurfaceFormat(size, QVideoFrame::Format_YUV420P)));
        QVERIFY(!surface.isFormatSupported(QVideoSurfaceFormat(size, QVideoFrame::Format_ARGB32)));
        QVERIFY(surface.isFormatSupported(QVideoSurfaceFormat(size, QVideoFrame::Format_RGB32)));
        QVERIFY(surface.isFormatSupported(QVideoSurfaceFormat(size, QVideoFrame::Format_BGR32)));
    }
};

POS_TEST_MAIN(TestCamera)
#include "tst_camera.moc"
