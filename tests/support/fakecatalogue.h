// A shop's catalogue served by a FakeCloud, for tests of the goods synchronisation:
//
//   "api.pos.inventory.itemForRetail.find"        the goods, page by page ("pageSize",
//                                                  "pageNumber" from 1), with "totalCount";
//   "api.pos.inventory.categoryRetailDetail.get"   the categories and goods-category links;
//   "api.pos.foundation.filePathList.get"          a path for every picture id asked;
//   GET /pics/qrcode.png                           the receipt's QR picture (qrPictureUrl()).
//
//     FakeCloud cloud;
//     QVERIFY(cloud.start());
//     cloud.useAsRouter();
//     FakeCatalogue catalogue(cloud, 450);        // 450 generated goods, 3 pages
//     catalogue.failPage(2);                       // page 2 answers with an "errors" reply
//     ... run the synchronisation ...
//     QCOMPARE(catalogue.pagesAsked(), (QList<int> { 1, 2 }));
//
// Knobs: the count of goods and the "totalCount" reported (or none, or a value of another
// type), the goods themselves (generated or given), a page that fails, pages that all repeat the
// first, goods with odd-typed keys, pictures on every n-th good with paths from a function, and
// slow reply bodies.
#pragma once

#include "records/TerminalRecords.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class FakeCloud;

class FakeCatalogue
{
public:
    static const QString GOODS_METHOD;
    static const QString CATEGORY_METHOD;
    static const QString PICTURE_METHOD;
    static const QString QR_PICTURE_PATH; // "/pics/qrcode.png"

    // Installs the handlers on the cloud, with goodsCount generated goods.
    explicit FakeCatalogue(FakeCloud &cloud, int goodsCount = 0);

    // The generated good number n (from 1): "id" "1000n", "productId", a Chinese name, "number",
    // prices, "isActive". With pictures every k goods, those goods carry "pictureId" "5000n".
    static QJsonObject generatedGood(int n, int pictureEvery = 0);
    // The same good with keys of the wrong JSON type: ids as numbers, prices and flags as texts,
    // whole numbers as fractions.
    static QJsonObject oddGood(int n);
    // Generated goods (count, counted from 1) on page `number` of 200.
    static QJsonArray generatedPage(int number, int count, int pictureEvery = 0);

    void setGoodsCount(int count);
    // Serves exactly these goods (overrides the generator).
    void setGoods(const QVector<QJsonObject> &goods);
    // "totalCount" as reported; by default the number of goods.
    void setTotalCount(const QJsonValue &value);
    // Replies carry no "totalCount".
    void omitTotalCount();
    // Page k is answered with an "errors" reply, for the next `times` requests of it (-1: all).
    void failPage(int page, int times = -1);
    // Generated goods come with odd-typed keys (see oddGood).
    void setOddTypes(bool odd);
    // Every k-th generated good has a picture (0: none).
    void setPictureEvery(int every);
    // The path answered for a picture id; by default the cloud's "/pics/<id>.png". A null text
    // leaves the id out of the answer.
    void setPicturePath(std::function<QString(const QString &id)> path);
    // Every page number is answered with the goods of page 1, as a broken service might.
    void repeatFirstPage();
    // Goods pages are sent in pieces of chunkBytes every intervalMs.
    void slowPages(int chunkBytes, int intervalMs);

    void setCategories(const QJsonArray &categories, const QJsonArray &links);
    QJsonArray categories() const;
    QJsonArray links() const;

    // The goods of one page (200 a page) as served.
    QJsonArray page(int number) const;
    // Page numbers asked for, in page order (requests on their way together may reach the cloud
    // in any order); from the goods request `firstRequest` on (0: the first).
    QList<int> pagesAsked(int firstRequest = 0) const;
    // Picture ids of each picture request, in order.
    QList<QStringList> pictureRequests() const;

    QString qrPictureUrl() const;
    // The QR picture's bytes (a PNG).
    static QByteArray qrPictureBytes();

    // A complete terminal record for the shop: "pos" (id, shopId "3001", dataVersion), "shop",
    // "template" (with the QR picture's address when given) and one shop account.
    static PosDetail terminalRecord(const QString &dataVersion, const QString &qrUrl = QString());

private:
    struct State;
    FakeCloud &m_cloud;
    std::shared_ptr<State> m_state;
};
