/*
 * Sets up a sales screen for tests. The constructor puts the global settings and a session with
 * terminal, shop and user in place, open() builds the window and lets its posted work run, and the
 * accessors read its list strips and goods grid by object name. The destructor drops the window
 * before clearing the settings.
 */
#include "support/salesscreenfixture.h"

#include "config/PosConfig.h"
#include "sales/CustomTableItemWidget2.h"
#include "session/POS_App.h"
#include "session/SalesScreenServices.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

namespace {

void setSession(bool salesPerson)
{
    POS_App *app = POS_App::instance();
    app->setPosDetail(PosDetail(QJsonObject {
        { "pos",
            QJsonObject { { "id", "12" }, { "shopId", "31" }, { "posNumber", "0000000042" } } },
        { "shop", QJsonObject { { "id", "31" }, { "name", "人民路店" } } },
        { "setting", QJsonObject { { "enableSalesPerson", salesPerson } } } }));
    app->setPassport(Passport(QJsonObject { { "userName", "张三" } }));
}

} // namespace

void settleEvents()
{
    // Ten rounds, so events posted while earlier ones are handled are delivered too.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

POS_Dlg_Main2 *registeredSalesScreen()
{
    SalesScreenServices *services = salesScreenServices();
    // Null when no services are registered or the main window is no POS_Dlg_Main2.
    return services ? qobject_cast<POS_Dlg_Main2 *>(services->mainWindow()) : nullptr;
}

SalesScreenFixture::SalesScreenFixture(const QJsonObject &settings, bool salesPerson)
{
    POS_SETTINGS_OBJECT = settings;
    setSession(salesPerson);
}

SalesScreenFixture::~SalesScreenFixture()
{
    // The window goes first, while the settings it was built with are still in place.
    window.reset();
    POS_SETTINGS_OBJECT = QJsonObject();
}

POS_Dlg_Main2 *SalesScreenFixture::open(const QString &shift)
{
    window = std::make_unique<POS_Dlg_Main2>(shift);
    settleEvents();
    return window.get();
}

POS_Dlg_Main2 *SalesScreenFixture::openAt(const QSize &size)
{
    open();
    window->showNormal();
    window->resize(size);
    settleEvents();
    return window.get();
}

QListWidget *SalesScreenFixture::strip(const char *name) const
{
    return get<QListWidget>(name);
}

QTableWidget *SalesScreenFixture::grid() const
{
    return get<QTableWidget>("tableWidget");
}

QStringList SalesScreenFixture::texts(const char *stripName) const
{
    QStringList list;
    const QListWidget *items = strip(stripName);
    for (int i = 0; i < items->count(); ++i)
        list << items->item(i)->text();
    return list;
}

QString SalesScreenFixture::selected(const char *stripName) const
{
    const QList<QListWidgetItem *> items = strip(stripName)->selectedItems();
    // Only the first selected item counts; the text is empty when none is selected.
    return items.isEmpty() ? QString() : items.first()->text();
}

QStringList SalesScreenFixture::tileNames() const
{
    QStringList names;
    const QTableWidget *table = grid();
    // Cells are walked row by row: with 3 columns, k = 4 is row 1, column 1; cells without a tile
    // or with empty item info are skipped.
    for (int k = 0; k < table->rowCount() * table->columnCount(); ++k) {
        const auto *tile = qobject_cast<CustomTableItemWidget2 *>(
            table->cellWidget(k / table->columnCount(), k % table->columnCount()));
        if (tile && !tile->itemInfo().isEmpty())
            names << tile->itemInfo().text("NAME");
    }
    return names;
}

QPushButton *SalesScreenFixture::pageButton(const char *name) const
{
    const QTableWidget *table = grid();
    // The paging buttons are looked for in the bottom-right cell; the result is null when that
    // cell holds no widget.
    QWidget *last = table->cellWidget(table->rowCount() - 1, table->columnCount() - 1);
    return last ? last->findChild<QPushButton *>(QString::fromLatin1(name)) : nullptr;
}

int SalesScreenFixture::pageIndex() const
{
    // A missing property reads 0.
    return grid()->property("property_page_index").toInt();
}
