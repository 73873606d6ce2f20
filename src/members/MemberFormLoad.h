// The reference data the member form is built with: the shop's recharge rule, the member source
// types and levels (each from the process's caches once a form has loaded them), and the cloud's
// next card number. Widget-free; the form shows what these give. GUI thread only.
#pragma once

#include "members/MemberFormScreen.h"
#include "records/MemberRecords.h"

#include <QVector>
#include <functional>
#include <optional>

namespace MemberFormLoad {

struct Lists
{
    RechargeRule rule;
    QVector<MemberSourceType> sourceTypes; // reply order, or the cache's by id text
    QVector<MemberLevel> levels;
};

// The rule, source types and levels; nothing when one of them could not be had (the cashier has
// been told and the failure logged; nothing later was asked).
std::optional<Lists> load(MemberFormScreen &screen);

// The shop's recharge rule: the process's cached one once a rule with an id was fetched, else
// fetched and cached (whatever the reply carries). Nothing when the call failed (the cashier has
// been told and the failure logged). Shared by the member form and the top-up.
std::optional<RechargeRule> loadRechargeRule(MemberFormScreen &screen);

// Stores source types in the process's cache under their id text.
void setMemberSourceTypes(const QVector<MemberSourceType> &sourceTypes);

// The next card number for a new member's form, read without taking it; asked only while the
// network is up and the cloud has not answered without one. shown gets the number to show (empty
// for none): at once when nothing is asked, otherwise when the quiet call has ended.
void peekNextCardNumber(MemberFormScreen &screen, std::function<void(const QString &number)> shown);
// Takes a new card number (the refresh button); taken gets it when the quiet call has ended,
// nothing when the cloud gave none.
void takeNextCardNumber(
    MemberFormScreen &screen, std::function<void(const std::optional<QString> &number)> taken);

} // namespace MemberFormLoad
