// What every test executable shares: its application object, the till's compiled-in resources,
// and, for tests that look at it, the till's daily log.
//
// Every tests/<area>/tst_*.cpp ends with one of the main macros below instead of QtTest's own:
//     POS_TEST_GUILESS_MAIN(TestIds)      a QCoreApplication (no widgets)
//     POS_TEST_MAIN(TestMessage)          a QApplication, set up as QTEST_MAIN does
//     POS_TEST_APP_MAIN(TestLogin)        the till's own application object, POS_App
// A test that must do something before the application object exists writes its own main and
// ends it with TestSetup::run<Application, TestObject>(argc, argv).
#pragma once

#include "core/Money.h"
#include "session/POS_App.h"

#include <QApplication>
#include <QCoreApplication>
#include <QtTest>

#include <type_traits>

namespace TestSetup {

// Registers the pictures, the pinyin table and the region trees compiled into the till's library,
// as the till does at start. Done by every main below; registering again changes nothing.
void initResources();

// From now on critical messages go to the till's daily log in the application directory, as in the
// till itself (tests read it with TempAppDir::logBytes). Call it from initTestCase (or init):
// QtTest installs its own handler when the run starts and puts the earlier one back when it ends.
void logToDailyFile();

// Builds the application object, registers the resources and runs the test object.
template<typename Application, typename TestObject> int run(int argc, char **argv)
{
    Application app(argc, argv);
    if constexpr (std::is_same_v<Application, QApplication>)
        app.setAttribute(Qt::AA_Use96Dpi, true); // as QTEST_MAIN does
    initResources();
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace TestSetup

// How QCOMPARE shows an amount that differs: its label text.
inline char *toString(const Money &money)
{
    return QTest::toString(money.text());
}

namespace QTest {

// An amount against the yuan number a record holds, or against its label text.
inline bool qCompare(const Money &actual, double expected, const char *actualText,
    const char *expectedText, const char *file, int line)
{
    return qCompare(actual.toYuan(), expected, actualText, expectedText, file, line);
}
inline bool qCompare(const Money &actual, const QString &expected, const char *actualText,
    const char *expectedText, const char *file, int line)
{
    return qCompare(actual.text(), expected, actualText, expectedText, file, line);
}

} // namespace QTest

#define POS_TEST_MAIN_WITH(Application, TestObject)                                                \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return TestSetup::run<Application, TestObject>(argc, argv);                                \
    }

#define POS_TEST_GUILESS_MAIN(TestObject) POS_TEST_MAIN_WITH(QCoreApplication, TestObject)
#define POS_TEST_MAIN(TestObject) POS_TEST_MAIN_WITH(QApplication, TestObject)
#define POS_TEST_APP_MAIN(TestObject) POS_TEST_MAIN_WITH(POS_App, TestObject)
