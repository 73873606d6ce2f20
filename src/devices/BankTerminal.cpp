#include "devices/BankTerminal.h"

#include "devices/NewLandApi.h"
#include "devices/TlApi.h"

#include <QCoreApplication>

namespace {

BankTerminal::Factory &installedFactory()
{
    static BankTerminal::Factory factory;
    return factory;
}

} // namespace

BankTerminal::BankTerminal(QObject *parent)
    : QObject(parent)
{ }

BankTerminal::~BankTerminal()
{
    if (m_worker) {
        // Dropping the answer's posted call also lets the worker waiting on it go on and end.
        m_worker->disconnect(this);
        QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    }
}

void BankTerminal::startWorker(QThread *worker)
{
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    m_worker = worker;
    worker->start(QThread::InheritPriority);
}

std::unique_ptr<BankTerminal> BankTerminal::create(const QString &type)
{
    if (const Factory &factory = installedFactory())
        return factory(type);
    if (type == TlBankTerminal::TYPE)
        return std::make_unique<TlBankTerminal>();
    if (type == NewLandBankTerminal::TYPE)
        return std::make_unique<NewLandBankTerminal>();
    return nullptr;
}

void BankTerminal::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}
