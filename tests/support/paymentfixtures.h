// Fixtures of the payment dialog tests: a terminal record with the shop's capital accounts of every
// kind the account dialogs offer, and a cashier's hand on a payment keypad.
#pragma once

#include "core/Money.h"
#include "records/TerminalRecords.h"
#include "support/dialogdriver.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <memory>

class QWidget;

namespace PaymentFixtures {

// An amount as the tables write it, read by Money::parse; a text that is no amount (an empty
// field) reads 0.
inline Money money(const QString &text)
{
    return Money::parseOrZero(text);
}

// One "shopAccountList" entry.
QJsonObject account(const QString &capitalAccountId, const QString &type, const QString &name);

// The terminal record of a shop with, in "shopAccountList" order:
//   6001 CASH 现金, 7001 MALL 商场卡A, 7101 OTHER 挂账, 7201 TAKEOUT 美团账户,
//   7002 MALL 商场卡B, 7202 TAKEOUT 饿了么账户, 7102 OTHER 员工餐, 7203 TAKEOUT 自营外卖;
// "capitalAccountList" links 7201 to platform 8001 ("meituan") and 7202 to 8002 ("eleme"); 7203 has
// no link.
QJsonObject shopDetail();

// Puts the record in place on the application object (a POS_App must exist).
void useDetail(const QJsonObject &detail);

// A message box answered with its one button while the dialog that showed it is looked at.
struct CoveredMessage
{
    DialogDriver::AnswerPtr answer; // title and text as shown, as DialogDriver::answerMessage
    // The dialog lay under its translucent cover while the box was open: a visible child label
    // "lbl_cover" over the whole dialog, styled "background-color: rgba(50, 50, 50,50);".
    std::shared_ptr<bool> covered;
};
// Schedules the answer ("btn_yes") to the next message box that dialog shows.
CoveredMessage answerMessageUnderCover(QWidget *dialog);

// The text of the dialog's label with that object name (which must exist).
QString labelText(const QWidget *dialog, const char *name);

// Clicks the dialog's child widget with that object name with the mouse, as a cashier would (a
// field clicked takes the focus when it accepts it). A missing child fails the calling test.
void clickChild(QWidget *dialog, const char *name);

// Presses keypad buttons for a space-separated script, with the mouse, as a cashier would:
// "0".."9", "00", "." and "<" (退格), "C" (清零), "E" (确定), "X" (取消). A name that is not a
// button of the dialog fails the calling test (check QTest::currentTestFailed()).
void pressKeys(QWidget *dialog, const QString &script);

// Types any text, Chinese included, key by key into the field.
void typeText(QWidget *field, const QString &text);

// Books vouchers in the voucher dialog as a cashier does: the remark, then for each voucher (its
// code and the keypad keys of its face value) the value typed after 清零, the code typed and
// "+添加"; then "完成".
void addVouchers(
    QWidget *dialog, const QString &remark, const QList<QPair<QString, QString>> &vouchers);

} // namespace PaymentFixtures
