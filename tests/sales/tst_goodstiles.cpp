// Goods tiles: captions, tags, and pictures fetched once into the picture cache. Downloads go to a
// fake network that the test answers.
#include "sales/CustomTableItemWidget2.h"
#include "sales/PictureRequest.h"
#include "support/fakepicturerequest.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QDir>
#include <QLabel>
#include <QNetworkReply>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Builds the raw row a tile reads, always with ITEM_ID 101 and UNIT_PRICE "3.50000". The picture
// keys are added only when non-empty, so goodsObject("a") has no PICTURE_ID or PICTURE_URL key at
// all. A test that needs an empty id present inserts it itself afterwards.
QJsonObject goodsObject(const QString &name, const QString &pictureId = QString(),
    const QString &pictureUrl = QString())
{
    QJsonObject row { { "ITEM_ID", "101" }, { "NAME", name }, { "UNIT_PRICE", "3.50000" } };
    if (!pictureId.isEmpty())
        row.insert(QStringLiteral("PICTURE_ID"), pictureId);
    if (!pictureUrl.isEmpty())
        row.insert(QStringLiteral("PICTURE_URL"), pictureUrl);
    return row;
}

// The fixed price is why a tile filled with goods("b") shows the caption "b\n3.50".
GoodsRow goods(const QString &name, const QString &pictureId = QString(),
    const QString &pictureUrl = QString())
{
    return GoodsRow(goodsObject(name, pictureId, pictureUrl));
}

// A tile on a cell of a small table, as the grid makes them.
class Tiles
{
public:
    // Each item is set on its cell before the tile is made for it, so the item a tile reports is
    // the one table.item(0, i) returns. The table owns the items and widgets it is given, so the
    // pointers in tiles die with table.
    explicit Tiles(int count)
        : table(1, count)
    {
        for (int i = 0; i < count; ++i) {
            auto *item = new QTableWidgetItem;
            table.setItem(0, i, item);
            auto *tile = new CustomTableItemWidget2(item);
            table.setCellWidget(0, i, tile);
            tiles.append(tile);
        }
    }

    // Finds a child label by object name. Callers dereference the result, so every name passed
    // must exist on the tile.
    QLabel *label(int tile, const char *name) const
    {
        return tiles.at(tile)->findChild<QLabel *>(QString::fromLatin1(name));
    }
    // A picture counts only when the label is shown and holds a non-null pixmap, so a hidden label
    // with an old pixmap fails, and so does a shown empty one.
    bool showsPicture(int tile) const
    {
        return !label(tile, "lbl_picture")->isHidden()
            && !label(tile, "lbl_picture")->pixmap(Qt::ReturnByValue).isNull();
    }

    QTableWidget table;
    QVector<CustomTableItemWidget2 *> tiles;
};

// The expected cache path under the temporary app folder, always with .jpg: id "7" gives
// temp/CommodityImage/7.jpg.
QString cacheFile(const TempAppDir &dir, const QString &id)
{
    return dir.appPath(QStringLiteral("temp/CommodityImage/") + id + QStringLiteral(".jpg"));
}

// Every file below the folder, relative to it.
QStringList filesBelow(const QString &folder)
{
    // Sorted, so the list can be compared with a literal QStringList whatever order the folder is
    // walked in.
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// fromRgba keeps the alpha channel, which the transparency checks read through alpha().
QColor pixel(const QImage &image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y));
}

// A web server on 127.0.0.1 that answers every request with one status and body.
class PictureServer : public QTcpServer
{
public:
    // Each connection answers once, as soon as one read holds the blank line that ends the request
    // headers; a read without it is consumed and left unanswered. status is the whole text after
    // "HTTP/1.1", e.g. "404 Not Found", and the body goes out with its exact Content-Length
    // whatever the status. The socket then closes, which ends the reply.
    PictureServer(const QByteArray &status, const QByteArray &body)
    {
        connect(this, &QTcpServer::newConnection, this, [this, status, body] {
            QTcpSocket *socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, status, body] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                socket->write("HTTP/1.1 " + status + "\r\nContent-Type: image/jpeg\r\n"
                    + "Content-Length: " + QByteArray::number(body.size())
                    + "\r\nConnection: close\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
        });
        // With no port given, listen picks a free one; url() reads it back, and the test checks
        // isListening before use.
        listen(QHostAddress::LocalHost);
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(path);
    }
};

} // namespace

class TestGoodsTiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    // The caption is the name, then "[spec]" when SPEC_CODE is non-empty, then a newline and the
    // price to two decimals when UNIT_PRICE is present. So "3.5" gives 3.50, "12.00000" gives
    // 12.00, and "2.125" gives 2.12, not 2.13.
    void captions_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("caption");
        QTest::newRow("spec and price")
            << QJsonObject { { "NAME", "可乐" }, { "SPEC_CODE", "500ml" }, { "UNIT_PRICE", "3.5" } }
            << "可乐[500ml]\n3.50";
        QTest::newRow("no spec") << QJsonObject { { "NAME", "雪碧" }, { "SPEC_CODE", "" },
            { "UNIT_PRICE", "12.00000" } }
                                 << "雪碧\n12.00";
        QTest::newRow("no price") << QJsonObject { { "NAME", "袋子" } } << "袋子";
        QTest::newRow("price rounds to fen")
            << QJsonObject { { "NAME", "散称" }, { "UNIT_PRICE", "2.125" } } << "散称\n2.12";
    }

    void captions()
    {
        QFETCH(QJsonObject, row);
        QFETCH(QString, caption);
        Tiles tiles(1);
        tiles.tiles.at(0)->setItemInfo(GoodsRow(row));
        QCOMPARE(tiles.label(0, "lbl_name")->text(), caption);
        QVERIFY(!tiles.label(0, "lbl_name")->isHidden());
        // The band carries the caption too, but shows only over a picture.
        QCOMPARE(tiles.label(0, "lbl_caption")->text(), caption);
        QVERIFY(tiles.label(0, "lbl_caption")->isHidden());
        // The tile keeps the row exactly as given, so keys it does not display survive as well.
        QCOMPARE(tiles.tiles.at(0)->itemInfo().object(), row);
    }

    // A corner tag needs both TAGWORD and a non-empty TAGWORDBACKCOLOR. The dot needs only
    // TAGCOLOR.
    void tags_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<bool>("cornerTag");
        QTest::addColumn<bool>("colorDot");
        QTest::newRow("none") << QJsonObject { { "NAME", "a" } } << false << false;
        QTest::newRow("word on red")
            << QJsonObject { { "NAME", "a" }, { "TAGWORD", "新品" }, { "TAGWORDBACKCOLOR", "red" } }
            << true << false;
        QTest::newRow("word without colour")
            << QJsonObject { { "NAME", "a" }, { "TAGWORD", "新" }, { "TAGWORDBACKCOLOR", "" } }
            << false << false;
        QTest::newRow("dot") << QJsonObject { { "NAME", "a" }, { "TAGCOLOR", "#00ff00" } } << false
                             << true;
    }

    void tags()
    {
        QFETCH(QJsonObject, row);
        QFETCH(bool, cornerTag);
        QFETCH(bool, colorDot);
        Tiles tiles(1);
        CustomTableItemWidget2 *tile = tiles.tiles.at(0);
        tile->setItemInfo(GoodsRow(row));
        QCOMPARE(!tiles.label(0, "lbl_corner_tag")->isHidden(), cornerTag);
        QCOMPARE(!tiles.label(0, "lbl_color_dot")->isHidden(), colorDot);
        // The dot is 20×20, 10 px below the top and 10 px inside the right edge. A tile 120 px
        // wide puts it at x 90..110.
        if (colorDot)
            QCOMPARE(
                tiles.label(0, "lbl_color_dot")->geometry(), QRect(tile->width() - 30, 10, 20, 20));

        // Emptied, nothing of the row is left.
        tile->clearItemInfo();
        // After clearItemInfo all four overlays are hidden, so a reused tile never shows the
        // previous row's tag, dot, picture or band.
        for (const char *name : { "lbl_corner_tag", "lbl_color_dot", "lbl_picture", "lbl_caption" })
            QVERIFY2(tiles.label(0, name)->isHidden(), name);
        QVERIFY(tiles.label(0, "lbl_name")->text().isEmpty());
        QVERIFY(tile->itemInfo().isEmpty());
    }

    // The tag is the upper-left half of a 96×96 square. (4,4) and (90,4) lie on it; (90,90) and
    // (60,60) have x + y above 96 and must be transparent.
    void cornerTagAndDotPictures()
    {
        const QImage tag = drawCornerTag(QColor(Qt::red), QStringLiteral("新品"));
        QCOMPARE(tag.size(), QSize(96, 96));
        QCOMPARE(pixel(tag, 4, 4), QColor(Qt::red));
        QCOMPARE(pixel(tag, 90, 4), QColor(Qt::red)); // along the top edge
        QCOMPARE(pixel(tag, 90, 90).alpha(), 0); // below the diagonal
        QCOMPARE(pixel(tag, 60, 60).alpha(), 0);
        // The character is white and lies on the triangle, centred on its middle line.
        int white = 0;
        QPoint sum;
        for (int y = 0; y < 96; ++y) {
            for (int x = 0; x < 96; ++x) {
                const QColor c = pixel(tag, x, y);
                // All three channels above 200 counts near-white antialiased pixels as character
                // pixels, while the red fill never passes. The limit x + y < 100 leaves a few
                // pixels of edge blur past the diagonal.
                if (c.red() > 200 && c.green() > 200 && c.blue() > 200) {
                    ++white;
                    sum += QPoint(x, y);
                    QVERIFY2(x + y < 100, "white drawn outside the triangle");
                }
            }
        }
        QVERIFY2(white > 20, "no character drawn");
        // The average position of the white pixels. On the line x = y it is within 6 px, e.g. a
        // centre of (30, 27) passes.
        const QPoint centre = sum / white;
        QVERIFY2(qAbs(centre.x() - centre.y()) <= 6, "character is not on the middle line");

        const QImage dot = drawColorDot(QColor(0, 0, 255));
        QCOMPARE(dot.size(), QSize(20, 20));
        QCOMPARE(pixel(dot, 10, 10), QColor(0, 0, 255));
        // Transparent corners at (2,2) and (17,17) prove the dot is round rather than a filled
        // square.
        QCOMPARE(pixel(dot, 2, 2).alpha(), 0);
        QCOMPARE(pixel(dot, 17, 17).alpha(), 0);
    }

    // The table is shown and exposed first, so that the simulated click reaches the label and,
    // through it, the button beneath. The signal carries the item the tile was made with.
    void tileReportsItsCell()
    {
        Tiles tiles(2);
        QTableWidgetItem *reported = nullptr;
        int clicks = 0;
        connect(tiles.tiles.at(1), &CustomTableItemWidget2::signal_clicked,
            [&](QTableWidgetItem *item) {
                reported = item;
                ++clicks;
            });
        tiles.table.resize(400, 200);
        tiles.table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tiles.table));
        tiles.tiles.at(1)->setItemInfo(goods(QStringLiteral("可乐")));
        // A press on the caption lands on the tile's button.
        QLabel *name = tiles.label(1, "lbl_name");
        QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
        QCOMPARE(clicks, 1);
        QCOMPARE(reported, tiles.table.item(0, 1));
    }

    // Two tiles of one picture cause one download; the tile that asked shows it, the other shows
    // it from the cache when it is filled again.
    void onePictureOneDownload()
    {
        TempAppDir dir;
        FakePictureNetwork network;
        Tiles tiles(3);
        const QString url = QStringLiteral("http://pictures.test/7.jpg");
        tiles.tiles.at(0)->setItemInfo(goods(QStringLiteral("可乐"), QStringLiteral("7"), url));
        tiles.tiles.at(1)->setItemInfo(goods(QStringLiteral("可乐"), QStringLiteral("7"), url));
        tiles.tiles.at(2)->setItemInfo(goods(QStringLiteral("雪碧"), QStringLiteral("8"),
            QStringLiteral("http://pictures.test/8.jpg")));
        // Two tiles asking for id 7 make one request, so three tiles give two addresses, in the
        // order they were asked.
        QCOMPARE(
            network.urls(), QStringList({ url, QStringLiteral("http://pictures.test/8.jpg") }));
        // One transfer at a time, in the order asked.
        QVERIFY(network.requests.at(0)->isStarted());
        QVERIFY(!network.requests.at(1)->isStarted());

        // -1 is the success code, as networkRequest checks. After this answer the file is cached,
        // tile 0 swaps its name label for the caption band, tile 1 is not updated, and the next
        // queued request starts.
        network.requests.at(0)->answer(-1, jpegPicture(Qt::red));
        QVERIFY(QFileInfo::exists(cacheFile(dir, "7")));
        QVERIFY(tiles.showsPicture(0));
        QVERIFY(tiles.label(0, "lbl_name")->isHidden());
        QVERIFY(!tiles.label(0, "lbl_caption")->isHidden());
        QVERIFY(!tiles.showsPicture(1));
        QVERIFY(network.requests.at(1)->isStarted());

        tiles.tiles.at(1)->clearItemInfo();
        // Refilled, the tile reads the cached file, so no third request appears.
        tiles.tiles.at(1)->setItemInfo(goods(QStringLiteral("可乐"), QStringLiteral("7"), url));
        QVERIFY(tiles.showsPicture(1));
        QCOMPARE(network.requests.size(), 2);

        // Answered requests are released once the event loop runs.
        QTRY_VERIFY(!network.requests.at(0));
        // The request for id 8 is still unanswered.
        QCOMPARE(PictureQueue::instance().pendingCount(), 1);
        QVERIFY(!dir.logBytes().contains("商品图片"));
    }

    // A picture that fails leaves one log line naming its address, without the address's query
    // (it may carry an access signature).
    void failedOrBrokenPicturesAreNotKept_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logged");
        QTest::newRow("network error")
            << "http://p.test/7" << 203 << QByteArray() << "商品图片下载失败(203):http://p.test/7";
        QTest::newRow("signed address, refused")
            << "http://p.test/7.png?Signature=s3cr3t" << 201 << QByteArray()
            << "商品图片下载失败(201):http://p.test/7.png";
        QTest::newRow("not a picture") << "http://p.test/7" << -1 << QByteArray("{\"errors\":[]}")
                                       << "商品图片无法读取:http://p.test/7";
    }

    void failedOrBrokenPicturesAreNotKept()
    {
        QFETCH(QString, url);
        QFETCH(int, code);
        QFETCH(QByteArray, body);
        QFETCH(QString, logged);
        TempAppDir dir;
        FakePictureNetwork network;
        Tiles tiles(2);
        tiles.tiles.at(0)->setItemInfo(goods(QStringLiteral("a"), QStringLiteral("7"), url));
        tiles.tiles.at(1)->setItemInfo(
            goods(QStringLiteral("b"), QStringLiteral("8"), QStringLiteral("http://p.test/8")));
        // A failed answer must neither cache a file nor stall the queue: the request for id 8
        // still starts.
        network.requests.at(0)->answer(code, body);
        QVERIFY(!tiles.showsPicture(0));
        QVERIFY(!QFileInfo::exists(cacheFile(dir, "7")));
        QVERIFY(network.requests.at(1)->isStarted());
        const QString log = QString::fromUtf8(dir.logBytes());
        QCOMPARE(log.count(QStringLiteral("商品图片")), 1);
        QVERIFY2(log.contains(logged), qPrintable(log));
        QVERIFY(!log.contains(QStringLiteral("s3cr3t")));

        // Shown again, the tile asks again.
        tiles.tiles.at(0)->clearItemInfo();
        tiles.tiles.at(0)->setItemInfo(goods(QStringLiteral("a"), QStringLiteral("7"), url));
        // Failures are not remembered, so refilling the tile with the same row asks again, making
        // a third request.
        QCOMPARE(network.requests.size(), 3);
    }

    // An answer that arrives after the tile was filled with another row is kept under the id of
    // the row that asked, and not shown on the new row.
    void lateAnswerStaysWithItsRow()
    {
        TempAppDir dir;
        FakePictureNetwork network;
        Tiles tiles(1);
        CustomTableItemWidget2 *tile = tiles.tiles.at(0);
        tile->setItemInfo(
            goods(QStringLiteral("a"), QStringLiteral("7"), QStringLiteral("http://p.test/7")));
        tile->clearItemInfo();
        // The new row's address "x" asks nothing, so requests.at(0) is still the request for id 7
        // when it is answered.
        tile->setItemInfo(goods(QStringLiteral("b"), QStringLiteral("9"), QStringLiteral("x")));
        network.requests.at(0)->answer(-1, jpegPicture(Qt::blue));
        QVERIFY(QFileInfo::exists(cacheFile(dir, "7")));
        QVERIFY(!QFileInfo::exists(cacheFile(dir, "9")));
        QVERIFY(!tiles.showsPicture(0));
        QCOMPARE(tiles.label(0, "lbl_name")->text(), QStringLiteral("b\n3.50"));
    }

    void cachedPictureShowsWithoutDownload()
    {
        TempAppDir dir;
        FakePictureNetwork network;
        QVERIFY(QDir().mkpath(dir.appPath("temp/CommodityImage")));
        QImage picture(32, 32, QImage::Format_RGB32);
        picture.fill(Qt::green);
        // The file is written where the tile looks, so the empty request list proves the cache is
        // read before anything is fetched.
        QVERIFY(picture.save(cacheFile(dir, "42"), "JPG"));
        Tiles tiles(1);
        tiles.tiles.at(0)->setItemInfo(
            goods(QStringLiteral("a"), QStringLiteral("42"), QStringLiteral("http://p.test/42")));
        QVERIFY(tiles.showsPicture(0));
        QVERIFY(network.requests.isEmpty());
    }

    // Ids come from the cloud; only plain ones may name a cache file.
    void pictureIdsThatCouldLeaveTheCacheAreRefused_data()
    {
        QTest::addColumn<QString>("pictureId");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("digits") << "123456789" << true;
        QTest::newRow("letters, _ and -") << "Ab_9-x" << true;
        QTest::newRow("parent folder") << "../../evil" << false;
        QTest::newRow("folder") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("dot") << "a.b" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("space") << "a b" << false;
        QTest::newRow("non-ASCII letter") << "图片" << false;
    }

    void pictureIdsThatCouldLeaveTheCacheAreRefused()
    {
        QFETCH(QString, pictureId);
        QFETCH(bool, accepted);
        TempAppDir dir;
        FakePictureNetwork network;
        QCOMPARE(!pictureCachePath(pictureId).isEmpty(), accepted);

        Tiles tiles(1);
        // PICTURE_ID is inserted after goodsObject so that even an empty id is present in the row.
        QJsonObject row
            = goodsObject(QStringLiteral("a"), QString(), QStringLiteral("http://p.test/1"));
        row.insert(QStringLiteral("PICTURE_ID"), pictureId);
        tiles.tiles.at(0)->setItemInfo(GoodsRow(row));
        QCOMPARE(network.requests.size(), accepted ? 1 : 0);
        if (accepted) {
            network.requests.at(0)->answer(-1, jpegPicture(Qt::red));
            // An accepted id writes exactly one file, its own, and nothing else below the app
            // folder.
            QCOMPARE(filesBelow(dir.appDir()),
                QStringList({ QStringLiteral("temp/CommodityImage/") + pictureId + ".jpg" }));
        }
        QImage small(4, 4, QImage::Format_RGB32);
        small.fill(Qt::blue);
        // storeCachedPicture follows the same rule: it returns false and writes nothing for a
        // refused id.
        QCOMPARE(storeCachedPicture(pictureId, small), accepted);
        if (!accepted)
            QVERIFY(filesBelow(dir.appDir()).isEmpty());
    }

    // The network request answers -1 with the body of a picture, and a failure code otherwise;
    // only web addresses are fetched.
    void networkRequest_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<int>("code");
        QTest::newRow("picture") << "pic/7.jpg" << QByteArray("200 OK") << -1;
        QTest::newRow("not found") << "pic/8.jpg" << QByteArray("404 Not Found")
                                   << int(QNetworkReply::ContentNotFoundError);
        QTest::newRow("local file") << "file:///etc/hostname" << QByteArray("200 OK")
                                    << int(QNetworkReply::ProtocolUnknownError);
        QTest::newRow("no address")
            << "" << QByteArray("200 OK") << int(QNetworkReply::ProtocolUnknownError);
    }

    void networkRequest()
    {
        QFETCH(QString, address);
        QFETCH(QByteArray, status);
        QFETCH(int, code);
        const QByteArray picture = jpegPicture(Qt::red);
        PictureServer server(status, picture);
        QVERIFY(server.isListening());
        const QString url = address.contains(QLatin1Char(':')) || address.isEmpty()
            ? address
            : server.url(address);

        std::unique_ptr<PictureRequest> request(createPictureRequest(url));
        // Every address here, even an empty or file one, gets a network request; the refusal shows
        // up only in the answer code.
        QVERIFY(qobject_cast<NetworkPictureRequest *>(request.get()));
        QVERIFY(!request->isRunning());
        QList<QPair<int, QByteArray>> answers;
        connect(request.get(), &PictureRequest::signal_request_done,
            [&answers](int iRet, const QByteArray &body) {
                answers.append({ iRet, body });
            });
        request->start();
        QVERIFY(request->isRunning());
        // The answer arrives asynchronously, so the test waits for it. The body is passed on only
        // when the code is -1.
        QTRY_COMPARE(answers.size(), 1);
        QCOMPARE(answers.at(0).first, code);
        QCOMPARE(answers.at(0).second, code == -1 ? picture : QByteArray());
        QVERIFY(!request->isRunning());
        // A finished request emits nothing when started again, so the count stays at one.
        request->start(); // a request runs once
        QCoreApplication::processEvents();
        QCOMPARE(answers.size(), 1);
    }

    void shortOrMissingUrlAsksNothing()
    {
        TempAppDir dir;
        FakePictureNetwork network;
        Tiles tiles(2);
        // The address "x" and a missing address are not web addresses, so neither tile asks the
        // network anything.
        tiles.tiles.at(0)->setItemInfo(goods(QStringLiteral("a"), QStringLiteral("1"), "x"));
        tiles.tiles.at(1)->setItemInfo(goods(QStringLiteral("b"), QStringLiteral("2")));
        QVERIFY(network.requests.isEmpty());
    }
};

POS_TEST_MAIN(TestGoodsTiles)
#include "tst_goodstiles.moc"
