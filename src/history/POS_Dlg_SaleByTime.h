// How much of each item was sold over a range of whole days, optionally for one order channel, one
// item or one retail category, largest quantity first, from the orders stored on this till; the
// list can be printed on the receipt printer. The recent-orders list opens it.
//
// The filters' choices and the sums (SaleByTime, widget-free) are read on a worker of the global
// thread pool with the values taken from the form, while the window stays live behind a grey
// label; it goes on when the worker's result is in. The dialog cannot be ended while a worker
// runs: a close or Esc meanwhile is ignored.
#pragma once

#include "history/SaleByTime.h"
#include "storage/salesqueries.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QPointer>
#include <QVector>

#include <memory>

class QLabel;

namespace Ui {
class POS_Dlg_SaleByTime_Class;
}

class POS_Dlg_SaleByTime : public QDialog
{
    Q_OBJECT

public:
    explicit POS_Dlg_SaleByTime(QWidget *parent = nullptr);
    ~POS_Dlg_SaleByTime() override;

    // Whether a search is under way (its worker started, its rows not yet shown).
    bool isSearching() const { return searching; }

public slots:
    // Ignored while a search is under way.
    void done(int result) override;

signals:
    // A search's rows are in (GUI thread), before they are shown.
    void sign_thead_end();

protected slots:
    void on_btn_search_clicked();
    void slot_singleShot();
    void on_btn_cancel_clicked();
    void on_btn_print_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // What a worker read: the filters' choices, or a search's rows.
    struct Choices
    {
        SqlResult result;
        QVector<CatalogueChoice> items;
        QVector<CatalogueChoice> categories;
    };
    struct Search
    {
        SqlResult result;
        QVector<SaleByTime::Row> rows;
    };

    void showChoices(const Choices &choices);
    void showWait(const QString &text);
    void removeWait();
    void showRows(const Search &search);

    std::unique_ptr<Ui::POS_Dlg_SaleByTime_Class> ui;
    QPointer<QLabel> waitLabel;
    bool filling = false;
    bool searching = false;
    QFutureWatcher<Choices> choicesWatcher;
    QFutureWatcher<Search> searchWatcher;
};
