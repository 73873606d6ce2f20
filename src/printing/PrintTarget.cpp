#include "printing/PrintTarget.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace {
const PrintTarget *currentTarget = nullptr;
}

std::unique_ptr<QPrinter> PrintTarget::newPrinter(const QString &printerName) const
{
    const QPrinterInfo info
        = printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : printerInfo(printerName);
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::ScreenResolution);
}

QString PrintTarget::defaultPrinterName() const
{
    return QPrinterInfo::defaultPrinterName();
}

QPrinterInfo PrintTarget::printerInfo(const QString &printerName) const
{
    return QPrinterInfo::printerInfo(printerName);
}

const PrintTarget &PrintTarget::current()
{
    static const PrintTarget system;
    return currentTarget ? *currentTarget : system;
}

void PrintTarget::setCurrent(const PrintTarget *target)
{
    currentTarget = target;
}
