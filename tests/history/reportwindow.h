// The report windows' widgets found by object name, read and pressed as a cashier would, for the
// tests of the orders report, the stock query and the sales by time.
#pragma once

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStyle>
#include <QTreeWidget>
#include <QWidget>
#include <QtTest>

namespace ReportWindow {

// The named child; a missing one ends the test run, as the form is broken then.
template<class Widget> Widget *child(QWidget &dialog, const char *name)
{
    auto *widget = dialog.findChild<Widget *>(QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

// The text of the named line edit or label.
inline QString text(QWidget &dialog, const char *name)
{
    if (auto *edit = dialog.findChild<QLineEdit *>(QLatin1String(name)))
        return edit->text();
    return child<QLabel>(dialog, name)->text();
}

inline void click(QWidget &dialog, const char *name)
{
    QTest::mouseClick(child<QPushButton>(dialog, name), Qt::LeftButton);
}

// The paging fields as shown: "page|total|pages".
inline QString paging(QWidget &dialog)
{
    return text(dialog, "lineEdit_pageNumber") + "|" + text(dialog, "label_totalCount") + "|"
        + text(dialog, "label_pageTotalNumber");
}

// The columns of a paging-button table: the page typed into the page field and the page size
// before the press, the button, the page asked for (-1: no call), the paging fields afterwards
// ("page|total|pages"), the first row shown afterwards (empty: none) and the page-size message
// (empty: none).
inline void addPagingColumns()
{
    QTest::addColumn<QString>("typedPage");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("message");
}

inline void addPagingRow(const char *name, const QString &typedPage, const QString &size,
    const QString &button, int asked, const QString &fields, const QString &first,
    const QString &message = QString())
{
    QTest::newRow(name) << typedPage << size << button << asked << fields << first << message;
}

// Whether the list shows the cell's text of a top-level row whole, not cut short with "…": empty
// when it does, else what it needs and what it has. The list draws a text inside the cell less a
// margin at each side, and the first column also less the room of the branch marks.
inline QString cutText(const QTreeWidget &tree, const QTreeWidgetItem *item, int column)
{
    const QString shown = item->text(column);
    const QFont font
        = item->data(column, Qt::FontRole).isValid() ? item->font(column) : tree.font();
    const int margin = tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1;
    const int needed = QFontMetrics(font).horizontalAdvance(shown) + 2 * margin;
    int room = tree.columnWidth(column);
    const int treeColumn = tree.treePosition();
    const bool branches
        = treeColumn < 0 ? tree.header()->visualIndex(column) == 0 : column == treeColumn;
    if (branches && tree.rootIsDecorated())
        room -= tree.indentation();
    if (needed <= room)
        return QString();
    return QStringLiteral("\"%1\" needs %2 pixels, has %3").arg(shown).arg(needed).arg(room);
}

} // namespace ReportWindow
