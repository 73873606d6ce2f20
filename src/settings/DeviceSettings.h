// The advanced page's device controls that act at once: the scale barcode sign's check and the
// bank-card terminal's type, port and connection test.
#pragma once

#include <QString>
#include <optional>

// The error to show when scale barcodes are on and the sign, without surrounding white space, is
// shorter than its two characters; empty otherwise. The sign is stored as typed all the same.
QString scaleSignError(bool scaleOn, const QString &sign);

// A changed terminal type: the terminal is checked again before its next operation. Answers
// whether the port box is used ("新大陆": yes, "通联支付": no, reached through its own library),
// nothing for any other text.
std::optional<bool> bankTypeChanged(const QString &type);
// A changed terminal port: the terminal is checked again before its next operation.
void bankPortChanged();

// Reads the port information of a terminal of that type on that port in the terminal's wait
// dialog, which shows the outcome until it is closed. Stores nothing and leaves the "checked"
// state of the terminal as it was.
void testBankTerminal(const QString &type, const QString &port);
