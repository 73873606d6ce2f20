// A sales screen over a prepared database in a throw-away application directory, for the tests of
// the window. The session holds a terminal record (shop "31" "人民路店", terminal "0000000042") and
// the cashier "张三"; the local POS settings are the object given. Create the goods through
// `catalogue` before open().
#pragma once

#include "sales/POS_Dlg_Main2.h"
#include "support/seededcatalogue.h"
#include "support/tempappdir.h"

#include <QJsonObject>
#include <QSize>
#include <QStringList>
#include <QWidget>
#include <memory>

class QListWidget;
class QPushButton;
class QTableWidget;

// Lets the layout, the posted resizes and the queued narrowing of the goods area run to their end.
void settleEvents();

// The sales screen as the parts below it reach it (the services it registers); null while there is
// none.
POS_Dlg_Main2 *registeredSalesScreen();

class SalesScreenFixture
{
public:
    explicit SalesScreenFixture(
        const QJsonObject &settings = QJsonObject(), bool salesPerson = false);
    ~SalesScreenFixture();

    POS_Dlg_Main2 *open(const QString &shift = QStringLiteral("EARLY"));
    // The window as a normal window of the given size.
    POS_Dlg_Main2 *openAt(const QSize &size);

    // The window's widget of that object name (a warning when there is none).
    template<class T = QWidget> T *get(const char *name) const
    {
        T *widget = window->findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qWarning("no widget %s", name);
        return widget;
    }
    QListWidget *strip(const char *name) const;
    QTableWidget *grid() const;
    // The texts of a category strip, and the first selected one.
    QStringList texts(const char *stripName) const;
    QString selected(const char *stripName) const;
    // The goods names on the grid's tiles, in cell order, up to the last filled one.
    QStringList tileNames() const;
    // A button of the page form in the grid's last cell.
    QPushButton *pageButton(const char *name) const;
    int pageIndex() const;

    TempAppDir dir;
    SeededCatalogue catalogue;
    std::unique_ptr<POS_Dlg_Main2> window;
};
