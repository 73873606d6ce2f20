// What the paged lists of the cloud (reports, member histories) share: the page size a cashier may
// set (1 to 200 rows) and the number a listed row shows.
#pragma once

#include <QString>

namespace ReportPaging {

extern const QString PAGE_SIZE_TOO_SMALL; // "每页单据数量最少为1张,请重新设置!"
extern const QString PAGE_SIZE_TOO_LARGE; // "每页单据数量最多为200张,请重新设置!"

// The page size a field's text gives (text that is no integer reads 0) in *size, and why it is
// refused (one of the texts above; empty when it lies within 1 to 200).
QString checkPageSize(const QString &text, int *size);

// The number column 0 shows for the row at `index` (from 0) of page p with page size `size`.
int serialNumber(int p, int size, int index);

} // namespace ReportPaging
