// Driving the settings window and the bank terminal from the settings tests.
#pragma once

#include "devices/POS_Dlg_Bank_Universal.h"
#include "devices/bankterminal.h"
#include "settings/POS_Dlg_Setting.h"
#include "support/fakebankterminal.h"

#include <QPushButton>
#include <QtTest>

// The window's widget of that name; the test ends when there is none.
template<class Widget> Widget *child(const QWidget &dialog, const QString &name)
{
    auto *widget = dialog.findChild<Widget *>(name);
    if (!widget)
        qFatal("no %s", qPrintable(name));
    return widget;
}

// Clicks the close button; true when the window closed through it.
inline bool closeSettingsWindow(POS_Dlg_Setting &dialog)
{
    QTest::mouseClick(child<QPushButton>(dialog, "btn_close"), Qt::LeftButton);
    return !dialog.isVisible() && dialog.result() == -1;
}

// Has the terminal checked as by the first terminal operation of a run: a settlement on the fake
// terminal of no make, which checks the port first. The fake is uninstalled again.
inline void checkTerminalOnce()
{
    auto desk = FakeBankTerminal::install();
    desk->answers
        = { BankTerminalResult { true, {}, {}, {} }, BankTerminalResult { true, {}, {}, {} } };
    {
        BankCashier cashier([desk] { return desk->waiting(); }, [desk] { desk->release(); });
        POS_Dlg_Bank_Universal dialog(FakeBankTerminal::TYPE);
        dialog.settle();
        QCOMPARE(dialog.exec(), 1);
    }
    FakeBankTerminal::uninstall();
    QVERIFY(POS_Dlg_Bank_Universal::isPortChecked());
}
