// The shop's stock from the cloud, one page at a time, filtered by item name and number, operating
// unit and storeroom; one storeroom's stock can be printed as a stocktake sheet. It loads the
// operating units of the shop's legal entity and their storerooms while it is built; when either
// load fails, exec() returns 0 without showing the window. What is offered, sent and shown comes
// from StockQuery (widget-free); the window only shows it.
#pragma once

#include "dialogs/PagedDialog.h"

#include <QJsonObject>
#include <QStringList>
#include <QVector>
#include <memory>

class POS_Http;

namespace StockQuery {
struct Filter;
}

namespace Ui {
class POS_Dlg_Query_Inventory;
}

class POS_Dlg_Query_Inventory : public PagedDialog
{
    Q_OBJECT

public:
    explicit POS_Dlg_Query_Inventory(QWidget *parent = nullptr);
    ~POS_Dlg_Query_Inventory() override;

    // 0 at once, without showing, when a list could not be loaded.
    int exec() override;
    // Loads page `page` of the filtered stock into the list.
    void findByPage(int page) override;

    bool hasLoadFailed() const { return loadFailed; }

protected slots:
    void on_btn_search_clicked();
    void on_comboBox_operatingUnit_currentTextChanged(const QString &text);
    void on_comboBox_storeroom_currentIndexChanged(int index);
    void on_btn_print_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadLists();
    // The call's failure as the cashier meets it: the log line and the message.
    void reportFailure(const QString &message, const POS_Http *http);
    // The page size, or 0 after telling the cashier why it is refused.
    int checkedPageSize();
    StockQuery::Filter filter() const;

    bool loadFailed = false;
    QString legalEntityId;
    QStringList operatingUnitIds;
    QVector<QJsonObject> storerooms;
    std::unique_ptr<Ui::POS_Dlg_Query_Inventory> ui;
};
