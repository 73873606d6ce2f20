// How much of each item was sold over a range of whole days, optionally for one order channel, one
// item or one retail category, largest quantity first, from the orders stored on this till; the
// list can be printed on the receipt printer. The recent-orders list opens it.
//
// The sums (SaleByTime, widget-free) run on a worker of the global thread pool with the values
// taken from the form, while the window waits behind a grey label. The dialog cannot be ended
// while its worker runs: a close or Esc meanwhile is ignored.
#pragma once

#include "history/SaleByTime.h"

#include <QDialog>
#include <QPointer>
#include <QRunnable>
#include <QVector>

#include <memory>

class QLabel;

namespace Ui {
class POS_Dlg_SaleByTime_Class;
}

class POS_Dlg_SaleByTime : public QDialog, public QRunnable
{
    Q_OBJECT

public:
    explicit POS_Dlg_SaleByTime(QWidget *parent = nullptr);
    ~POS_Dlg_SaleByTime() override;

    // The worker: the sums of the filter taken by the last search, on a pool thread.
    void run() override;

    // Whether a search is under way (its worker started, its rows not yet shown).
    bool isSearching() const { return searching; }

public slots:
    // Ignored while a search is under way.
    void done(int result) override;

signals:
    void sign_thead_end();

protected slots:
    void on_btn_search_clicked();
    void slot_singleShot();
    void on_btn_cancel_clicked();
    void on_btn_print_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Worker;

    void showWait(const QString &text);
    void removeWait();
    void showRows();

    std::unique_ptr<Ui::POS_Dlg_SaleByTime_Class> ui;
    QPointer<QLabel> waitLabel;
    bool searching = false;
    // What the worker reads and writes; the GUI thread touches it only while no worker runs.
    SaleByTime::Filter filter;
    QVector<SaleByTime::Row> rows;
    SqlResult searchResult;
    // Shared with a running worker, which may still be leaving run() after its signal.
    std::shared_ptr<Worker> worker;
};
