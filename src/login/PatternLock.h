// The rules of the unlock gesture apart from its window: the path a stroke through the three by
// three circles draws, the two draws that set a gesture, and the check of a drawn one.
//
// A path is the 1-based numbers of the circles in the order entered ("123": the top row from the
// left); a circle may come again, never twice in a row. The gesture is kept for a local account as
// a salted verifier in LOCK_SIGN, never in the clear, and a match hands out nothing but itself: a
// caller that opens the gesture login would carry on as if the account's password had been checked
// offline (nothing opens it at present).
#pragma once

#include <QString>

class PatternLock
{
public:
    enum Mode {
        Other, // any other mode text: draws change nothing
        Save, // "LOCK_SAVE": draw twice, the same; then kept for the account
        Login, // "LOCK_LOGIN": a draw is checked against the account's gesture
    };
    static Mode modeOf(const QString &modeText);

    // What a released stroke came to.
    enum Outcome {
        Nothing, // nothing to do (no stroke started, or a mode without strokes)
        DrawAgain, // the first draw of a new gesture is kept: draw it once more
        Differs, // the second draw differs: start over
        Saved, // the gesture is kept for the account
        SaveFailed, // both draws agree, but the account's row could not take the gesture
        Matched, // the drawn gesture is the account's
        Wrong, // it is not: draw again
    };

    PatternLock(const QString &account, Mode mode);

    // A press on circle (0 to 8), or outside every circle (-1): a new path starts.
    void press(int circle);
    // The pointer entered circle while drawing; repeating the last circle adds nothing.
    void enter(int circle);
    Outcome release();

    QString path() const { return m_path; }
    QString prompt() const { return m_prompt; }
    // Draws still expected: Save 2, 1, 0; Login 3, then 2 while drawing.
    int counter() const { return m_counter; }
    int lastCircle() const { return m_lastCircle; }

private:
    void restartPath();

    QString m_account;
    Mode m_mode;
    int m_counter = 0;
    int m_lastCircle = -1;
    QString m_path;
    QString m_firstPath;
    QString m_prompt;
};
