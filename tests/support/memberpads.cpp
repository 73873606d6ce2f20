/*
 * Drives the keyboard and password pads as a cashier would, each by the next modal dialog of its
 * type. Keys are pressed by clicking buttons found by object name, and failures are recorded in
 * the answer.
 */
#include "support/memberpads.h"

#include "dialogs/POS_Dlg_Input.h"
#include "dialogs/POS_Dlg_Keyboard3.h"

#include <QLineEdit>

namespace MemberPads {

DialogDriver::AnswerPtr typeKeyword(const QString &keyword)
{
    return DialogDriver::onModal<POS_Dlg_Keyboard3>(
        [keyword](POS_Dlg_Keyboard3 *pad, DialogDriver::Answer &answer) {
            // An empty keyword closes the pad rather than confirming an empty search.
            if (keyword.isEmpty()) {
                DialogDriver::clickButton(pad, QStringLiteral("btn_close"), answer);
                return;
            }
            // Each character clicks the button named after it, so "12a" clicks btn_1, btn_2 and
            // btn_a, then btn_OK.
            for (const QChar &key : keyword)
                DialogDriver::clickButton(pad, QStringLiteral("btn_") + key, answer);
            DialogDriver::clickButton(pad, QStringLiteral("btn_OK"), answer);
        });
}

DialogDriver::AnswerPtr typePassword(const QString &password)
{
    return DialogDriver::onModal<POS_Dlg_Input>(
        [password](POS_Dlg_Input *pad, DialogDriver::Answer &answer) {
            auto *field = pad->findChild<QLineEdit *>(QStringLiteral("ledt_input"));
            if (!field) {
                answer.failure = QStringLiteral("no ledt_input");
                return;
            }
            // The field's echo mode is recorded before typing, so the test can read back whether
            // the input was masked.
            answer.text = QString::number(field->echoMode());
            field->setText(password);
            DialogDriver::clickButton(pad, QStringLiteral("btn_ok"), answer);
        });
}

} // namespace MemberPads
