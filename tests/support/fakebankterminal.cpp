/*
 * Installs a terminal factory that makes fakes sharing one Desk. start records the request and
 * holds the terminal; Desk::release answers it from the scripted queue by emitting finished.
 */
#include "support/fakebankterminal.h"

const QString FakeBankTerminal::TYPE = QStringLiteral("测试终端");

std::shared_ptr<FakeBankTerminal::Desk> FakeBankTerminal::install()
{
    auto desk = std::make_shared<Desk>();
    BankTerminal::setFactory([desk](const QString &type) -> std::unique_ptr<BankTerminal> {
        if (type != TYPE)
            return nullptr;
        return std::make_unique<FakeBankTerminal>(desk);
    });
    return desk;
}

void FakeBankTerminal::uninstall()
{
    BankTerminal::setFactory(nullptr);
}

FakeBankTerminal::FakeBankTerminal(std::shared_ptr<Desk> desk)
    : m_desk(std::move(desk))
{ }

void FakeBankTerminal::start(const BankTerminalRequest &request)
{
    m_desk->requests.append(request);
    // Only the most recently started terminal is held; a second start before release replaces it.
    m_desk->held = this;
}

void FakeBankTerminal::Desk::release()
{
    // held is cleared before emitting, so a start made from a finished handler becomes the new
    // held operation; with no answers left, a default result is sent.
    FakeBankTerminal *terminal = held.data();
    held.clear();
    if (!terminal)
        return;
    const BankTerminalResult answer
        = answers.isEmpty() ? BankTerminalResult() : answers.takeFirst();
    emit terminal->finished(answer);
}
