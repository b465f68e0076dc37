/*
 * Computes the panel's next settings and texts from values alone. Each with... function takes the
 * settings by value and returns them changed, or unchanged when the context forbids the step, so
 * the caller has to keep the result. The arrival and the ETA settings go through the same two
 * templates, which keeps their rules identical.
 */
#include "work_orders/views/ArrivalNotifications.h"


namespace quorvane {

namespace {

// The guard stops only the step from off to on. A channel that is already on can still be turned
// off after Gmail was disconnected.
template<typename Settings>
Settings emailToggled(Settings settings, const ArrivalPanelContext& context)
{
    if (!settings.emailNotification && !context.gmailReady())
        return settings;
    settings.emailNotification = !settings.emailNotification;
    // Turning on gets here only when gmailReady() holds, which requires a non-empty user id, so a
    // channel turned on here has a sender.
    settings.emailSenderUserId = settings.emailNotification ? context.userId : std::nullopt;
    return settings;
}

// A switch turns only while it can be used, and on only with the truck's GPS link active.
template<typename Settings>
Settings enabledTurned(Settings settings, bool on, const ArrivalPanelContext& context)
{
    // An enabled switch whose link was lost stays interactive, so on = false passes and turns it
    // off, while a disabled one without a link comes back unchanged. With no truck chosen, or
    // while the links load, neither direction is taken.
    if (!context.switchInteractive(settings.enabled) || (on && !context.activeLink))
        return settings;
    settings.enabled = on;
    return settings;
}

} // namespace

std::optional<TextPair> arrivalGpsMessage(const ArrivalPanelContext& context)
{
    // The order of the tests matters: without a truck there is nothing to report, and loading
    // comes before the missing link so that the link is not called missing while it is still being
    // looked up.
    if (!context.truckChosen)
        return std::nullopt;
    if (context.linksLoading)
        return TextPair{"Checking GPS link availability...", "Проверявам дали има активна GPS връзка..."};
    if (!context.activeLink)
        return TextPair{"This Fleet truck needs an active GPS link before order arrival notifications can be enabled.",
            "Този камион от автопарка трябва да има активна GPS връзка, преди да се включат известията за пристигане."};
    return std::nullopt;
}

TripArrivalGeofenceSettings withArrivalEnabled(TripArrivalGeofenceSettings settings, bool on, const ArrivalPanelContext& context)
{
    return enabledTurned(std::move(settings), on, context);
}

TripPredictiveEtaSettings withEtaEnabled(TripPredictiveEtaSettings settings, bool on, const ArrivalPanelContext& context)
{
    return enabledTurned(std::move(settings), on, context);
}

TripArrivalGeofenceSettings withArrivalEmailToggled(TripArrivalGeofenceSettings settings, const ArrivalPanelContext& context)
{
    return emailToggled(std::move(settings), context);
}

TripPredictiveEtaSettings withEtaEmailToggled(TripPredictiveEtaSettings settings, const ArrivalPanelContext& context)
{
    return emailToggled(std::move(settings), context);
}

GmailStatusLine gmailStatusLine(const ArrivalPanelContext& context, Language language)
{
    // Loading wins over a connection already known. An account that is connected but has no user
    // id falls through to the error line, because gmailReady() needs both.
    if (context.gmailLoading)
        return {TextPair{"Checking Gmail connection...", "Проверявам Gmail връзката..."}.pick(language), GmailStatusTone::muted};
    if (context.gmailReady())
        return {TextPair{"Gmail connected as: ", "Gmail е свързан като: "}.pick(language) + context.gmailEmail,
            GmailStatusTone::primary};
    return {TextPair{"Connect Gmail before enabling work order arrival emails.",
                "Свържете Gmail преди да включите имейли за пристигане по поръчка."}
                .pick(language),
        GmailStatusTone::error};
}

QString arrivalNotificationsSummary(const TripArrivalGeofenceSettings& arrival, const TripPredictiveEtaSettings& eta,
    Language language)
{
    const int n = (arrival.enabled ? 1 : 0) + (eta.enabled ? 1 : 0);
    if (n == 0)
        return TextPair{"Notifications off", "Известията са изключени"}.pick(language);
    // The number opens the English sentence and ends the Bulgarian one, so each is put together
    // separately.
    return language == Language::english ? QString::number(n) + u" notification options enabled"_qs
                                         : QString::fromUtf8("Активни опции за известяване: ") + QString::number(n);
}



} // namespace quorvane
