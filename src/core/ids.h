// Record ids and order numbers.
//
// A record id is ((ms since 1970 UTC - 1288834974657) << 22) + (worker & (2^42 - 1)), modulo 2^64,
// carried as decimal text; the worker value is the terminal's id. One generator serves every
// thread: each id takes its own millisecond, one after the last one taken, so ids of one worker
// strictly increase even within one millisecond or after the clock was set back. A burst of ids
// borrows milliseconds ahead of the clock, which catches up at one id per millisecond.
#pragma once

#include <QDate>
#include <QString>

// The value of a record id text: decimal digits only, at most 2^64 - 1; anything else is 0.
quint64 idValue(const QString &text);

// The id of the given millisecond and worker value (the layout above, no generator state).
quint64 recordId(qint64 msecsSinceEpoch, quint64 worker);

// The terminal's id, the worker value of newId(); the application object sets it with the terminal
// record. Empty (worker 0) until then.
void setIdTerminalId(const QString &terminalId);

// A new record id. An empty worker text means the terminal's id ("0" before login); a worker
// text that is not an id counts as 0.
QString newId(const QString &worker = QString());

// A new id without worker value: order line ids.
QString newIdText();

// The order number of a day: "yyyyMMdd" and the sequence, padded with zeros to five digits at
// least. The sequence is the number of orders already stored that local day (PosOrderTable counts
// them and stores the order under its number).
QString orderNumberFor(const QDate &day, quint64 sequence);
// The same for today by the till's clock.
QString makeOrderNumber(quint64 sequence);
