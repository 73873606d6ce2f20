/*
 * Widget-free helpers for the clerk picker and the registration form. clerkSearchKey normalizes a
 * typed key, which is then matched against the upper-cased name or the pinyin initials from
 * clerkNameInitials.
 */
#include "dialogs/clerkpicking.h"

#include "core/emailaddress.h"
#include "core/pinyin.h"

QString clerkNameInitials(const QString &userName)
{
    return QString::fromUtf8(getPinyinInitials(userName)).toUpper();
}

QString clerkSearchKey(const QString &typed)
{
    return typed.toUpper().trimmed();
}

bool clerkMatchesKey(const QString &userName, const QString &initials, const QString &key)
{
    // An empty key is contained in every text, so it matches every clerk.
    return userName.toUpper().contains(key) || initials.toUpper().contains(key);
}

int rowAfterArrowKey(int checkedRow, int rowCount, bool up)
{
    if (rowCount <= 0)
        return -1;
    if (checkedRow < 0 || checkedRow >= rowCount)
        return 0;
    const int next = up ? checkedRow - 1 : checkedRow + 1;
    // With 3 rows and row 2 checked, Down gives 3, which is outside the list, so -1 keeps the
    // choice. With no row checked, either key gives 0.
    return next >= 0 && next < rowCount ? next : -1;
}

ClerkFormCheck checkClerkForm(const QString &account, const QString &name, const QString &email)
{
    if (account.isEmpty())
        return { ClerkFormCheck::Account, QStringLiteral("请输入账号!") };
    if (name.isEmpty())
        return { ClerkFormCheck::Name, QStringLiteral("请输入姓名!") };
    if (email.isEmpty())
        return { ClerkFormCheck::Email, QStringLiteral("请输入邮箱!") };
    if (!isEmailAddress(email))
        return { ClerkFormCheck::Email, QStringLiteral("邮箱格式错误, 请检查后重试!") };
    return {};
}
