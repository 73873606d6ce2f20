/*
 * PatternLock drives a gesture through press, enter and release, with m_counter counting the draws
 * still expected. A valid press starts a path and uses up one draw; release then judges the path
 * by mode. Save keeps the first path, compares the second with it and stores a verifier through
 * saveLockSign. Login checks the path against the verifier from findLockSign.
 */
#include "login/PatternLock.h"

#include "core/credentials.h"
#include "storage/PosUserTable.h"

PatternLock::Mode PatternLock::modeOf(const QString &modeText)
{
    if (modeText == QLatin1String("LOCK_SAVE"))
        return Save;
    if (modeText == QLatin1String("LOCK_LOGIN"))
        return Login;
    return Other;
}

PatternLock::PatternLock(const QString &account, Mode mode)
    : m_account(account)
    , m_mode(mode)
{
    if (mode == Save) {
        m_prompt = QStringLiteral("请设置手势密码！");
        // Save counts 2, 1, 0: the first draw leaves 1, the second leaves 0.
        m_counter = 2;
    } else if (mode == Login) {
        m_prompt = QStringLiteral("请输入手势进行登录");
        // Login starts at 3 and is reset to 3 after each wrong draw, so it stays above zero.
        m_counter = 3;
    }
}

void PatternLock::restartPath()
{
    m_lastCircle = -1;
    m_path.clear();
}

void PatternLock::press(int circle)
{
    restartPath();
    // A press outside every circle clears the path but keeps the counter, so the next release
    // returns Nothing: for example, Save at 2 matches neither 1 nor 0.
    if (circle < 0 || circle > 8)
        return;
    // Circles are stored 1-based, so circle 8 adds "9".
    m_path += QString::number(circle + 1);
    m_prompt.clear();
    --m_counter;
    m_lastCircle = circle;
}

void PatternLock::enter(int circle)
{
    if (circle < 0 || circle > 8 || circle == m_lastCircle)
        return;
    m_path += QString::number(circle + 1);
    m_lastCircle = circle;
}

PatternLock::Outcome PatternLock::release()
{
    if (m_mode == Save) {
        // Counter 1 means the first draw has just ended; its path is kept as the one to repeat.
        if (m_counter == 1) {
            m_firstPath = m_path;
            m_prompt = QStringLiteral("请再输入一次手势！");
            restartPath();
            return DrawAgain;
        }
        if (m_counter != 0)
            return Nothing;
        if (m_path != m_firstPath) {
            m_prompt = QStringLiteral("两次手势不相同，请重新输入！");
            m_counter = 2;
            return Differs;
        }
        // An empty verifier counts as a failed save, just like a row that refused it.
        const QString verifier = makeGestureVerifier(m_path);
        if (!verifier.isEmpty() && saveLockSign(m_account, verifier))
            return Saved;
        // Closing as if it were kept would leave the user with a gesture that never opens.
        m_prompt = QStringLiteral("手势密码保存失败，请重新设置！");
        m_counter = 2;
        return SaveFailed;
    }
    if (m_mode == Login && m_counter > 0) {
        if (checkGestureVerifier(findLockSign(m_account), m_path))
            return Matched;
        m_prompt = QStringLiteral("手势错误，请重新输入！");
        restartPath();
        m_counter = 3;
        return Wrong;
    }
    return Nothing;
}
