// The daily log: one file per local day in "<application directory>/log/", named "yyyy-MM-dd.log".
// Only critical and fatal messages reach it. Each entry is "hh:mm:ss", tab, ":", three blanks, the
// message and the bytes 0x0A 0x0D 0x0A. The text is written as UTF-8.
#pragma once

#include <QString>
#include <QtGlobal>

// Qt message handler that appends critical and fatal messages to the daily log. It keeps no state:
// every message opens, appends to and closes the file, so it may be called from any thread.
void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// The failure prefix "  <version> <file>:<line> " (with the trailing blank) or without the
// trailing blank. The file is reduced to its name without folders.
QString logPrefix(const char *file, int line, bool trailingBlank = true);

// Logs a text at critical level, verbatim: a "%" in it is never read as a format.
void logCritical(
    const QString &text, const char *file = nullptr, int line = 0, const char *function = nullptr);

// Logs a failure with the version and source-position prefix: POS_LOG("保存订单失败:" + error).
#define POS_LOG(text)                                                                              \
    logCritical(logPrefix(__FILE__, __LINE__) + (text), __FILE__, __LINE__, Q_FUNC_INFO)
