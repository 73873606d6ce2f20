#include "core/fittedtext.h"
#include "support/guilesssetup.h"

#include <QFontMetrics>
#include <QGuiApplication>

namespace {

const QChar ELLIPSIS(0x2026);

QFont sized(int pointSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(pointSize);
    return font;
}

int advance(const QString &text, int pointSize)
{
    return QFontMetrics(sized(pointSize)).horizontalAdvance(text);
}

} // namespace

class TestFittedText : public QObject
{
    Q_OBJECT

private slots:
    // From 14 pt down to at most 10 pt: the largest size at which the whole text fits.
    void shrinksBeforeItShortens_data()
    {
        QTest::addColumn<int>("room"); // in px
        QTest::addColumn<int>("size"); // the point size it is shown at
        const QString whole = QStringLiteral("Scan goods... TAB for search");
        QTest::newRow("fits as it is") << advance(whole, 14) << 14;
        QTest::newRow("a pixel short of its size") << advance(whole, 14) - 1 << 13;
        QTest::newRow("fits two sizes smaller") << advance(whole, 12) << 12;
        QTest::newRow("fits only at the floor") << advance(whole, 10) << 10;
    }
    void shrinksBeforeItShortens()
    {
        QFETCH(int, room);
        QFETCH(int, size);
        const FittedText fitted = fitText(QStringLiteral("Scan goods... "),
            QStringLiteral("TAB for search"), sized(14), room, 10);
        QCOMPARE(fitted.text, QStringLiteral("Scan goods... TAB for search"));
        QCOMPARE(fitted.font.pointSize(), size);
        QCOMPARE(fitted.font.family(), QStringLiteral("DejaVu Sans"));
    }

    // Too wide even at the floor: the head gives way, the tail stays whole while it fits; a tail
    // too wide itself is shortened in the middle. Shown at the floor, never wider than the room.
    void shortensBeforeTheTail_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("start"); // the shown text begins with it
        QTest::addColumn<QString>("end"); // and ends with it
        const QString head = QStringLiteral("Note: olive oil, extra virgin, 1 l ");
        const QString tail = QStringLiteral("[6901234567892]");
        const int tailWidth = advance(tail, 10);
        QTest::newRow("head shortened")
            << head << tail << tailWidth + advance(QStringLiteral("Note: o") + ELLIPSIS, 10)
            << QStringLiteral("Note: o") << QString(ELLIPSIS + tail);
        QTest::newRow("no room but for the tail")
            << head << tail << tailWidth + 1 << QString() << tail;
        QTest::newRow("tail too wide: the middle goes")
            << head << tail << tailWidth - 1 << QStringLiteral("No") << QStringLiteral("2]");
        QTest::newRow("no tail: the middle goes") << head + tail << QString() << tailWidth
                                                  << QStringLiteral("No") << QStringLiteral("2]");
    }
    void shortensBeforeTheTail()
    {
        QFETCH(QString, head);
        QFETCH(QString, tail);
        QFETCH(int, room);
        QFETCH(QString, start);
        QFETCH(QString, end);
        const FittedText fitted = fitText(head, tail, sized(14), room, 10);
        QCOMPARE(fitted.font.pointSize(), 10);
        QVERIFY2(
            fitted.text.startsWith(start) && fitted.text.endsWith(end), qPrintable(fitted.text));
        QVERIFY2(QFontMetrics(fitted.font).horizontalAdvance(fitted.text) <= room,
            qPrintable(fitted.text));
        QVERIFY(fitted.text.size() < (head + tail).size());
        if (fitted.text != tail)
            QVERIFY2(fitted.text.contains(ELLIPSIS), qPrintable(fitted.text));
    }

    // A floor at the font's own size, or a font sized in pixels: the size stays, the text is
    // shortened.
    void keepsTheSizeItMustKeep()
    {
        const QString head = QStringLiteral("Note: cola ");
        const QString tail = QStringLiteral("[691001]");
        const int room = advance(tail, 14) + advance(QStringLiteral("Note") + ELLIPSIS, 14);
        FittedText fitted = fitText(head, tail, sized(14), room, 14);
        QCOMPARE(fitted.font.pointSize(), 14);
        QCOMPARE(fitted.text, QStringLiteral("Note") + ELLIPSIS + tail);

        QFont pixels(QStringLiteral("DejaVu Sans"));
        pixels.setPixelSize(20);
        fitted = fitText(head, tail, pixels, 40, 10);
        QCOMPARE(fitted.font.pixelSize(), 20);
        QVERIFY2(
            QFontMetrics(pixels).horizontalAdvance(fitted.text) <= 40, qPrintable(fitted.text));
    }
};

int main(int argc, char **argv)
{
    return TestSetup::run<QGuiApplication, TestFittedText>(argc, argv);
}

#include "tst_fittedtext.moc"
