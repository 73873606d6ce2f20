/*
 * Builds app/log, app/temp and work under a temporary folder, points the till's executable
 * directory at app and the process's current directory at work, and resets Deploy. The destructor
 * restores the old current directory, clears the override and resets Deploy again.
 */
#include "support/tempappdir.h"

#include "core/clock.h"
#include "core/deploy.h"
#include "platform/platform.h"

#include <QDir>
#include <QFile>

TempAppDir::TempAppDir()
    : m_oldWorkDir(QDir::currentPath())
{
    QDir root(m_dir.path());
    root.mkpath(QStringLiteral("app/log"));
    root.mkpath(QStringLiteral("app/temp"));
    root.mkpath(QStringLiteral("work"));
    Platform::setExeDirectoryOverride(appDir());
    QDir::setCurrent(workDir());
    Deploy::reset();
}

TempAppDir::~TempAppDir()
{
    QDir::setCurrent(m_oldWorkDir);
    Platform::setExeDirectoryOverride(QString());
    Deploy::reset();
}

QString TempAppDir::appDir() const
{
    return m_dir.path() + QStringLiteral("/app");
}

QString TempAppDir::workDir() const
{
    return m_dir.path() + QStringLiteral("/work");
}

QString TempAppDir::logDir() const
{
    return appDir() + QStringLiteral("/log");
}

QString TempAppDir::appPath(const QString &relative) const
{
    return appDir() + QLatin1Char('/') + relative;
}

QByteArray TempAppDir::logBytes() const
{
    // The file is named by the till's clock date, so under a TestClock pinned to 1 May 2024 it
    // reads log/2024-05-01.log.
    QFile file(logDir() + QLatin1Char('/') + PosClock::now().toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral(".log"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}
