// The page state behind every paging footer: where each button goes from a page, in both ways a
// list's buttons act, on an empty list, and after the total or the typed page size changed.
#include "core/ReportPaging.h"
#include "support/testsetup.h"

#include <QtTest>

using ReportPaging::PageState;
using ReportPaging::Presses;

Q_DECLARE_METATYPE(ReportPaging::Presses)

namespace {

// The target of a button, 0 when it does nothing.
int target(const PageState &state, const QString &button, int page, int typedSize)
{
    std::optional<int> to;
    if (button == QLatin1String("first"))
        to = state.first(page);
    else if (button == QLatin1String("previous"))
        to = state.previous(page, typedSize);
    else if (button == QLatin1String("next"))
        to = state.next(page, typedSize);
    else if (button == QLatin1String("last"))
        to = state.last(page, typedSize);
    else
        to = state.typed(page, typedSize);
    return to.value_or(0);
}

} // namespace

class TestPageState : public QObject
{
    Q_OBJECT

private slots:
    void fresh()
    {
        const PageState state;
        QCOMPARE(state.total(), 0);
        QCOMPARE(state.pageCount(), 1);
    }

    // presses; the total and page size the shown page was asked with; the page and page size
    // typed now; the button; where it goes (0: nowhere).
    void targets_data()
    {
        QTest::addColumn<Presses>("presses");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("shownSize");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("typedSize");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("to");

        auto moving = [](const char *name, int total, int shownSize, int page, int typedSize,
                          const char *button, int to) {
            QTest::newRow(name) << Presses::OnlyWhenTheyMove << total << shownSize << page
                                << typedSize << QString::fromLatin1(button) << to;
        };
        auto always = [](const char *name, int total, int shownSize, int page, int typedSize,
                          const char *button, int to) {
            QTest::newRow(name) << Presses::Always << total << shownSize << page << typedSize
                                << QString::fromLatin1(button) << to;
        };

        // 25 rows of 10: pages 1 to 3.
        moving("first from 1", 25, 10, 1, 10, "first", 0);
        moving("first from 3", 25, 10, 3, 10, "first", 1);
        moving("previous from 1", 25, 10, 1, 10, "previous", 0);
        moving("previous from 2", 25, 10, 2, 10, "previous", 1);
        moving("next from 2", 25, 10, 2, 10, "next", 3);
        moving("next from the last", 25, 10, 3, 10, "next", 0);
        moving("next beyond the last", 25, 10, 9, 10, "next", 0);
        moving("last from 1", 25, 10, 1, 10, "last", 3);
        moving("last from the last", 25, 10, 3, 10, "last", 0);
        moving("typed beyond the last", 25, 10, 9, 10, "typed", 3);
        moving("typed 0", 25, 10, 0, 10, "typed", 1);
        // An empty list has one page and nowhere to go.
        moving("empty: first", 0, 10, 1, 10, "first", 0);
        moving("empty: previous", 0, 10, 1, 10, "previous", 0);
        moving("empty: next", 0, 10, 1, 10, "next", 0);
        moving("empty: last", 0, 10, 1, 10, "last", 0);
        // The page size changed since: the pages it makes bound the targets; 下一页 still acts
        // on the page count shown.
        moving("size 5: last", 25, 10, 1, 5, "last", 5);
        moving("size 5: previous beyond", 25, 10, 9, 5, "previous", 5);
        moving("size 50: next within the shown count", 25, 10, 2, 50, "next", 1);
        moving("size 50: last", 25, 10, 2, 50, "last", 1);
        moving("size 0: last", 25, 10, 2, 0, "last", 1);

        always("always: first from 1", 25, 10, 1, 10, "first", 1);
        always("always: previous from 1", 25, 10, 1, 10, "previous", 1);
        always("always: previous from 2", 25, 10, 2, 10, "previous", 1);
        always("always: next from the last", 25, 10, 3, 10, "next", 3);
        always("always: next from 0", 25, 10, 0, 10, "next", 1);
        always("always: last from the last", 25, 10, 3, 10, "last", 3);
        always("always: empty next", 0, 10, 1, 10, "next", 1);
        always("always: size 5: next from 3", 25, 10, 3, 5, "next", 4);
    }
    void targets()
    {
        QFETCH(Presses, presses);
        QFETCH(int, total);
        QFETCH(int, shownSize);
        QFETCH(int, page);
        QFETCH(int, typedSize);
        QFETCH(QString, button);
        PageState state(presses);
        state.showPage(total, shownSize);
        QTEST(target(state, button, page, typedSize), "to");
    }

    // What a shown page leaves: the total and the page count it makes with the page size asked.
    void shownPage_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("pageCount");
        QTest::newRow("none") << 0 << 10 << 1;
        QTest::newRow("one row") << 1 << 10 << 1;
        QTest::newRow("exactly full") << 30 << 10 << 3;
        QTest::newRow("one over") << 31 << 10 << 4;
        QTest::newRow("size 0") << 31 << 0 << 1;
    }
    void shownPage()
    {
        QFETCH(int, total);
        QFETCH(int, size);
        PageState state;
        state.showPage(total, size);
        QCOMPARE(state.total(), total);
        QTEST(state.pageCount(), "pageCount");
    }

    // The count changes between pages: the next page shown replaces it, and clearing forgets it.
    void countChanges()
    {
        PageState state;
        state.showPage(25, 10);
        QCOMPARE(state.next(2, 10), std::optional<int>(3));
        state.showPage(15, 10); // rows went away meanwhile
        QCOMPARE(state.pageCount(), 2);
        QCOMPARE(state.next(2, 10), std::optional<int>());
        QCOMPARE(state.last(1, 10), std::optional<int>(2));
        state.showPage(45, 10); // and came back
        QCOMPARE(state.next(2, 10), std::optional<int>(3));
        QCOMPARE(state.last(2, 10), std::optional<int>(5));

        state.clear();
        QCOMPARE(state.total(), 0);
        QCOMPARE(state.pageCount(), 1);
        QCOMPARE(state.next(1, 10), std::optional<int>());
        QCOMPARE(state.last(2, 10), std::optional<int>(1));
    }
};

POS_TEST_GUILESS_MAIN(TestPageState)

#include "tst_pagestate.moc"
