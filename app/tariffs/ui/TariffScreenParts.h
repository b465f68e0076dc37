#pragma once

// What the tariff dialogs share: the account watch that locks a dialog once another user signed
// in, the day buttons and the small widgets of their forms.

#include "core/runtime/TextPair.h"
#include "core/spreadsheet/WorkbookFiles.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <utility>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLayout;
class QPushButton;
class QWidget;

namespace quorvane {

class Clock;
class ProviderContainer;
class ProviderSubscription;

inline constexpr TextPair kAccountChangedText{"The signed-in account changed. Close and reopen this dialog.",
    "Потребителският профил е променен. Затворете и отворете отново този прозорец."};

inline constexpr TextPair kAustrotermExplanation{"Prices are net EUR. Blank means unknown. A new effective date adds a "
                                                 "version; saving an existing date updates that version. Saved work-order "
                                                 "prices remain unchanged.",
    "Цените са без ДДС в EUR. Празно означава неизвестна цена. Нова начална дата добавя версия; запис на съществуваща "
    "дата я обновява. Цените на записаните заявки се запазват."};
inline constexpr TextPair kAustrotermFailure{"Austroterm data could not be loaded or saved. Check your connection and retry.",
    "Данните за Аустротерм не могат да бъдат заредени или записани. Проверете връзката и опитайте отново."};
// The three price columns, in their order.
inline constexpr TextPair kAustrotermPriceLabels[3] = {
    {"40 m³ (one address, below 70 m³)", "40 м³ (един адрес, под 70 м³)"},
    {"80 m³ (one address, 70 m³ or more)", "80 м³ (един адрес, 70 м³ и повече)"},
    {"80 m³ / two addresses", "80 м³ / два адреса"},
};

// The user signed in to the account's backend client now, none when nobody is.
std::optional<QString> tariffScreenUser(ProviderContainer& account);

// Calls `changed` whenever the authentication state of `account` changes, while `owner` and the
// account live, and someone other than `screenUser` (or nobody) is signed in.
std::unique_ptr<ProviderSubscription> watchTariffAccount(ProviderContainer& account, QObject* owner,
    std::optional<QString> screenUser, std::function<void()> changed);

// Asks for a day between the first and the last tariff day, starting at `current`, in a dialog
// over `owner` (its task named `task`); `picked` takes the day while `owner` lives.
void pickTariffDay(QWidget* owner, const QString& task, ProviderContainer& account, QDate current, const QString& title,
    std::function<void(QDate)> picked);

// A button of a dialog's action row; flat for the secondary actions.
QPushButton* tariffActionButton(const QString& objectName, bool flat, QWidget* parent);

// "dd.MM.yyyy".
QString tariffDayText(const QDate& day);
// The first and last day a tariff date may take.
inline QDate firstTariffDay() { return QDate(2000, 1, 1); }
inline QDate lastTariffDay() { return QDate(2100, 12, 31); }

// A report's period: the first and the last day, both included.
using TariffPeriod = std::pair<QDate, QDate>;
// The calendar month of the local today.
TariffPeriod currentTariffMonth(const Clock& clock);
// "dd.MM.yyyy – dd.MM.yyyy".
QString tariffPeriodText(const TariffPeriod& period);
// The date-range picker from `firstTariffDay` to `lastTariffDay`, starting at `period`; none when
// it was cancelled.
QCoro::Task<std::optional<TariffPeriod>> pickTariffPeriod(QWidget* context, const Clock& clock, TariffPeriod period);

// Where the reports go on the desktop: the documents folder, opened with the default application.
// A file no application opens is a failure of the export when `openingCounts`, else only logged.
WorkbookDestination systemTariffReportDestination(ProviderContainer& account, bool openingCounts);

// A plain-text line in the theme's error colour, word-wrapped.
QLabel* tariffErrorLabel(const QString& objectName, QWidget* parent);
void paintAsError(QLabel* label);

// Grows `window` to the height its layout needs at its width. A window's minimum height leaves out
// what its wrapped lines need there, so its column would squeeze its fields and buttons once a
// long message shows; called on the window's layout requests.
void growToWrappedLines(QWidget* window);

} // namespace quorvane
