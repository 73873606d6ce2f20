// The catalogue the goods benchmarks measure on: `goods` generated goods (FakeCatalogue's) stored
// in "pos.db" of the application directory by the goods synchronisation's own writer, 200
// categories of 500 goods under 20 top categories, with the goods indexes. Make the application
// directory first (Platform::setExeDirectoryOverride).
#pragma once

#include <QJsonArray>
#include <QString>

// Goods per category.
const int BENCH_CATEGORY_SIZE = 500;

// The category tree of that catalogue and a link for every good, as the cloud's category reply
// carries them.
void benchCategories(int goods, QJsonArray *categories, QJsonArray *links);

// False, with the reason in *error, when the database could not be prepared or filled.
bool fillBenchCatalogue(int goods, QString *error);
