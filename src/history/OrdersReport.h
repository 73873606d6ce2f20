// The cloud's orders report without widgets: the request one page query sends, which members a
// typed member text finds, what a page reply shows and the texts of a row. The dialog only reads
// its fields, calls these and shows what they give; its paging is the footer's.
#pragma once

#include "records/MemberRecords.h"
#include "records/ReportRecords.h"

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

namespace OrdersReport {

// What one page query asks for, as the form and the terminal record give it.
struct Query
{
    QDate start;
    QDate stop;
    QString shiftName; // the shift box's text: "全部", "早班", "中班", "晚班"
    QString orderNumber; // as typed
    QString memberId; // of the resolved member; empty: no member filter
    QString salesPersonId; // the chosen clerk's "userId"; ignored unless salesPersonChosen
    bool salesPersonChosen = false;
    QString posId;
    QString operatingUnitId;
    int pageSize = 10;
    int pageNumber = 1;
};
OrderReportFindRequest buildRequest(const Query &query);

// Whether a member picked from the choice list may filter the query: its id is a non-zero number.
bool isUsableChoice(const NativeMember &member);

// The texts of columns 1 to 9 of a row: time, shift name, order number, type, sales person,
// member name and number (two lines), total amount and points (two lines), amount paid, summary.
// Amounts show two decimals, points at most two decimals without trailing zeros, never
// with an exponent.
QStringList rowTexts(const OrderReport &row);

// What an order page reply shows: "totalCount" (0 when missing or no integer), the page count of
// that total with the page size read now, the page field (brought back to the last page when it
// lies beyond it; the rows stay those the cloud gave) and the rows in reply order.
struct Page
{
    int total = 0;
    int pageCount = 1;
    int pageNumber = 1;
    QVector<OrderReport> rows;
};
Page readPage(const QJsonObject &reply, int pageSize, int pageNumber);

} // namespace OrdersReport
