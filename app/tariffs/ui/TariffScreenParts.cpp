/*
 * Supplies what the tariff screens share: the signed-in user and a watch for a change of it,
 * pickers for a day or a period, date texts, the destination of report workbooks and the look of
 * error labels. A screen reads its user with tariffScreenUser() when it opens and passes it to
 * watchTariffAccount(), which compares later sign-in states with it. The pickers wait for their
 * dialogs as coroutines, so the objects they refer to must last until the user answers.
 */
#include "tariffs/ui/TariffScreenParts.h"

#include "core/auth/AuthProviders.h"
#include "core/encryption/AccountScope.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/ProviderContainer.h"
#include "core/ui/DateSelection.h"
#include "core/ui/SystemOpener.h"
#include "core/shell/AppTheme.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/SofiaTime.h"

#include <QDebug>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace quorvane {

std::optional<QString> tariffScreenUser(ProviderContainer& account)
{
    return signedInUserId(account.read(backendClientProvider));
}

std::unique_ptr<ProviderSubscription> watchTariffAccount(ProviderContainer& account, QObject* owner,
    std::optional<QString> screenUser, std::function<void()> changed)
{
    // The state is the application's: it changes after the account ended too (a sign-out, another
    // user's sign-in), when nothing of the account may be read any more.
    return account.listen(authStateProvider,
        [&account, alive = account.lifetimeTicket(), guard = QPointer<QObject>(owner), screenUser = std::move(screenUser),
            changed = std::move(changed)] {
            // The order matters: `alive` is tested before the account is read through its
            // reference. With a known user, a state change that leaves the same user signed in is
            // ignored; without one, every state change counts as another sign-in.
            if (alive && guard && (!screenUser || tariffScreenUser(account) != screenUser))
                changed();
        });
}

void pickTariffDay(QWidget* owner, const QString& task, ProviderContainer& account, QDate current, const QString& title,
    std::function<void(QDate)> picked)
{
    // The clock is held by reference and must outlive the picker. `picked` is not called when the
    // user cancels or the owner has been destroyed meanwhile.
    startOwnedTask(owner, task,
        [owner = QPointer<QWidget>(owner), &clock = account.clock(), current, title, picked = std::move(picked)]() -> QCoro::Task<void> {
            auto picking = showSingleDateDialog(owner, current, title, clock, firstTariffDay(), lastTariffDay());
            const std::optional<QDate> day = co_await std::move(picking);
            if (owner && day)
                picked(*day);
        });
}

QPushButton* tariffActionButton(const QString& objectName, bool flat, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFlat(flat);
    // Makes the button that isn't flat the one Enter presses in a dialog.
    button->setDefault(!flat);
    return button;
}

QString tariffDayText(const QDate& day) { return day.toString(u"dd.MM.yyyy"_s); }

TariffPeriod currentTariffMonth(const Clock& clock)
{
    const QDate today = sofiaCalendarDay(clock.now());
    const QDate first(today.year(), today.month(), 1);
    // Going to the next month's first day and one day back finds the last day whatever the month's
    // length: for 15.02.2024 the first is 01.02.2024, the next 01.03.2024 and the last 29.02.2024.
    return {first, first.addMonths(1).addDays(-1)};
}

QString tariffPeriodText(const TariffPeriod& period)
{
    return tariffDayText(period.first) + u" – "_s + tariffDayText(period.second);
}

// The period is taken by value, so it stays valid in the coroutine while the dialog is open; the
// clock is a reference and has to outlast it. Cancelling gives none.
QCoro::Task<std::optional<TariffPeriod>> pickTariffPeriod(QWidget* context, const Clock& clock, TariffPeriod period)
{
    const auto dayStart = [](QDate day) { return Instant::fromDateTime(QDateTime(day, QTime(0, 0))); };
    const auto dayOf = [](const Instant& at) { return sofiaCalendarDay(at); };
    CustomDateRangeOptions options;
    options.firstDate = firstTariffDay();
    options.lastDate = lastTariffDay();
    auto picking = showCustomDateRangeDialog(context, DateTimeRange{dayStart(period.first), dayStart(period.second)}, clock,
        options);
    const std::optional<DateTimeRange> picked = co_await std::move(picking);
    if (!picked)
        co_return std::nullopt;
    co_return TariffPeriod{dayOf(picked->start), dayOf(picked->end)};
}

WorkbookDestination systemTariffReportDestination(ProviderContainer& account, bool openingCounts)
{
    WorkbookDestination destination;
    destination.documentsFolder = [] { return standardDocumentsFolder(); };
    // Points to the account's clock, so the destination must not be used after that clock is gone.
    destination.clock = &account.clock();
    destination.openFile = [openingCounts](const QString& path) {
        // The file stays written whether or not an application takes it.
        DesktopSystemOpener opener;
        if (opener.openFile(path).success)
            return;
        // With `openingCounts` the error leaves openFile, and a build() that lets it through ends
        // in the run's failure text although the file exists. Otherwise the failure is only
        // logged.
        if (openingCounts)
            throw StateError(QStringLiteral("The report could not be opened"));
        qDebug().noquote() << "The report could not be opened: " + path;
    };
    return destination;
}

QLabel* tariffErrorLabel(const QString& objectName, QWidget* parent)
{
    QLabel* label = plainTextLabel(QString(), objectName, parent);
    label->setWordWrap(true);
    paintAsError(label);
    return label;
}

// Fixes the theme's error colour as it is at this moment, so callers repeat the call when the
// theme may have changed.
void paintAsError(QLabel* label)
{
    label->setStyleSheet(u"color: %1;"_s.arg(themeOf(label).scheme.error.name()));
}

void growToWrappedLines(QWidget* window)
{
    if (!window->layout())
        return;
    // Wrapped labels need more height the narrower the window is, so the height is asked for the
    // present width. The window only grows: needing 450 at a height of 400 it becomes 450, while
    // needing 300 leaves it at 400, which keeps a size the user has enlarged.
    const int needed = window->layout()->totalHeightForWidth(window->width());
    if (needed > window->height())
        window->resize(window->width(), needed);
}

} // namespace quorvane
