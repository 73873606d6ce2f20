// The day-turnover printout of the reports: the day, the shop, the order count, the average per
// order and the print time, then the day's amounts by kind, on the main receipt printer's
// settings ("mainPrint").
#pragma once

#include <QJsonObject>
#include <QString>

// The average per order with two decimals; "0.00" for a day without orders.
QString averagePerOrder(double revenueAmount, int orderCount);

// Prints the summary of the day-turnover report ("orderTime", "orderCount" and the amounts in
// yuan) on the named printer (empty: the default printer); missing values print as empty texts or
// 0.00. False when the printer could not be opened or did not take the job (logged).
bool drawDayTurnover(const QString &printerName, const QJsonObject &summary);
