/*
 * Computes the dialog's starting values from a stored link and defers its audience load until a
 * first frame has been drawn.
 */
#include "routing/gps_planner/SharedTrackingLinkSettings.h"

namespace quorvane {

SharedTrackingLinkSettingsState SharedTrackingLinkSettingsState::opening(const SharedTrackingSession& link)
{
    SharedTrackingLinkSettingsState state;
    state.audienceName = link.audienceName.value_or(link.recipientName.value_or(QString()));
    state.sharingPreset = link.sharingPreset;
    // A stored true is dropped under another preset, so the dialog never opens with documents
    // shared there.
    state.shareDocuments = link.shareDocuments && link.sharingPreset == SharedTrackingPreset::deliveryDetails;
    state.notifyOnDocumentUpload = link.notifyOnDocumentUpload;
    state.teamArrivalAlerts = link.teamArrivalAlerts;
    state.customerArrivalAlerts = link.customerArrivalAlerts;
    state.customerArrivalEmail = link.customerArrivalEmail;
    return state;
}

void scheduleFirstAudienceLoad(std::function<void(std::function<void()>)> afterFirstFrame,
    std::function<bool()> stillShown, std::function<void()> loadAudience)
{
    afterFirstFrame([stillShown = std::move(stillShown), loadAudience = std::move(loadAudience)] {
        // Asked inside the callback, because the dialog can close before the frame arrives.
        if (stillShown())
            loadAudience();
    });
}

} // namespace quorvane
