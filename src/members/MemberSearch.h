// The member search hub without widgets: the search itself, what a result row shows and offers,
// the card hold and activation, and the read-back of a phone number's verification code. The
// search dialog shows the rows and opens the other member dialogs; the tests drive this directly.
#pragma once

#include "members/DialogMemberScreen.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// The search's screen: the member screen's messages and calls, a question, and a notice that is
// kept out of the day's log.
class MemberSearchScreen : public DialogMemberScreen
{
public:
    // Yes and no; true for yes.
    virtual bool confirm(const QString &title, const QString &text);
    // A one-button notice whose text is not written to the log.
    virtual void showUnlogged(const QString &title, const QString &text);
};

namespace MemberSearch {

// The button that follows the card's state on a row, and whether the row offers a top-up.
enum class CardAction { OpenCard, Hold, Activate };
struct CardState
{
    CardAction action = CardAction::OpenCard;
    QString text;
    bool rechargeShown = true;
};
CardState cardStateOf(const QJsonObject &member);

// Card number, name, phone and mail.
QStringList rowTexts(const QJsonObject &member);

// Searches the members for the keyword as typed. The rows to show (empty after the cashier was
// told nothing was found); nothing when the rows shown stay (an empty keyword, after its notice, or
// a failed call, logged).
std::optional<QJsonArray> search(MemberSearchScreen &screen, const QString &keyword);

// Holds or activates the member's card after the cashier confirmed, and tells how it went. True
// when a call was made: the list is then searched again, so that it shows the card's new state.
bool holdCard(MemberSearchScreen &screen, const QJsonObject &member);
bool activateCard(MemberSearchScreen &screen, const QJsonObject &member);

// Shows the verification code the cloud holds for the phone number typed (trimmed); a blank
// keyword does nothing. The code is never written to the log.
void showVerificationCode(MemberSearchScreen &screen, const QString &keyword);

// Why the member's card cannot be topped up; nothing when it can.
std::optional<QString> rechargeRefusal(const QJsonObject &member);

extern const QString EMPTY_KEYWORD_TEXT;
extern const QString NOTHING_FOUND_TEXT;

} // namespace MemberSearch
