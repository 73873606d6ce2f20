// Starting another program from the till.
#pragma once

#include <QString>
#include <QtGlobal>

// Starts the program file with its parameters (one text, split as a command line: blanks separate
// arguments, double quotes group them) in the directory (the till's current one when empty).
// show asks for a normal window rather than a hidden start; on Linux a program opens its windows
// itself, so it has no effect there. With exitCode, waits without a time limit for the program to
// end and stores its exit code; otherwise returns as soon as it runs. Returns the process id, or
// 0 when the program could not be started (exitCode is then left alone).
qint64 startProcess(const QString &file, const QString &parameters, bool show,
    const QString &directory, quint32 *exitCode = nullptr);
