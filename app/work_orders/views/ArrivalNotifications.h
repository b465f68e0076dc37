#pragma once

// The rules of the arrival notifications panel: when its switches and chips take input, what
// they write into the editor's two settings, and its texts. The GPS links and the Gmail
// connection are supplied by their owners; until they exist the panel sees no link and no Gmail.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

struct ArrivalPanelContext {
    bool truckChosen = false;
    bool linksLoading = false;
    bool activeLink = false;
    bool gmailLoading = false;
    bool gmailConnected = false;
    QString gmailEmail;
    // The signed-in user; the sender of the notification e-mails.
    std::optional<QString> userId;

    bool gpsReady() const { return truckChosen && !linksLoading && activeLink; }
    bool gmailReady() const { return gmailConnected && userId && !userId->isEmpty(); }
    bool switchInteractive(bool enabled) const { return truckChosen && !linksLoading && (activeLink || enabled); }
};

// "Checking GPS link availability..." or the missing-link text; none when the link is there.
std::optional<TextPair> arrivalGpsMessage(const ArrivalPanelContext& context);

// The switches: turning on is taken only with an active link, turning off always.
TripArrivalGeofenceSettings withArrivalEnabled(TripArrivalGeofenceSettings settings, bool on, const ArrivalPanelContext& context);
TripPredictiveEtaSettings withEtaEnabled(TripPredictiveEtaSettings settings, bool on, const ArrivalPanelContext& context);

// The e-mail chips: nothing while Gmail is not ready and the channel is off; on records the user
// as sender, off clears it; the recipients stay.
TripArrivalGeofenceSettings withArrivalEmailToggled(TripArrivalGeofenceSettings settings, const ArrivalPanelContext& context);
TripPredictiveEtaSettings withEtaEmailToggled(TripPredictiveEtaSettings settings, const ArrivalPanelContext& context);

enum class GmailStatusTone { muted, primary, error };
struct GmailStatusLine {
    QString text;
    GmailStatusTone tone;
};
GmailStatusLine gmailStatusLine(const ArrivalPanelContext& context, Language language);

// "2 notification options enabled" or "Notifications off".
QString arrivalNotificationsSummary(const TripArrivalGeofenceSettings& arrival, const TripPredictiveEtaSettings& eta,
    Language language);



} // namespace quorvane
