// The stored orders the finishing and start-up benchmarks measure on: `count` uploaded orders in
// "pos.db" of the application directory, spread evenly over the `days` days before today, each
// with an upload content of the size a real sale has (about 2 KB: a head, five lines, one
// payment). Written through the till's own order table. Make the application directory and
// prepare the database first.
#pragma once

#include <QString>

// False, with the reason in *error, when the orders could not be stored.
bool fillBenchOrders(int count, int days, QString *error);
