/*
 * Computes the dialog's whole content from the update state, the required flag and the language,
 * holding nothing between calls. Phase, installer and failure are looked at separately, so a
 * failure line can stand beside the status of an installer that is already downloaded.
 */
#include "core/shell/UpdateDialogModel.h"

#include "core/shell/CommonTexts.h"

namespace quorvane {

QString updateAvailableText(const AppStrings& strings, const QString& version)
{
    return strings(commonTexts::version) + version + strings(updateTexts::versionSuffix);
}

UpdateDialogContent UpdateDialogContent::build(const AppUpdateState& state, bool required, const AppStrings& strings)
{
    using namespace updateTexts;
    UpdateDialogContent c;
    const QString version = state.release ? state.release->version : QString();
    c.title = strings(required ? titleRequired : commonTexts::updateAvailable);
    c.firstLine = updateAvailableText(strings, version);
    if (state.release && state.release->notes && !state.release->notes->isEmpty()) {
        c.notesHeading = strings(whatsNew);
        c.notes = *state.release->notes;
    }
    const bool downloading = state.phase == AppUpdatePhase::downloading;
    const bool installing = state.phase == AppUpdatePhase::installing;
    if (downloading) {
        c.showProgress = true;
        // With 50 of 200 bytes the fraction is 0.25 and the text says 25%. While the total is zero
        // the fraction stays empty and the bar is indeterminate, yet the text says 0%.
        if (state.totalBytes > 0)
            c.progressFraction = double(state.receivedBytes) / double(state.totalBytes);
        // Whole-number division rounds down: 199 of 200 bytes show 99%.
        const qint64 percent = state.totalBytes > 0 ? state.receivedBytes * 100 / state.totalBytes : 0;
        c.progressText = strings(downloadingPrefix) + QString::number(percent) + u'%';
    }
    if (state.installer) {
        c.statusLine = strings(state.phase == AppUpdatePhase::installerOpened ? installerOpened : downloadedAndVerified);
        c.adviceLine = strings(required ? adviceRequired : adviceOptional);
    }
    if (state.failure) {
        switch (*state.failure) {
        case AppUpdateFailure::integrity: c.failureLine = strings(failureIntegrity); break;
        case AppUpdateFailure::install: c.failureLine = strings(failureInstall); break;
        case AppUpdateFailure::download:
        case AppUpdateFailure::unsupported: c.failureLine = strings(failureDownload); break;
        // A cancelled download is no error to show: the failure line stays empty.
        case AppUpdateFailure::cancelled: break;
        }
    }
    c.showCancel = downloading;
    c.showClose = !downloading && !required;
    // During an optional install the close button stays visible but disabled, and dismissible
    // below blocks escape as well.
    c.closeEnabled = c.showClose && !installing;
    c.showReopen = state.phase == AppUpdatePhase::installerOpened;
    c.showInstall = state.installer.has_value() && state.phase == AppUpdatePhase::ready;
    c.showDownload = !state.installer && !downloading && !installing;
    c.showBusy = installing;
    c.dismissible = !downloading && !installing && !required;
    return c;
}

} // namespace quorvane
