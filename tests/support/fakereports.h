// The reports side of a shop on a FakeCloud: the orders the cloud keeps for its terminals and the
// shop's stock, answered a page at a time as the cloud does.
//
//   "api.pos.order.find.report"                  the stored order rows whose "posId" (when a row
//                                                has one) is the request's and whose
//                                                "orderTimeDisplay" (when readable) lies within
//                                                "transactionStartTime" and "transactionEndTime"
//                                                (each when sent), page "pageNumber" of
//                                                "pageSize" rows (page 1 first), with
//                                                "totalCount" unless left out (setLeaveOutTotal);
//   "api.pos.humanresource.operatingUnit.find"   every operating unit;
//   "api.pos.inventory.storeroom.search"         every storeroom;
//   "api.pos.inventory.itemBalanceReport.find"   the stock rows matching "storeroomId",
//                                                "operatingUnitIds" (a JSON array text), and
//                                                "itemName"/"itemNumber" (contained, as typed),
//                                                paged as above; "pageSize" 0 answers every row.
//
// Stock rows carry "storeroomId" and "operatingUnitId" beside the texts the till shows, so that
// the filters can be applied.
//
//     FakeReports reports(cloud);
//     reports.setOrders({ FakeReports::order("A1", 12.5) });
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <memory>

class FakeCloud;

class FakeReports
{
public:
    static const QString ORDERS_METHOD;
    static const QString UNITS_METHOD;
    static const QString STOREROOMS_METHOD;
    static const QString STOCK_METHOD;

    explicit FakeReports(FakeCloud &cloud);

    // An order row as the report lists it, with the given number and total amount.
    static QJsonObject order(const QString &orderNumber, double totalAmount);
    static QJsonObject unit(const QString &id, const QString &legalEntityId, const QString &name);
    static QJsonObject storeroom(const QString &id, const QString &unitId, const QString &name);
    static QJsonObject stock(const QString &number, const QString &name, double quantity,
        const QString &storeroomId, const QString &unitId);

    void setOrders(const QJsonArray &rows);
    void setLeaveOutTotal(bool leaveOut);
    void setUnits(const QJsonArray &rows);
    void setStorerooms(const QJsonArray &rows);
    void setStock(const QJsonArray &rows);

    // The demo shop's reports for the runnable fake cloud: a few orders of its terminal, five of
    // them of today by the till's clock (PosClock) and the others of the days before, its
    // operating unit with a second one of the same legal entity, two storerooms and their stock of
    // the demo catalogue's goods.
    void addDemoReports();

private:
    struct State;
    std::shared_ptr<State> m_state;
};
