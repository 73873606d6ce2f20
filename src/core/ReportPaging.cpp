#include "core/ReportPaging.h"

namespace ReportPaging {

const QString PAGE_SIZE_TOO_SMALL = QStringLiteral("每页单据数量最少为1张,请重新设置!");
const QString PAGE_SIZE_TOO_LARGE = QStringLiteral("每页单据数量最多为200张,请重新设置!");

QString checkPageSize(const QString &text, int *size)
{
    *size = text.toInt();
    if (*size < 1)
        return PAGE_SIZE_TOO_SMALL;
    if (*size > 200)
        return PAGE_SIZE_TOO_LARGE;
    return QString();
}

int serialNumber(int p, int size, int index)
{
    return (p - 1) * size + index + 1;
}

} // namespace ReportPaging
