// Reading and writing of the till's JSON configuration files ("pos.config", "pos2.config").
//
// Reading never fails loudly: a missing file is a first start and reads as an empty object without
// a word; an unreadable, empty, malformed or non-object file also reads as an empty object, and a
// value of the wrong JSON kind reads as its accessor's default, but both are logged, once for as
// long as the file stays in that state (some settings re-read the file at every call). Reading
// never writes the file.
//
// Writing replaces the file atomically: the new content goes to a temporary file beside it that is
// renamed over the old one only when it was written whole, so a crash or a full disk leaves the old
// settings in place. A failure is logged and reported to the caller.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVector>
#include <functional>

namespace ConfigFile {

// The JSON kind a known key should hold; a non-empty `member` names a key inside the object `key`.
struct ExpectedKind
{
    QString key;
    QString member;
    QJsonValue::Type type;
};

enum class Decoding {
    Strict, // the bytes must be valid UTF-8 JSON
    RepairUtf8, // invalid UTF-8 sequences become replacement characters before parsing
};

// The file's top-level object, or an empty object (see above). Values that are null count as
// absent and are not reported.
QJsonObject read(
    const QString &fileName, Decoding decoding, const QVector<ExpectedKind> &expectedKinds);

// Writes the object in the given format through a temporary file and an atomic rename. False (and
// logged) when the file could not be written; the old file is then left as it was.
bool write(const QString &fileName, const QJsonObject &object, QJsonDocument::JsonFormat format);

// Test seam: runs after the new content is written to the temporary file and before it replaces
// the old file; returning false abandons the save as a failed rename would. An empty function
// removes the hook.
void setBeforeCommitHook(std::function<bool(const QString &fileName)> hook);

} // namespace ConfigFile
