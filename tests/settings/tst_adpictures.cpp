// The customer display's advert pictures as the settings add and remove them: the limit, copying
// into the "temp" folder (a non-picture stops the whole choice; the program's own files there are
// not replaced; a file chosen from that folder is kept; a failed copy skips only that file), and
// the tiles' three-column grid closing up after a delete.
#include "config/configtestsupport.h"
#include "settings/AdPictures.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QtTest>
#include <memory>

namespace {

// A picture file whose content tells it apart from others by its size.
void writePicture(const QString &path, int width, const char *format = "PNG")
{
    QImage picture(width, 10, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(path, format));
}

// The grid cell of each tile, in the grid's item order.
QStringList cells(QGridLayout *grid, QList<QWidget *> *tiles = nullptr)
{
    QStringList result;
    for (int i = 2; i < grid->count(); ++i) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        result.append(QStringLiteral("%1,%2").arg(row).arg(column));
        if (tiles)
            tiles->append(grid->itemAt(i)->widget());
    }
    return result;
}

} // namespace

class TestAdPictures : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;

    QString pick(const QString &name) const { return m_dir->appPath("pick/" + name); }
    QString temp(const QString &name) const { return m_dir->appPath("temp/" + name); }

private slots:
    void init()
    {
        m_dir = std::make_unique<TempAppDir>();
        QVERIFY(QDir().mkpath(m_dir->appPath("pick")));
        QVERIFY(QDir().mkpath(m_dir->appPath("temp")));
        writePicture(pick("a.png"), 11);
        writePicture(pick("b.png"), 12);
        writePicture(pick("c.png"), 13);
        writePicture(pick("qrcode.bmp"), 14, "BMP");
        writePicture(pick("Template_QRCode.BMP"), 15, "BMP");
        writePicture(pick("CommodityImage"), 16);
        QFile text(pick("notes.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        // What the folder already holds: an older a.png, the wallet's QR code, a picture added
        // before, and a folder where e.png would go, so that copying it fails.
        writePicture(temp("a.png"), 21);
        writePicture(temp("qrcode.bmp"), 22, "BMP");
        writePicture(temp("d.png"), 23);
        QVERIFY(QDir().mkpath(temp("e.png")));
        writePicture(pick("e.png"), 17);
    }
    void cleanup() { m_dir.reset(); }

    void limit_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("message");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("four") << 4 << "";
        QTest::newRow("five") << 5 << "最多添加5张图片";
        QTest::newRow("seven") << 7 << "最多添加5张图片";
    }
    void limit()
    {
        QFETCH(int, shown);
        QFETCH(QString, message);
        QCOMPARE(AdPictures::limitMessage(shown), message);
    }

    void add_data()
    {
        QTest::addColumn<QStringList>("chosen"); // under the application directory
        QTest::addColumn<QStringList>("added"); // names in the "temp" folder, in order
        QTest::newRow("three pictures") << QStringList { "pick/c.png", "pick/a.png", "pick/b.png" }
                                        << QStringList { "c.png", "a.png", "b.png" };
        QTest::newRow("one not a picture")
            << QStringList { "pick/b.png", "pick/notes.txt", "pick/c.png" } << QStringList();
        QTest::newRow("a missing file")
            << QStringList { "pick/b.png", "pick/gone.png" } << QStringList();
        QTest::newRow("the program's own names") << QStringList { "pick/qrcode.bmp", "pick/b.png",
            "pick/Template_QRCode.BMP", "pick/CommodityImage" }
                                                 << QStringList { "b.png" };
        QTest::newRow("chosen from the folder itself")
            << QStringList { "temp/d.png", "pick/b.png" } << QStringList { "d.png", "b.png" };
        QTest::newRow("a copy that fails")
            << QStringList { "pick/e.png", "pick/b.png" } << QStringList { "b.png" };
        QTest::newRow("nothing chosen") << QStringList() << QStringList();
    }
    void add()
    {
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, added);
        QStringList paths;
        for (const QString &file : chosen)
            paths.append(m_dir->appPath(file));
        const QByteArray ownQrCode = readFile(temp("qrcode.bmp"));
        const QByteArray oldA = readFile(temp("a.png"));
        const QByteArray oldD = readFile(temp("d.png"));

        const QVector<AdPictures::Added> result = AdPictures::add(paths);

        QStringList names;
        for (const AdPictures::Added &picture : result) {
            names.append(QFileInfo(picture.path).fileName());
            QCOMPARE(picture.path, temp(names.last()));
            QVERIFY(!picture.picture.isNull());
            QCOMPARE(picture.picture.size(), QImage(picture.path).size());
        }
        QCOMPARE(names, added);
        // Each added picture is a whole copy of the file chosen.
        for (const QString &file : chosen) {
            const QString name = QFileInfo(file).fileName();
            if (added.contains(name))
                QCOMPARE(readFile(temp(name)), readFile(m_dir->appPath(file)));
        }
        QCOMPARE(readFile(temp("qrcode.bmp")), ownQrCode);
        QCOMPARE(readFile(temp("d.png")), oldD);
        QVERIFY(!QFile::exists(temp("Template_QRCode.BMP")));
        QVERIFY(!QFile::exists(temp("CommodityImage")));
        if (!added.contains("a.png"))
            QCOMPARE(readFile(temp("a.png")), oldA);
        if (added.isEmpty())
            QVERIFY(!QFile::exists(temp("b.png")));
    }

    // A picture of a name already shown replaces the file; both tiles then show that file.
    void sameNameReplacesTheFile()
    {
        const QVector<AdPictures::Added> result = AdPictures::add({ pick("a.png") });
        QCOMPARE(result.size(), 1);
        QCOMPARE(result.at(0).path, temp("a.png"));
        QCOMPARE(result.at(0).picture.width(), 11);
        QCOMPARE(QImage(temp("a.png")).width(), 11);
    }

    void grid()
    {
        QWidget page;
        auto *grid = new QGridLayout(&page);
        grid->addWidget(new QPushButton(&page), 0, 0);
        grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding), 0, 1);
        QCOMPARE(AdPictures::tileCount(grid), 0);
        for (int i = 0; i < 7; ++i)
            AdPictures::addTile(grid, new QWidget(&page));
        QCOMPARE(AdPictures::tileCount(grid), 7);
        QCOMPARE(cells(grid), (QStringList { "0,1", "0,2", "1,0", "1,1", "1,2", "2,0", "2,1" }));
    }

    void removeClosesTheGap_data()
    {
        QTest::addColumn<int>("tiles");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QStringList>("cellsAfter");
        QTest::newRow("first of three") << 3 << 0 << QStringList { "0,1", "0,2" };
        QTest::newRow("last of three") << 3 << 2 << QStringList { "0,1", "0,2" };
        QTest::newRow("second of five") << 5 << 1 << QStringList { "0,1", "0,2", "1,0", "1,1" };
        QTest::newRow("only one") << 1 << 0 << QStringList();
    }
    void removeClosesTheGap()
    {
        QFETCH(int, tiles);
        QFETCH(int, removed);
        QFETCH(QStringList, cellsAfter);
        QWidget page;
        auto *grid = new QGridLayout(&page);
        auto *add = new QPushButton(&page);
        grid->addWidget(add, 0, 0);
        grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding), 0, 1);
        QList<QWidget *> before;
        for (int i = 0; i < tiles; ++i) {
            before.append(new QWidget(&page));
            AdPictures::addTile(grid, before.last());
        }
        QPointer<QWidget> gone = before.takeAt(removed);

        AdPictures::removeTile(grid, gone);

        QList<QWidget *> after;
        QCOMPARE(cells(grid, &after), cellsAfter);
        QCOMPARE(after, before); // the others keep their order
        QCOMPARE(grid->itemAt(0)->widget(), add);
        QVERIFY(grid->itemAt(1)->spacerItem());
        QVERIFY(gone); // deleted from the event loop, not under the caller's feet
        QTRY_VERIFY(!gone);
    }
};

POS_TEST_MAIN(TestAdPictures)

#include "tst_adpictures.moc"
