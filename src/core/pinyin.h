// Chinese text to the Latin letters a cashier types to find goods and clerks: the full pinyin of a
// name ("SHANGHAI") and the initials of its syllables ("SH"). The readings come from the table
// compiled into the resources (":/POS/Resource/Uni2Pinyin"); it is read into PINYIN_TABLE on first
// use and kept for the life of the process. Any thread.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

class QIODevice;

// The initial of every character that has a reading, and every other character unchanged, as
// UTF-8. Characters whose table row has no reading are dropped.
QByteArray getPinyinInitials(QString text);

// The full pinyin of every character that has a reading, run together; everything else dropped.
QByteArray getPinyin(QString text);

// Reads a table in the resource's row format: code point to the upper-case first reading without
// its tone digit. Rows whose code is not hexadecimal are skipped.
QMap<quint64, QByteArray> readPinyinTable(QIODevice *device);

// The code point table, read from the resource on first use.
extern QMap<quint64, QByteArray> PINYIN_TABLE;
