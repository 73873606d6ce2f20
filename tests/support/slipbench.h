// What a test of a printed slip starts from: its own application directory with no settings files
// and a terminal record without switches, print jobs going to PDF files on the virtual printers,
// and the till's clock pinned. Destroyed in reverse order at the test's end.
#pragma once

#include "support/checkoutfixtures.h"
#include "support/pdfprinttarget.h"
#include "support/testclock.h"

#include <QDateTime>
#include <QStringList>

struct SlipBench
{
    explicit SlipBench(const QDateTime &now = QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56)))
        : clock(now)
    { }
    // Forgets the logged-in user.
    ~SlipBench();
    SlipBench(const SlipBench &) = delete;
    SlipBench &operator=(const SlipBench &) = delete;

    // The terminal shop's name and the logged-in user's name, as the reports print them.
    static void useShopAndClerk(const QString &shopName, const QString &userName);

    CheckoutFixtures::CheckoutEnvironment env;
    PdfPrintTarget target;
    TestClock clock;
};

// The text lines of a printed slip with the blanks inside each made single, and a rule (a line of
// hyphens, clipped or not) as "---".
QStringList slipLines(const QString &pdfPath);
