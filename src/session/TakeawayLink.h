// What the settings and the sales screen ask of the link with the takeaway aggregator program
// (takeaway/POS_FM): connecting (listening for pushed orders and announcing the shop to the
// aggregator), disconnecting, and whether the aggregator accepted the announcement. The sales
// screen owns the one link of the process and hands it out through SalesScreenServices.
#pragma once

#include <QHostAddress>
#include <QObject>

class TakeawayLink : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~TakeawayLink() override;

    // (Re)connects to the aggregator and announces the shop; starts listening for its orders.
    // The address and port are ignored: the aggregator is on this PC at the "fmPort" setting.
    virtual void connectFM(const QHostAddress &address, quint16 port) = 0;
    // Drops the connection and stops taking orders.
    virtual void disconnectFM() = 0;
    // The aggregator accepted the latest announcement.
    virtual bool isConnected() const = 0;

signals:
    // The connection's state or the accepted flag changed; read isConnected().
    void linkStateChanged();
};
