// A stand-in for the real slips that records every print call and prints nothing. While it lives
// it is the slip printing in use. Each call keeps a copy of the record as it was handed over.
#pragma once

#include "printing/PrintLabel.h"
#include "printing/ReceiptPrinter.h"
#include "printing/SlipPrinting.h"

#include <QVector>
#include <stdexcept>

class RecordingSlipPrinting : public SlipPrinting
{
public:
    struct Call
    {
        QString slip; // "printOrderReceipt", "printSplitReceipt", ... as called
        QString printerName;
        ReceiptPrinter receipt;
        QJsonObject billSettings;
        QJsonObject nutrition; // printNutritionReceipt only
        QJsonObject item; // printShelfLabel only: the item record
        QStringList labelFields; // printShelfLabel only: the template's fields with a position
        QJsonObject summary; // printDayTurnover only
        QVector<SaleByTimeRow> saleRows; // printSaleByTimeReport only
        QVector<ItemBalanceReport> stockRows; // printInventory only
    };

    RecordingSlipPrinting() { SlipPrinting::setCurrent(this); }
    ~RecordingSlipPrinting() override { SlipPrinting::setCurrent(nullptr); }
    RecordingSlipPrinting(const RecordingSlipPrinting &) = delete;
    RecordingSlipPrinting &operator=(const RecordingSlipPrinting &) = delete;

    bool printOrderReceipt(ReceiptPrinter &receipt, const QString &printerName,
        const QJsonObject &billSettings) override
    {
        return record(QStringLiteral("printOrderReceipt"), receipt, printerName, billSettings);
    }
    bool printSplitReceipt(ReceiptPrinter &receipt, const QString &printerName,
        const QJsonObject &billSettings) override
    {
        return record(QStringLiteral("printSplitReceipt"), receipt, printerName, billSettings);
    }
    bool printKitchenTickets(ReceiptPrinter &receipt, const QString &printerName,
        const QJsonObject &billSettings) override
    {
        return record(QStringLiteral("printKitchenTickets"), receipt, printerName, billSettings);
    }
    bool printOrderLineLabel(ReceiptPrinter &receipt, const QString &printerName,
        const QJsonObject &billSettings) override
    {
        return record(QStringLiteral("printOrderLineLabel"), receipt, printerName, billSettings);
    }
    bool printRechargeReceipt(ReceiptPrinter &receipt, const QString &printerName,
        const QJsonObject &billSettings) override
    {
        return record(QStringLiteral("printRechargeReceipt"), receipt, printerName, billSettings);
    }
    bool printNutritionReceipt(ReceiptPrinter &receipt, const QString &printerName,
        const QJsonObject &billSettings, const QJsonObject &nutrition) override
    {
        return record(
            QStringLiteral("printNutritionReceipt"), receipt, printerName, billSettings, nutrition);
    }

    bool printDayTurnover(const QString &printerName, const QJsonObject &summary) override
    {
        Call call = newCall(QStringLiteral("printDayTurnover"), printerName);
        call.summary = summary;
        return keep(call);
    }
    bool printSaleByTimeReport(
        const QString &printerName, const QVector<SaleByTimeRow> &rows) override
    {
        Call call = newCall(QStringLiteral("printSaleByTimeReport"), printerName);
        call.saleRows = rows;
        return keep(call);
    }
    bool printInventory(const QString &printerName, const QVector<ItemBalanceReport> &rows) override
    {
        Call call = newCall(QStringLiteral("printInventory"), printerName);
        call.stockRows = rows;
        return keep(call);
    }

    bool printShelfLabel(
        const PrintLabel &label, const QJsonObject &item, const QString &printerName) override
    {
        Call call = newCall(QStringLiteral("printShelfLabel"), printerName);
        call.item = item;
        for (const QString &name : PrintLabel::fieldNames()) {
            const LabelField &field = label.field(name);
            if (field.x != 0 || field.y != 0)
                call.labelFields.append(name);
        }
        return keep(call);
    }

    // The slips called so far, in order.
    QStringList slips() const
    {
        QStringList names;
        for (const Call &call : calls)
            names.append(call.slip);
        return names;
    }

    QVector<Call> calls;
    // What every call answers.
    bool result = true;
    // When set, every call throws a std::runtime_error with this text (after it is recorded), as
    // a printer whose driver or storage fails midway does.
    QString throwText;

private:
    static Call newCall(const QString &slip, const QString &printerName)
    {
        Call call;
        call.slip = slip;
        call.printerName = printerName;
        return call;
    }
    bool keep(const Call &call)
    {
        calls.append(call);
        if (!throwText.isEmpty())
            throw std::runtime_error(throwText.toStdString());
        return result;
    }
    bool record(const QString &slip, const ReceiptPrinter &receipt, const QString &printerName,
        const QJsonObject &billSettings, const QJsonObject &nutrition = QJsonObject())
    {
        Call call = newCall(slip, printerName);
        call.receipt = receipt;
        call.billSettings = billSettings;
        call.nutrition = nutrition;
        return keep(call);
    }
};
