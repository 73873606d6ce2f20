/*
 * Builds the category tree and goods links of the bench catalogue, then stores them through the
 * goods synchronisation's store. The database is prepared first, the categories and links are
 * stored next, then FakeCatalogue's generated pages are stored in page order. The first failure
 * stops the fill, with its stage named in *error.
 */
#include "support/benchcatalogue.h"

#include "config/GoodsSync.h"
#include "storage/posdbsetup.h"
#include "support/fakecatalogue.h"

#include <QJsonArray>
#include <QJsonObject>

void benchCategories(int goods, QJsonArray *categories, QJsonArray *links)
{
    // Ceiling division, so a partly filled last category still gets an entry: 100000 goods make
    // 200 categories, and 501 goods make 2.
    const int categoryCount = (goods + BENCH_CATEGORY_SIZE - 1) / BENCH_CATEGORY_SIZE;
    for (int top = 1; top <= 20; ++top)
        categories->append(QJsonObject { { "id", QString::number(top) },
            { "name", QStringLiteral("类别%1").arg(top) }, { "orderIndex", top } });
    // Sub-category ids start at 1000 and cycle over the 20 top categories as parents: c 0 and c 20
    // both hang under "1", and c 1 under "2".
    for (int c = 0; c < categoryCount; ++c)
        categories->append(QJsonObject { { "id", QString::number(1000 + c) },
            { "name", QStringLiteral("子类%1").arg(c) }, { "orderIndex", c },
            { "parentId", QString::number(1 + c % 20) } });
    for (int n = 1; n <= goods; ++n) {
        // Good n is item 10000+n and falls into category 1000 + (n-1)/500: goods 1 to 500 go to
        // 1000, and good 501 to 1001.
        QJsonObject link { { "id", QString::number(500000 + n) },
            { "itemId", QString::number(10000 + n) },
            { "categoryRetailId", QString::number(1000 + (n - 1) / BENCH_CATEGORY_SIZE) } };
        // Every seventh good's link carries no orderIndex, so the stored links include some
        // without that key.
        if (n % 7 != 0)
            link.insert("orderIndex", n % BENCH_CATEGORY_SIZE);
        links->append(link);
    }
}

bool fillBenchCatalogue(int goods, QString *error)
{
    if (!preparePosDatabase(error))
        return false;
    GoodsSync::GoodsStore store;
    QJsonArray categories;
    QJsonArray links;
    benchCategories(goods, &categories, &links);
    QString reason;
    if (!store.storeCategories(categories, links, &reason)) {
        *error = QStringLiteral("categories: ") + reason;
        return false;
    }
    // Ceiling division by the 200 goods of a page: 450 goods make 3 pages, and 0 goods make none.
    const int pages = (goods + 199) / 200;
    for (int page = 1; page <= pages; ++page) {
        GoodsSync::Progress progress;
        progress.pageNumber = quint64(page);
        progress.totalCount = quint64(goods);
        if (!store.storePage(
                FakeCatalogue::generatedPage(page, goods, 4), QJsonObject(), progress, &reason)) {
            *error = QStringLiteral("page %1: %2").arg(page).arg(reason);
            return false;
        }
    }
    return true;
}
