// The regions of China the member form offers for a member's address: provinces, their cities and
// the cities' districts, from the resource ":/POS/Resource/location.json" (records with "id",
// "name", "pid" and "type"). The file is read and parsed once per process. GUI thread only.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QVector>

namespace MemberRegions {

// The province records, in file order; none when the file cannot be read.
QVector<QJsonObject> provinces();
// The records of the type ("city" or "district") whose "pid" is the parent's "id", in file
// order; none for an empty parent.
QVector<QJsonObject> children(const QJsonObject &parent, const QString &type);
// A record's "id" as an integer (0 when absent).
qint64 idOf(const QJsonObject &record);

} // namespace MemberRegions
