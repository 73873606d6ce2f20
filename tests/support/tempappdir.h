// A throw-away application directory for one test: the executable directory that the till sees
// (Platform::exeDirectory), a working directory (the process's current directory while the fixture
// lives) and the "log" and "temp" folders, all under one temporary folder that is removed after.
#pragma once

#include <QString>
#include <QTemporaryDir>

class TempAppDir
{
public:
    TempAppDir();
    ~TempAppDir();
    TempAppDir(const TempAppDir &) = delete;
    TempAppDir &operator=(const TempAppDir &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    // The directory the till takes for its executable's directory.
    QString appDir() const;
    // The process's current directory while this fixture lives ("pos.config" and the like).
    QString workDir() const;
    QString logDir() const;
    // A path inside the application directory.
    QString appPath(const QString &relative) const;
    // The text of today's log file (by the till's clock), empty when there is none.
    QByteArray logBytes() const;

private:
    QTemporaryDir m_dir;
    QString m_oldWorkDir;
};
