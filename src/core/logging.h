// The daily log: one file per local day in "<application directory>/log/", named "yyyy-MM-dd.log".
// Critical and fatal messages reach it, and so do warnings (Qt's own among them), which are marked
// as such and have secrets hidden. Each entry is "hh:mm:ss", tab, ":", three blanks, the message
// and the bytes 0x0A 0x0D 0x0A. The text is written as UTF-8.
#pragma once

#include <QString>
#include <QtGlobal>

// Qt message handler that appends critical, fatal and warning messages to the daily log. It keeps
// no state: every message opens, appends to and closes the file, so it may be called from any
// thread. Debug and info messages are not written.
void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// The failure prefix "  <version> <file>:<line> " (with the trailing blank) or without the
// trailing blank. The file is reduced to its name without folders.
QString logPrefix(const char *file, int line, bool trailingBlank = true);

// Logs a text at critical level, verbatim: a "%" in it is never read as a format.
void logCritical(
    const QString &text, const char *file = nullptr, int line = 0, const char *function = nullptr);

// Logs a failure with the version and source-position prefix: POS_LOG("保存订单失败:" + error).
// The only way a source position gets into a log line: never write a file name or line by hand.
#define POS_LOG(text)                                                                              \
    logCritical(logPrefix(__FILE__, __LINE__) + (text), __FILE__, __LINE__, Q_FUNC_INFO)
// The same with the prefix written tight against the text (no blank between them).
#define POS_LOG_TIGHT(text)                                                                        \
    logCritical(logPrefix(__FILE__, __LINE__, false) + (text), __FILE__, __LINE__, Q_FUNC_INFO)

// Parameter and JSON keys whose values are secrets: passwords, the session, the signature, tokens
// and the app credentials.
bool isSecretKey(const QString &key);

// The text with every secret hidden: the value after a secret key in form ("password=..."), JSON
// ("\"token\":\"...\"") or "key: value" notation, and the installation's own secrets (app secret,
// database key, terminal token) wherever they appear.
QString redactSecrets(const QString &text);

// A text from outside (a cloud reply, a message in it) as the log or a stored error keeps it: the
// first 4,096 characters, followed by its full length when it is longer, so that a reply of many
// megabytes never fills the log or the database.
QString logExcerpt(const QString &text);
constexpr int LOG_EXCERPT_CHARS = 4096;

// The debug switch's output (request and reply bodies): written to standard error with secrets
// hidden, one text per call followed by a line break. Never to the daily log.
void writeDebugOutput(const QString &text);
