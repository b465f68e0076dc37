/*
 * Turns one connection snapshot, at one moment, into the texts, icon, tone and button flags that a
 * banner shows. The build step picks the wording by status, then asks secondsUntilRetry for the
 * countdown and derives the button flags from the same status. Nothing is kept between calls, so a
 * countdown that moves needs a new build with a later instant.
 */
#include "core/ui/ConnectionBannerContent.h"

#include "core/shell/AppStrings.h"

#include <algorithm>

namespace quorvane {

namespace {
namespace connectionBannerContentTexts {
constexpr TextPair restoredTitle{"Connection restored", "Връзката е възстановена"};
constexpr TextPair restoredMessage{"Your current data is being refreshed.", "Текущите данни се обновяват."};
constexpr TextPair checkingTitle{"Checking the connection", "Проверка на връзката"};
constexpr TextPair checkingMessage{"Trying to reconnect to Quorvane…", "Опит за повторно свързване с Quorvane…"};
constexpr TextPair noConnectionTitle{"Connection interrupted", "Връзката е прекъсната"};
constexpr TextPair noConnectionMessage{
    "Quorvane could not confirm a connection. We will retry automatically. If this continues, check your network "
    "connection.",
    "Quorvane не успя да потвърди връзката. Ще опитаме отново автоматично. Ако проблемът продължи, проверете "
    "мрежовата си връзка."};
constexpr TextPair unavailableTitle{"Quorvane is temporarily unavailable", "Quorvane временно не е достъпна"};
constexpr TextPair unavailableMessage{
    "Our servers are not responding. Your data is safe, and we will reconnect automatically.",
    "Сървърите не отговарят. Данните ви са в безопасност и ще се свържем отново автоматично."};
constexpr TextPair retryingIn{"Retrying in ", "Нов опит след "};
constexpr TextPair second{"second", "секунда"};
constexpr TextPair seconds{"seconds", "секунди"};
} // namespace connectionBannerContentTexts
} // namespace

// With 2.9 seconds left, 2900000 / 1000000 gives 2; a retry 5 seconds overdue gives -5, which the
// clamp raises to 0.
int secondsUntilRetry(const ConnectionSnapshot& snapshot, Instant now)
{
    if (!snapshot.nextRetryAt)
        return 0;
    const std::int64_t micros = snapshot.nextRetryAt->microsSinceEpoch() - now.microsSinceEpoch();
    const std::int64_t whole = micros / 1000000; // C++ division truncates toward zero
    // The clamp comes before the cast, so a retry scheduled very far ahead cannot overflow int.
    return static_cast<int>(std::clamp<std::int64_t>(whole, 0, 999));
}

// The status alone selects icon, tone, title and message; the instant affects nothing but the
// countdown.
ConnectionBannerContent ConnectionBannerContent::build(const ConnectionSnapshot& snapshot, Instant now,
                                                       const AppStrings& strings)
{
    ConnectionBannerContent c;
    switch (snapshot.status) {
    // Returns the default content, whose visible flag is false, before the shared steps below can
    // set it to true.
    case AppConnectionStatus::connected:
        return c;
    case AppConnectionStatus::restored:
        c.icon = Icon::cloudDone;
        c.tone = Tone::success;
        c.title = strings(connectionBannerContentTexts::restoredTitle);
        c.message = strings(connectionBannerContentTexts::restoredMessage);
        break;
    case AppConnectionStatus::checking:
        c.icon = Icon::cloudSync;
        c.tone = Tone::primary;
        c.title = strings(connectionBannerContentTexts::checkingTitle);
        c.message = strings(connectionBannerContentTexts::checkingMessage);
        break;
    case AppConnectionStatus::noConnection:
        c.icon = Icon::wifiOff;
        c.tone = Tone::error;
        c.title = strings(connectionBannerContentTexts::noConnectionTitle);
        c.message = strings(connectionBannerContentTexts::noConnectionMessage);
        break;
    case AppConnectionStatus::serverUnavailable:
        c.icon = Icon::cloudOff;
        c.tone = Tone::error;
        c.title = strings(connectionBannerContentTexts::unavailableTitle);
        c.message = strings(connectionBannerContentTexts::unavailableMessage);
        break;
    }
    c.visible = true;
    // Leaves noConnection and serverUnavailable as the states with a countdown. A snapshot that
    // still carries nextRetryAt while checking or restored shows none.
    const bool waiting = snapshot.status != AppConnectionStatus::restored && snapshot.status != AppConnectionStatus::checking;
    const int n = secondsUntilRetry(snapshot, now);
    // In the last second before the retry n is already 0, so the countdown line goes away instead
    // of reading "0 seconds".
    if (waiting && n > 0) {
        // In English, n = 1 gives "Retrying in 1 second…" and n = 12 gives "Retrying in 12
        // seconds…".
        c.countdown = strings(connectionBannerContentTexts::retryingIn) + QString::number(n) + QLatin1Char(' ')
            + strings(n == 1 ? connectionBannerContentTexts::second : connectionBannerContentTexts::seconds) + QStringLiteral("…");
    }
    c.showRetry = snapshot.status != AppConnectionStatus::restored;
    // While checking, the button stays in place but disabled, so a running check cannot be asked
    // for again from it.
    c.retryEnabled = snapshot.status != AppConnectionStatus::checking;
    return c;
}

} // namespace quorvane
