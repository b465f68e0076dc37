#pragma once

// What the "Link settings" dialog of an existing shared tracking link starts with, and its one
// audience load after the dialog was first drawn.

#include "domain/catalogue/GpsRecords.h"

#include <QString>

#include <functional>

namespace quorvane {

struct SharedTrackingLinkSettingsState {
    QString audienceName;
    SharedTrackingPreset sharingPreset = SharedTrackingPreset::deliveryDetails;
    // Documents are shared only with the delivery-details preset.
    bool shareDocuments = false;
    bool notifyOnDocumentUpload = false;
    bool teamArrivalAlerts = false;
    bool customerArrivalAlerts = false;
    bool customerArrivalEmail = false;

    // The audience name, else the recipient's, else empty.
    static SharedTrackingLinkSettingsState opening(const SharedTrackingSession& link);
};

// Runs `loadAudience` once, when `afterFirstFrame` calls back and the dialog is still shown.
void scheduleFirstAudienceLoad(std::function<void(std::function<void()>)> afterFirstFrame,
    std::function<bool()> stillShown, std::function<void()> loadAudience);

} // namespace quorvane
