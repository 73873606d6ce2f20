// Precompiled header of the test support library and every test: the Qt headers nearly every test
// includes. QtTest's whole-module header (which brings all of Qt Core) is included by every test;
// those of QtWidgets and QtGui cost more to load into each file than they save, so only their
// common classes are here.
#pragma once
#ifdef __cplusplus
#include <QByteArray>
#include <QDateTime>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QVariant>
#include <QVector>
#include <QWidget>
#include <QtTest>
#endif
