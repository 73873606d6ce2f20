// The member names of the device configuration "pos.config", shared by its accessors
// (DeviceConfig.h) and the settings that edit it.
#pragma once

#include <QString>

namespace DeviceConfigKey {

// Each value must match the member name stored in existing files character for character; changing
// one makes the values already saved under it read as defaults.
inline const QString MAIN_PRINT = QStringLiteral("ticket_main_print");
inline const QString SECOND_PRINT = QStringLiteral("ticket_second_print");
inline const QString HELD_ORDER_PRINT = QStringLiteral("CONFIG_SENOND_TICKET_PRINT_ENABLE_GUADAN");
inline const QString NUMBER_SLIP = QStringLiteral("enable_number_slip");
inline const QString LED_PORT = QStringLiteral("led_display_comport");
inline const QString MONEY_BOX = QStringLiteral("CONFIG_ENABLE_MONEY_BOX");
inline const QString MONEY_PORT = QStringLiteral("money_comport");
// Names the object that holds BANK_PAY_TYPE and BANK_PAY_PORT, which are members inside it rather
// than top-level keys.
inline const QString BANK_PAY = QStringLiteral("bank_pay");
inline const QString BANK_PAY_TYPE = QStringLiteral("bank_pay_type");
inline const QString BANK_PAY_PORT = QStringLiteral("bank_pay_port");
// Likewise holds the three DISPLAY_ members below as members of its own object.
inline const QString SECOND_DISPLAY = QStringLiteral("second_display");
inline const QString DISPLAY_ENABLED = QStringLiteral("second_display_isEnabled");
inline const QString DISPLAY_TIME = QStringLiteral("second_display_time");
inline const QString DISPLAY_ADS = QStringLiteral("second_display_ads");
inline const QString CARD_READER = QStringLiteral("CONFIG_CARD_READER_TYPE");

} // namespace DeviceConfigKey
