// Synthesised key strokes for the on-screen keyboard: keys typed "as if" on a real keyboard, into
// whatever input field holds the keyboard focus. Key codes are Windows virtual-key codes.
#pragma once

namespace Platform {

// One half of a key stroke: the key goes down, or comes up when `release` is true.
// On Windows the stroke enters the system's input stream and reaches the focused window of any
// program. Elsewhere it becomes a Qt key press or release, translated as a US keyboard would
// (Shift held, Caps Lock toggle), for the object holding the focus in this process; with no
// focused object the stroke is dropped, as it would reach no window of the till.
void sendKeyEvent(int virtualKey, bool release);

// True when Caps Lock is toggled on, as the keyboard state reports it right now.
bool capsLockToggled();

} // namespace Platform
