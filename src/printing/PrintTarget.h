// Where the pages of a slip go. The system's target opens the named printer of the printing system
// (a CUPS queue on Linux) in screen-resolution mode, so that the slips' pixel sizes are screen
// pixels; tests put a target of their own in place that writes each job to a file.
#pragma once

#include <QPrinterInfo>
#include <QString>
#include <memory>

class QPrinter;

class PrintTarget
{
public:
    virtual ~PrintTarget() = default;

    // A printer set up for one job on the named printer; an empty name means the system's default
    // printer. Null when there is no such printer.
    virtual std::unique_ptr<QPrinter> newPrinter(const QString &printerName) const;
    // The name of the system's default printer; empty when there is none.
    virtual QString defaultPrinterName() const;
    // The printer of that name as the printing system describes it; a null description when there
    // is none.
    virtual QPrinterInfo printerInfo(const QString &printerName) const;

    // The target in use: the system's unless a test has set another.
    static const PrintTarget &current();
    // Puts a target in place (not owned; it must outlive its use). nullptr restores the system's.
    static void setCurrent(const PrintTarget *target);
};
