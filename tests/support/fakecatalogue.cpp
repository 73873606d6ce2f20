/*
 * Serves a retail catalogue through a FakeCloud: handlers for the goods pages, the category tree
 * and picture paths, plus a static QR picture. All handlers read one State held by shared pointer,
 * so setters called after construction change what later requests get. Goods come either from an
 * explicit list or are generated from their 1-based index, and pages are cut from them by number
 * and size. The read-side helpers look back at the cloud's recorded requests.
 */
#include "support/fakecatalogue.h"

#include "support/fakecloud.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>

#include <algorithm>

const QString FakeCatalogue::GOODS_METHOD = QStringLiteral("api.pos.inventory.itemForRetail.find");
const QString FakeCatalogue::CATEGORY_METHOD
    = QStringLiteral("api.pos.inventory.categoryRetailDetail.get");
const QString FakeCatalogue::PICTURE_METHOD = QStringLiteral("api.pos.foundation.filePathList.get");
const QString FakeCatalogue::QR_PICTURE_PATH = QStringLiteral("/pics/qrcode.png");

namespace {

const int DEFAULT_PAGE_SIZE = 200;

const char *const NAMES[] = { "矿泉水", "绿茶", "薯片", "苹果", "面包", "牛奶", "饼干", "酸奶" };

} // namespace

struct FakeCatalogue::State
{
    int goodsCount = 0;
    bool explicitGoods = false;
    QVector<QJsonObject> goods;
    bool totalCountGiven = false;
    bool omitTotalCount = false;
    QJsonValue totalCount;
    QHash<int, int> failingPages; // page -> remaining failures (-1: always)
    bool oddTypes = false;
    bool repeatFirstPage = false;
    int pictureEvery = 0;
    std::function<QString(const QString &)> picturePath;
    QJsonArray categories;
    QJsonArray links;

    QJsonObject goodAt(int n) const
    {
        // Explicit goods are 1-based as well: n = 1 is goods[0], and QVector::value gives an empty
        // object past the end.
        if (explicitGoods)
            return goods.value(n - 1);
        return oddTypes ? FakeCatalogue::oddGood(n) : FakeCatalogue::generatedGood(n, pictureEvery);
    }
    int count() const { return explicitGoods ? goods.size() : goodsCount; }
    QJsonArray page(int number, int size) const
    {
        QJsonArray result;
        // Page p of size s covers goods (p-1)*s+1 to min(count, p*s). With 450 goods and size 200,
        // page 3 holds 401 to 450, page 4 is empty, and any number below 1 gives an empty page.
        for (int n = (number - 1) * size + 1; number >= 1 && n <= qMin(count(), number * size); ++n)
            result.append(goodAt(n));
        return result;
    }
};

FakeCatalogue::FakeCatalogue(FakeCloud &cloud, int goodsCount)
    : m_cloud(cloud)
    , m_state(std::make_shared<State>())
{
    m_state->goodsCount = goodsCount;
    const QString base = cloud.baseUrl();
    // By default pictures live at <base>/pics/<id>.png on the fake cloud; a path function that
    // returns a null string leaves that id out of the reply.
    m_state->picturePath = [base](const QString &id) {
        return base + QStringLiteral("/pics/") + id + QStringLiteral(".png");
    };
    // Default tree: one category with parentId "0" and one with a null parentId, each linked to
    // one generated good (10001, 10002); the second link has no orderIndex.
    m_state->categories = QJsonArray {
        QJsonObject { { "id", "7001" }, { "name", "饮料" }, { "description", "" },
            { "orderIndex", 1 }, { "parentId", "0" } },
        QJsonObject { { "id", "7002" }, { "name", "零食" }, { "description", "休闲食品" },
            { "orderIndex", 2 }, { "parentId", QJsonValue::Null } },
    };
    m_state->links = QJsonArray {
        QJsonObject { { "id", "7101" }, { "itemId", "10001" }, { "categoryRetailId", "7001" },
            { "orderIndex", 1 } },
        QJsonObject { { "id", "7102" }, { "itemId", "10002" }, { "categoryRetailId", "7002" } },
    };

    const std::shared_ptr<State> state = m_state;
    cloud.setHandler(GOODS_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        // A missing or non-numeric pageNumber reads as 0, which yields an empty page.
        const int number = request.param(QStringLiteral("pageNumber")).toInt();
        auto failing = state->failingPages.find(number);
        if (failing != state->failingPages.end()) {
            // A positive count goes down once per request and the entry is removed at zero; a
            // negative count never goes down. For example, failPage(3, 2) fails the first two
            // requests for page 3 and answers the third.
            if (failing.value() > 0 && --failing.value() == 0)
                state->failingPages.erase(failing);
            return FakeCloud::errorsReply(QStringLiteral("第%1页查询失败").arg(number));
        }
        bool sizeOk = false;
        int size = request.param(QStringLiteral("pageSize")).toInt(&sizeOk);
        // A missing, unparsable, zero or negative size falls back to 200.
        if (!sizeOk || size <= 0)
            size = DEFAULT_PAGE_SIZE;
        QJsonObject reply { { QStringLiteral("result"),
            state->page(state->repeatFirstPage ? 1 : number, size) } };
        if (!state->omitTotalCount)
            reply.insert(QStringLiteral("totalCount"),
                state->totalCountGiven ? state->totalCount : QJsonValue(state->count()));
        return reply;
    });
    cloud.setHandler(CATEGORY_METHOD, [state](const FakeCloud::Request &) -> QJsonValue {
        return QJsonObject { { QStringLiteral("categoryRetailList"), state->categories },
            { QStringLiteral("categoryRetailItemList"), state->links } };
    });
    cloud.setHandler(PICTURE_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        QJsonObject paths;
        const QJsonArray ids
            = QJsonDocument::fromJson(request.param(QStringLiteral("ids")).toUtf8()).array();
        for (const QJsonValue &id : ids) {
            const QString path = state->picturePath(id.toString());
            if (!path.isNull())
                paths.insert(id.toString(), path);
        }
        return QJsonObject { { QStringLiteral("filePathMap"), paths } };
    });
    cloud.setStatic(QR_PICTURE_PATH, qrPictureBytes(), QByteArrayLiteral("image/png"));
}

QJsonObject FakeCatalogue::generatedGood(int n, int pictureEvery)
{
    // Fields follow n. For n = 12: id 10012, productId 20012, name NAMES[4] followed by 12, number
    // 69 followed by 12 zero-padded to 11 digits, retail price 13.5, member price 13, QUANTITY
    // pricing; every tenth good is priced by WEIGHT.
    QJsonObject good {
        { "id", QString::number(10000 + n) },
        { "productId", QString::number(20000 + n) },
        { "name", QString::fromUtf8(NAMES[n % 8]) + QString::number(n) },
        { "shortName", QString::fromUtf8(NAMES[n % 8]) },
        { "number", QStringLiteral("69%1").arg(n, 11, 10, QLatin1Char('0')) },
        { "uom", "个" },
        { "retailPrice", 1.5 + n % 50 },
        { "isActive", true },
        { "memberPrice1", 1.0 + n % 50 },
        { "pricingMethod", n % 10 == 0 ? "WEIGHT" : "QUANTITY" },
        { "enableAmountBuy", true },
        { "tagColor", "#FF0000" },
    };
    // With pictureEvery 3, goods 3, 6, 9 and so on get pictureId 50000+n; a value of 0 or less
    // gives no pictures.
    if (pictureEvery > 0 && n % pictureEvery == 0)
        good.insert(QStringLiteral("pictureId"), QString::number(50000 + n));
    return good;
}

QJsonArray FakeCatalogue::generatedPage(int number, int count, int pictureEvery)
{
    // A fresh default State, so the result matches a catalogue of count generated goods with
    // ordinary types, whatever any live catalogue is set to.
    State state;
    state.goodsCount = count;
    state.pictureEvery = pictureEvery;
    return state.page(number, DEFAULT_PAGE_SIZE);
}

QJsonObject FakeCatalogue::oddGood(int n)
{
    // id and number are JSON numbers, price and isActive are strings, pinyin and pictureId are
    // numbers, and memberPrice1 is null.
    return QJsonObject {
        { "id", 10000 + n },
        { "productId", QStringLiteral("P%1").arg(n) },
        { "name", QString::fromUtf8(NAMES[n % 8]) },
        { "number", 6900000 + n },
        { "retailPrice", "2.50" },
        { "isActive", "true" },
        { "mixBuyPoint", 2.5 },
        { "pointBuyValue", "10" },
        { "enableMixBuy", 1 },
        { "memberPrice1", QJsonValue::Null },
        { "pinyin", 7 },
        { "pictureId", 5 },
    };
}

void FakeCatalogue::setGoodsCount(int count)
{
    m_state->goodsCount = count;
    // Setting a count switches back from an explicit list to generated goods; setGoods switches
    // the other way.
    m_state->explicitGoods = false;
}

void FakeCatalogue::setGoods(const QVector<QJsonObject> &goods)
{
    m_state->goods = goods;
    m_state->explicitGoods = true;
}

void FakeCatalogue::setTotalCount(const QJsonValue &value)
{
    m_state->totalCount = value;
    m_state->totalCountGiven = true;
    m_state->omitTotalCount = false;
}

void FakeCatalogue::omitTotalCount()
{
    m_state->omitTotalCount = true;
}

void FakeCatalogue::failPage(int page, int times)
{
    // A times of 0 is ignored; any negative times makes the page fail on every request.
    if (times != 0)
        m_state->failingPages.insert(page, times);
}

void FakeCatalogue::setOddTypes(bool odd)
{
    m_state->oddTypes = odd;
}

void FakeCatalogue::setPictureEvery(int every)
{
    m_state->pictureEvery = every;
}

void FakeCatalogue::setPicturePath(std::function<QString(const QString &)> path)
{
    m_state->picturePath = std::move(path);
}

void FakeCatalogue::repeatFirstPage()
{
    m_state->repeatFirstPage = true;
}

void FakeCatalogue::slowPages(int chunkBytes, int intervalMs)
{
    m_cloud.slowBody(GOODS_METHOD, chunkBytes, intervalMs);
}

void FakeCatalogue::setCategories(const QJsonArray &categories, const QJsonArray &links)
{
    m_state->categories = categories;
    m_state->links = links;
}

QJsonArray FakeCatalogue::categories() const
{
    return m_state->categories;
}

QJsonArray FakeCatalogue::links() const
{
    return m_state->links;
}

QJsonArray FakeCatalogue::page(int number) const
{
    return m_state->page(number, DEFAULT_PAGE_SIZE);
}

QList<int> FakeCatalogue::pagesAsked(int firstRequest) const
{
    QList<int> pages;
    const QVector<FakeCloud::Request> requests = m_cloud.requests(GOODS_METHOD);
    // firstRequest skips earlier requests; the pages are sorted, so a comparison does not depend
    // on request order.
    for (int i = qMax(0, firstRequest); i < requests.size(); ++i)
        pages.append(requests.at(i).param(QStringLiteral("pageNumber")).toInt());
    std::sort(pages.begin(), pages.end());
    return pages;
}

QList<QStringList> FakeCatalogue::pictureRequests() const
{
    QList<QStringList> requests;
    for (const FakeCloud::Request &request : m_cloud.requests(PICTURE_METHOD)) {
        QStringList ids;
        const QJsonArray array
            = QJsonDocument::fromJson(request.param(QStringLiteral("ids")).toUtf8()).array();
        for (const QJsonValue &id : array)
            ids.append(id.toString());
        requests.append(ids);
    }
    return requests;
}

QString FakeCatalogue::qrPictureUrl() const
{
    return m_cloud.baseUrl() + QR_PICTURE_PATH;
}

QByteArray FakeCatalogue::qrPictureBytes()
{
    // A small black-and-white square pattern; only its being a picture matters.
    QImage picture(42, 42, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            // 7 by 7 cells of 6 pixels fill the 42-pixel square, and the first row and column are
            // black.
            if ((x * 3 + y * 5) % 4 == 0 || x == 0 || y == 0)
                painter.fillRect(x * 6, y * 6, 6, 6, Qt::black);
        }
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

PosDetail FakeCatalogue::terminalRecord(const QString &dataVersion, const QString &qrUrl)
{
    QJsonObject printTemplate { { "id", "4001" }, { "billTitle", "测试店" } };
    // An empty qrUrl leaves qrcodeImageUrl out of the template instead of sending an empty string.
    if (!qrUrl.isEmpty())
        printTemplate.insert(QStringLiteral("qrcodeImageUrl"), qrUrl);
    // Ties terminal 1201 to shop 3001 with one cash account; dataVersion is passed through
    // unchanged.
    return PosDetail(QJsonObject {
        { "pos",
            QJsonObject {
                { "id", "1201" }, { "shopId", "3001" }, { "dataVersion", dataVersion } } },
        { "shop", QJsonObject { { "id", "3001" }, { "name", "测试店" } } },
        { "template", printTemplate },
        { "shopAccountList",
            QJsonArray { QJsonObject { { "id", "6001" }, { "capitalAccountType", "CASH" } } } },
    });
}
