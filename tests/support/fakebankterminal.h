// A bank-card terminal of no make, for the tests of the code that drives one: the till's factory
// makes it for the type FakeBankTerminal::TYPE once install() ran. Every operation is noted and
// held until the test releases it with the next scripted answer, as a cashier at a real terminal
// would.
#pragma once

#include "devices/BankTerminal.h"

#include <QList>
#include <QPointer>
#include <memory>

class FakeBankTerminal : public BankTerminal
{
public:
    static const QString TYPE; // "测试终端"

    // What the test scripts and reads; shared by every fake the factory makes.
    struct Desk
    {
        QList<BankTerminalRequest> requests;
        // One per operation, in order; with none left the terminal declines.
        QList<BankTerminalResult> answers;
        QString portFailure = QStringLiteral("测试终端串口故障");

        // Operations started and not answered yet (0 or 1).
        int waiting() const { return held ? 1 : 0; }
        // Answers the held operation with the next answer.
        void release();

        QPointer<FakeBankTerminal> held;
    };

    // The factory makes fakes for TYPE and no terminal for any other type, until uninstall().
    static std::shared_ptr<Desk> install();
    static void uninstall();

    explicit FakeBankTerminal(std::shared_ptr<Desk> desk);

    QString type() const override { return TYPE; }
    QString portFailureText() const override { return m_desk->portFailure; }
    void start(const BankTerminalRequest &request) override;

private:
    friend struct Desk;
    std::shared_ptr<Desk> m_desk;
};
