// The quick amounts of the cash dialog: what a customer is likely to hand over for an amount due.
// Pure; any thread.
#pragma once

#include <QStringList>

// At most eight texts, in button order: the amount due exactly as passed, then, without repeating
// a text already taken, the next half yuan (when 1 to 49 fen lie beyond the whole yuan), the next
// whole yuan, the next five and ten yuan, and the next twenty, fifty and hundred yuan above the
// amount, each as a plain number. 23.45 gives 23.45, 23.5, 24, 25, 30, 40, 50, 100; 100.00 gives
// 100.00 alone. An amount that is not above zero gives only itself.
QStringList suggestCashAmounts(const QString &due);
