// What every test executable shares: its application object, the till's compiled-in resources,
// and, for tests that look at it, the till's daily log.
//
// Every tests/<area>/tst_*.cpp ends with one of the main macros below instead of QtTest's own:
//     POS_TEST_GUILESS_MAIN(TestIds)      a QCoreApplication (no widgets)
//     POS_TEST_MAIN(TestMessage)          a QApplication, set up as QTEST_MAIN does
//     POS_TEST_APP_MAIN(TestLogin)        the till's own application object, POS_App
// A test of the widget-free library alone includes support/guilesssetup.h instead (see there).
// A test that must do something before the application object exists writes its own main and
// ends it with TestSetup::run<Application, TestObject>(argc, argv).
#pragma once

#include "session/POS_App.h"
#include "support/guilesssetup.h"

#include <QApplication>

namespace TestSetup {

template<> struct SetUpAsWidgetTest<QApplication> : std::true_type
{
};

} // namespace TestSetup

#define POS_TEST_MAIN(TestObject) POS_TEST_MAIN_WITH(QApplication, TestObject)
#define POS_TEST_APP_MAIN(TestObject) POS_TEST_MAIN_WITH(POS_App, TestObject)
