// The catalogue the goods benchmarks measure on: `goods` generated goods (FakeCatalogue's) stored
// in "pos.db" of the application directory by the goods synchronisation's own writer, 200
// categories of 500 goods under 20 top categories, with the goods indexes. Make the application
// directory first (Platform::setExeDirectoryOverride).
#pragma once

#include <QString>

// Goods per category.
const int BENCH_CATEGORY_SIZE = 500;

// False, with the reason in *error, when the database could not be prepared or filled.
bool fillBenchCatalogue(int goods, QString *error);
