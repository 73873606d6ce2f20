#include "devices/CCaptureVideoFrame.h"
#include "printing/QrEncoder.h"
#include "support/testsetup.h"

#include <QPainter>
#include <QSignalSpy>
#include <QVideoSurfaceFormat>
#include <QtTest>
#include <memory>

namespace {

// EAN-13 drawn from its code tables: module patterns of the left half in odd (L) and even (G)
// parity and of the right half (R), the parity pattern chosen by the first digit.
const char *const L_CODES[] = { "0001101", "0011001", "0010011", "0111101", "0100011", "0110001",
    "0101111", "0111011", "0110111", "0001011" };
const char *const G_CODES[] = { "0100111", "0110011", "0011011", "0100001", "0011101", "0111001",
    "0000101", "0010001", "0001001", "0010111" };
const char *const R_CODES[] = { "1110010", "1100110", "1101100", "1000010", "1011100", "1001110",
    "1010000", "1000100", "1001000", "1110100" };
const char *const PARITY[] = { "LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG", "LGGLLG", "LGGGLL",
    "LGLGLG", "LGLGGL", "LGGLGL" };

// The 13 digits of twelve plus their check digit.
QString withCheckDigit(const QString &twelve)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelve.at(i).digitValue() * (i % 2 ? 3 : 1);
    return twelve + QString::number((10 - sum % 10) % 10);
}

QImage ean13(const QString &digits, int moduleWidth = 3, int height = 90)
{
    QString modules = QStringLiteral("101");
    const char *parity = PARITY[digits.at(0).digitValue()];
    for (int i = 1; i <= 6; ++i) {
        const int digit = digits.at(i).digitValue();
        modules += QLatin1String(parity[i - 1] == 'L' ? L_CODES[digit] : G_CODES[digit]);
    }
    modules += QStringLiteral("01010");
    for (int i = 7; i <= 12; ++i)
        modules += QLatin1String(R_CODES[digits.at(i).digitValue()]);
    modules += QStringLiteral("101");

    const int quiet = 12;
    QImage image((modules.size() + 2 * quiet) * moduleWidth, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int i = 0; i < modules.size(); ++i) {
        if (modules.at(i) == QLatin1Char('1'))
            painter.fillRect((quiet + i) * moduleWidth, 10, moduleWidth, height - 20, Qt::black);
    }
    return image;
}

// A QR symbol of the text (UTF-8, level M) drawn by the till's own encoder: 4 pixels per module,
// a quiet zone of 4 modules, black on white.
QImage qrCode(const QString &text)
{
    const QByteArray data = text.toUtf8();
    auto encoder = std::make_unique<QrEncoder>();
    if (!encoder->encode(1, 0, true, -1, data.constData(), data.size()))
        return QImage();
    const int scale = 4;
    const int quiet = 4;
    const int side = (encoder->symbolSize + 2 * quiet) * scale;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int x = 0; x < encoder->symbolSize; ++x) {
        for (int y = 0; y < encoder->symbolSize; ++y) {
            if (encoder->modules[x][y])
                painter.fillRect((quiet + x) * scale, (quiet + y) * scale, scale, scale, Qt::black);
        }
    }
    return image;
}

// Two pictures side by side on white.
QImage sideBySide(const QImage &left, const QImage &right)
{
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

} // namespace

class TestCamera : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<QVideoFrame>(); }

    void decodesPictures_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QString>("text");
        const QString text = QStringLiteral("付款码:134567890123456789 会员卡");
        const QImage qr = qrCode(text);
        QVERIFY(!qr.isNull());
        QTest::newRow("QR with Chinese text") << qr << text;
        QTest::newRow("QR, 24-bit") << qr.convertToFormat(QImage::Format_RGB888) << text;
        QTest::newRow("QR, indexed") << qr.convertToFormat(QImage::Format_Indexed8) << text;
        const QString payCode = QStringLiteral("134567890123456789");
        QTest::newRow("QR payment code") << qrCode(payCode) << payCode;
        const QString ean = withCheckDigit(QStringLiteral("690123456789"));
        QTest::newRow("EAN-13") << ean13(ean) << ean;
        QTest::newRow("EAN-13, 24-bit") << ean13(ean).convertToFormat(QImage::Format_RGB888) << ean;
        QTest::newRow("EAN-13, indexed")
            << ean13(ean).convertToFormat(QImage::Format_Indexed8) << ean;
        QTest::newRow("EAN-13, first digit 4")
            << ean13(withCheckDigit(QStringLiteral("400638133393")))
            << withCheckDigit(QStringLiteral("400638133393"));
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
        const QString ean = withCheckDigit(QStringLiteral("690123456789"));
        const QString payCode = QStringLiteral("134567890123456789");
        const QString found = decodeBarcodeImage(sideBySide(qrCode(payCode), ean13(ean)));
        QVERIFY2(found == ean || found == payCode, qPrintable(found));
    }

    void presentHandsTheFrameOnUnchanged()
    {
        CCaptureVideoFrame surface;
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::green);
        const QVideoFrame frame(picture);
        QSignalSpy spy(&surface, &CCaptureVideoFrame::sign_captureFrame);
        QTest::ignoreMessage(QtDebugMsg,
            qPrintable(QStringLiteral("CCaptureVideoFrame::present format:%1")
                           .arg(static_cast<int>(frame.pixelFormat()))));
        QVERIFY(surface.present(frame));
        QCOMPARE(spy.count(), 1);
        const auto handed = spy.at(0).at(0).value<QVideoFrame>();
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
