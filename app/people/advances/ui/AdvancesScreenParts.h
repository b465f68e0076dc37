#pragma once

// What the advances screen's files share: its texts, the open salary month, and the amount tiles,
// muted and struck labels and folding sections its tabs and detail are made of.

#include "core/runtime/TextPair.h"

#include <QDate>
#include <QString>

#include <QtGlobal>

class QBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace quorvane {

struct AdvanceWorkspace;

namespace advancesScreenTexts {
inline constexpr TextPair title{"Advances", "Аванси"};
inline constexpr TextPair loadFailed{"Could not load advances. Please retry.", "Авансите не могат да бъдат заредени. Опитайте отново."};
inline constexpr TextPair turnedOff{"Driver advances are not turned on for this company on the server: its setting "
                             "\u201cdriver advances enabled\u201d is off. Once it is on, retry.",
    "Авансите на шофьори не са включени за тази фирма на сървъра: нейната настройка \u201eаванси на шофьори\u201c "
    "е изключена. След като бъде включена, опитайте отново."};
inline constexpr TextPair deducted{"Deducted", "Удържано"};
inline constexpr TextPair monthly{"Monthly deductions", "Месечни удръжки"};
inline constexpr TextPair monthlyShort{"Deductions", "Удръжки"};
inline constexpr TextPair includeAll{"Include repaid and voided advances", "Показвай и изплатените и анулираните аванси"};
inline constexpr TextPair includeHint{"Advances with a remaining balance are always shown.", "Авансите с остатък за връщане се показват винаги."};
inline constexpr TextPair noMatching{"No matching advances", "Няма съответстващи аванси"};
inline constexpr TextPair noneYet{"No advances yet", "Все още няма аванси"};
inline constexpr TextPair noneYetHint{"Record a driver advance to plan deductions and track its balance.",
    "Запишете аванс на шофьор, за да планирате удръжките и да следите остатъка."};
inline constexpr TextPair advance{"Advance", "Аванс"};
inline constexpr TextPair planned{"Planned duration", "Планиран срок"};
inline constexpr TextPair month{" month", " месец"};
inline constexpr TextPair months{" months", " месеца"};
inline constexpr TextPair carried{"Carried forward", "Прехвърлено"};
inline constexpr TextPair stillToDeduct{"Still to deduct", "За удържане"};
inline constexpr TextPair carriedOut{"Unpaid amount carried to", "Непогасена сума, прехвърлена към"};
inline constexpr TextPair transactionDate{"Transaction date", "Дата на операцията"};
inline constexpr TextPair correction{"Correction", "Корекция"};
inline constexpr TextPair voidedStatus{"Voided", "Анулиран"};
inline constexpr TextPair deductedFor{"Deducted from salary for", "Удържано от заплата за"};
inline constexpr TextPair scheduleHistory{"Schedule history", "История на плана"};
inline constexpr TextPair scheduleChanged{"Schedule changed", "Променен план"};
inline constexpr TextPair previousSchedule{"Previous remaining schedule", "Предишен план за остатъка"};
inline constexpr TextPair newSchedule{"New remaining schedule", "Нов план за остатъка"};
inline constexpr TextPair nothingDue{"No outstanding deductions for this salary month.", "Няма оставащи удръжки за този месец на заплата."};
inline constexpr TextPair deduction{"Deduction", "Удръжка"};
inline constexpr TextPair reversal{"Deduction reversed", "Сторнирана удръжка"};
inline constexpr TextPair voided{"Advance voided", "Анулиран аванс"};
inline constexpr TextPair reverse{"Reverse deduction", "Анулирай удръжката"};
inline constexpr TextPair reverseAsk{"Reverse this deduction? The balance will be restored. The original entry will remain in history.",
    "Да се анулира ли тази удръжка? Остатъкът ще бъде възстановен. Записът ще остане в историята."};
inline constexpr TextPair voidAdvance{"Void advance", "Анулирай аванса"};
inline constexpr TextPair voidAsk{"Void this advance? It will remain in history. Any deductions must be reversed first.",
    "Да се анулира ли този аванс? Той ще остане в историята. Първо трябва да анулирате записаните удръжки."};
inline constexpr TextPair earlyRepayment{"Record early repayment", "Запиши предсрочно погасяване"};
inline constexpr TextPair noTransactions{"No transactions yet.", "Все още няма операции."};
inline constexpr TextPair balanceAfter{"Balance after", "Остатък след"};
} // namespace advancesScreenTexts

namespace advancesScreenParts {

// The salary month the workspace's day falls in: the one deductions are recorded for now.
QDate openSalaryMonth(const AdvanceWorkspace& workspace);
// A label over an amount in euro, in a column of its own added to `into`; the amount's label.
QLabel* amountTile(const TextPair& label, qint64 cents, const char* name, QWidget* parent, QBoxLayout* into);
// A wrapped line in the muted colour.
QLabel* mutedLabel(const QString& text, const QString& name, QWidget* parent);
// A titled section whose lines show when its header is pressed; collapsed at first.
QVBoxLayout* collapsibleSection(const QString& title, const QString& name, QWidget* parent, QBoxLayout* into);
// A line struck through when `struck`.
QLabel* struckLabel(const QString& text, bool struck, const QString& name, QWidget* parent);

} // namespace advancesScreenParts

} // namespace quorvane
