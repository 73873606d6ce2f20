// What the login window starts once the maker's test page has loaded.
#pragma once

class QObject;

// The update check (at most once per process, never after "/NOUPDATE"; it waits up to 5 s for the
// manifest and may end the process to let the updater run), then the PC location query and the
// clock setting in the background. The clock setting's sockets live as children of window.
void runTestPageChecks(QObject *window);
