// What every test executable shares, without widgets: its application object, the till's
// compiled-in resources, and, for tests that look at it, the till's daily log.
//
// A test of the widget-free library alone includes this header instead of support/testsetup.h and
// ends with POS_TEST_GUILESS_MAIN(TestObject) (a QCoreApplication). It then links only the
// widget-free library and the widget-free test support (tests/CMakeLists.txt), and compiles without
// the widget headers on its include path: a widget in such a test fails its build. support/
// testsetup.h adds the mains with a QApplication or the till's POS_App.
// A test that must do something before the application object exists writes its own main and
// ends it with TestSetup::run<Application, TestObject>(argc, argv).
#pragma once

#include "core/Money.h"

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

// Whether an application type is set up as QTEST_MAIN sets up a QApplication (96 dpi);
// support/testsetup.h says so for QApplication.
template<typename Application> struct SetUpAsWidgetTest : std::false_type
{
};

// Builds the application object, registers the resources and runs the test object.
template<typename Application, typename TestObject> int run(int argc, char **argv)
{
    Application app(argc, argv);
    if constexpr (SetUpAsWidgetTest<Application>::value)
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true); // as QTEST_MAIN does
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
