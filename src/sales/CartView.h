// The cart as the sales screen's tree widget shows it. It follows the cart model's signals: one
// top-level row per order line (caption label, price marks, amount text, delete button) and, under
// a split group's last row, the group's subtotal row. It also reads the cart's selection for the
// model and arms the rows' delete buttons. The model owns the lines; each row keeps a copy of its
// line in column 0 (role 257) only for what reads the tree.
#pragma once

#include "orders/CartModel.h"
#include "records/MemberRecords.h"

#include <QObject>
#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class CartView : public QObject
{
    Q_OBJECT

public:
    // Item data roles of a cart row.
    static const int LINE_ROLE = Qt::UserRole + 1; // column 0: the line's JSON object
    static const int DELETE_ARMED_ROLE = Qt::UserRole + 4; // column 3: delete pressed once

    // deleteReceiver's slot_order_line_deleted() gets every delete button's clicks; memberLevel
    // gives the level of the member logged in, for the member-price mark.
    CartView(QTreeWidget *tree, CartModel *cart, QObject *deleteReceiver,
        std::function<MemberLevel()> memberLevel);

    QTreeWidgetItem *row(int index) const;
    // The top-level index of an item; -1 for a subtotal row or an item not in the cart.
    int indexOf(QTreeWidgetItem *item) const;
    // The first selected item as the model sees it.
    CartSelection selection() const;
    // The top-level index of the first selected item; -1 when none, or when it is a subtotal row.
    int selectedRow() const;
    // Makes the row the current and only selected one.
    void select(int index);
    // Scrolls the row into view when the cart has a scroll bar.
    void scrollTo(int index);

    // A delete button was pressed: a second press within a second deletes its row through the
    // model (true), a first press arms it for one second (false).
    bool pressDelete(QPushButton *button);
    bool isDeleteArmed(int index) const;

    // The subtotal label's text for a group's amount text.
    static QString subtotalCaption(const QString &amountText);

private slots:
    void insertRow(int index);
    void updateRow(int index);
    void removeRow(int index);
    void updateSubtotal(int index);
    void clearRows();

private:
    int rowOfButton(const QPushButton *button) const;
    // A mark holder of the given height as the row's column-1 widget.
    QWidget *newMarkHolder(QTreeWidgetItem *item, int height);
    // Adds the coupon ("COUPON") or member-price ("MEMBER") mark once.
    void addPriceMark(QTreeWidgetItem *item, const char *kind);
    bool showsMemberPrice(const OrderLineCreateRequest &line) const;
    int captionWidth() const;

    QTreeWidget *m_tree;
    CartModel *m_cart;
    QObject *m_deleteReceiver;
    std::function<MemberLevel()> m_memberLevel;
};
