// What the login window starts once the maker's test page has loaded.
#pragma once

class QObject;

// The update check (at most once per process, never after "/NOUPDATE"; it gives the manifest up to
// 5 s without holding the window and may end the process to let the updater run), then, once it is
// done, the PC location query and the clock setting in the background. The update check and the
// clock setting's sockets live as children of window.
void runTestPageChecks(QObject *window);
