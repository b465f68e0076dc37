#pragma once

// One notification of the feed and the feed's state, and the texts of an item the server raised,
// built from its kind and data in the interface language each time the feed is read.

#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "core/runtime/TextPair.h"
#include "messaging/api/TrafficBanWarnings.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

struct NotificationItem {
    QString id;
    QString title;
    QString body;
    // "traffic_ban_alert", "tacho_compliance", "tacho_sync", "geofence_alert", "predictive_eta_late".
    QString type;
    bool read = false;
    Instant createdAt;
    // The identifiers that lead to the item's target.
    Json data = Json::object();
};

struct NotificationFeedState {
    bool isLoading = false;
    bool isSavingReadState = false;
    // Unread among all merged items, also those beyond the ones shown; the server counts its own up
    // to 100, where the bell's badge says "99+".
    int unreadCount = 0;
    QList<NotificationItem> items;
    std::optional<QString> error;
};

namespace notificationTexts {
inline constexpr TextPair finding{"finding", "констатация"};
inline constexpr TextPair complianceAlert{"Tachograph compliance alert", "Сигнал за съответствие на тахографа"};
inline constexpr TextPair findingNeedsReview{"Tachograph finding needs review", "Констатация от тахографа изисква преглед"};
inline constexpr TextPair syncFailed{"Tachograph sync failed", "Синхронизирането на тахографа не бе успешно"};
inline constexpr TextPair geofence{"geofence", "геозона"};
inline constexpr TextPair truck{"truck", "камион"};
inline constexpr TextPair entered{"entered", "влезе"};
inline constexpr TextPair exited{"exited", "излезе"};
inline constexpr TextPair geofenceTitle{"Geofence ", "Геозона: "};
inline constexpr TextPair trafficBanTitle{"Traffic ban warning", "Предупреждение за забрана на движението"};
inline constexpr TextPair trafficBanWorkOrder{" / WO ", " / РЗ "};
inline constexpr TextPair trafficBanCrosses{" crosses ", " преминава през "};
inline constexpr TextPair trafficBanDuring{" during a traffic ban.", " по време на забрана на движението."};
inline constexpr TextPair lateTitle{"Predictive ETA late", "Прогнозирано закъснение на ETA"};
inline constexpr TextPair workOrder{"work order", "работна поръчка"};
inline constexpr TextPair predictedLate{"is predicted late", "се очаква да закъснее"};
inline constexpr TextPair predictedLateBy{"is predicted ", "се очаква да закъснее с "};
inline constexpr TextPair minutesLate{" min late", " мин"};
inline constexpr TextPair nextMonitoredStop{"the next monitored stop", "следващата наблюдавана спирка"};
// The words between a late arrival's truck, work order and stop, as the server's mail writes them.
inline constexpr TextPair onWorkOrder{" on WO ", " по РЗ "};
inline constexpr TextPair forStop{" for ", " за "};
inline constexpr TextPair etaAt{"ETA ", "ETA час на пристигане: "};
inline constexpr TextPair destinationTime{" destination time", ""};
inline constexpr TextPair deadline{"deadline ", "краен срок "};
} // namespace notificationTexts

// The text of a compliance rule code; an unknown code gives the title, else the description,
// else the word for a finding.
QString complianceRuleText(Language language, const Json& finding);

// An error text fit to show, else `fallback` (empty, or a database error text).
QString readableSyncError(const Json& message, const QString& fallback);

// The predicted arrival and the deadline of a late stop on the stop's clock ("ETA 04.03 11:00 EET
// (UTC+2) destination time, deadline …"); a time that does not parse, or a zone the time-zone
// database does not know, leaves its part out; empty when neither is left.
QString lateArrivalTimesText(const Json& deadline, const Json& arrival, const std::optional<QString>& timeZone,
    Language language);

// The item of a traffic-ban warning ("traffic-ban:<warning id>"), dated on its ban day.
NotificationItem trafficBanNotificationItem(const TrafficBanWarning& warning, Language language);

// The item of one entry of get_notification_feed; none for an entry of no known kind.
std::optional<NotificationItem> notificationItemFromFeed(const Json& entry, Language language);

} // namespace quorvane
