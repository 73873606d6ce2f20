// Reading and writing of the till's JSON configuration files ("pos.config", "pos2.config").
//
// Reading never fails loudly: a missing file is a first start and reads as an empty object without
// a word; an unreadable, empty, malformed or non-object file also reads as an empty object, and a
// value of the wrong JSON kind reads as its accessor's default, but both are logged, once for as
// long as the file stays in that state (some settings re-read the file at every call). A broken
// file is parsed once per change of the file: until its size, times or content at either end
// change, it reads as empty without being read again. Reading never writes the file.
//
// Writing replaces the file atomically: the new content goes to a temporary file beside it that is
// renamed over the old one only when it was written whole, so a crash or a full disk leaves the old
// settings in place. A file that reads as broken is first copied beside itself under a dated name,
// so that replacing it loses nothing a person could still mend by hand. A failure is logged and
// reported to the caller.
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

// Writes the object in the given format through a temporary file and an atomic rename. When the
// file reads as broken (with the decoding its reader uses), it is first copied to
// "<file name>.broken-yyyyMMdd-HHmmss" (by the till's clock) beside it and that name is put into
// `keptCopy` (left empty otherwise). False (and logged) when the file could not be written or its
// copy could not be made; the old file is then left as it was.
bool write(const QString &fileName, const QJsonObject &object, QJsonDocument::JsonFormat format,
    Decoding decoding, QString *keptCopy = nullptr);

// Test seam: runs after the new content is written to the temporary file and before it replaces
// the old file; returning false abandons the save as a failed rename would. An empty function
// removes the hook.
void setBeforeCommitHook(std::function<bool(const QString &fileName)> hook);

// Test seam: runs each time a file's whole content is read for parsing. An empty function removes
// the hook.
void setReadHook(std::function<void(const QString &fileName)> hook);

} // namespace ConfigFile
