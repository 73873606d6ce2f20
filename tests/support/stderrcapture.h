// Sends the process's standard error into a temporary file for the life of the object, so that a
// test can read what the till wrote there. One at a time; POSIX only.
#pragma once

#include <QByteArray>
#include <QTemporaryFile>

class StderrCapture
{
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    bool isValid() const { return m_saved >= 0; }
    // Everything written to standard error since the capture began.
    QByteArray text();

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};
