// Precompiled header of the tests.
#pragma once
#ifdef __cplusplus
#include <QtCore>
#include <QtGui>
#include <QtTest>
#include <QtWidgets>
#endif
