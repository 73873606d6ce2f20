// A device catalog that offers the printers and serial ports a test names, and puts itself in
// place for as long as it lives. Port descriptions of such devices cannot be built outside the
// serial-port enumeration, so serialPortInfo() answers null descriptions and records which names
// were asked for.
#pragma once

#include "config/DeviceCatalog.h"

class FakeDeviceCatalog : public DeviceCatalog
{
public:
    FakeDeviceCatalog(const QStringList &printers = {}, const QStringList &ports = {})
        : printers(printers)
        , ports(ports)
    {
        DeviceCatalog::setCurrent(this);
    }
    ~FakeDeviceCatalog() override { DeviceCatalog::setCurrent(nullptr); }
    FakeDeviceCatalog(const FakeDeviceCatalog &) = delete;
    FakeDeviceCatalog &operator=(const FakeDeviceCatalog &) = delete;

    QStringList printerNames() const override { return printers; }
    QStringList serialPortNames() const override { return ports; }
    QSerialPortInfo serialPortInfo(const QString &name) const override
    {
        askedPorts.append(name);
        return QSerialPortInfo();
    }

    QStringList printers;
    QStringList ports;
    mutable QStringList askedPorts;
};
