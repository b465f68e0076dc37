/*
 * Holds the editing rules of a shared link's settings dialog and the strict reading of the
 * document rows it offers. The state is filled from the stored link, changed through setters that
 * switch dependent options off, asked whether it may save, and turned into one payload. That
 * payload is worked out again from the preset and flags, so an option left on under the wrong
 * preset is not sent. Document rows are read through the JSON forms at the end, which throw when
 * an id or file name is not text.
 */
#include "gps/sharing/SharedTrackingLinkSettings.h"

#include "core/enums/EnumSupport.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// Shared by the wrong-type and the absent-field paths, so both give the same message for a key.
[[noreturn]] void throwNoText(const char* key)
{
    throw FormatError(u"Shared document choice without a text %1."_s.arg(QString::fromLatin1(key)));
}

QString requiredText(const Json& value, const char* key)
{
    if (!value.is_string())
        throwNoText(key);
    return value.get<QString>();
}

} // namespace

void SharedTrackingDocumentChoice::jsonNotAnObject(const Json&)
{
    throw FormatError(u"Shared document choice is not an object."_s);
}

// Only the link's own values are copied. The document fields keep their defaults (loading, not
// loaded, nothing selected), so with document sharing on canSave() stays false until a load has
// finished.
SharedTrackingLinkSettingsState SharedTrackingLinkSettingsState::opening(const SharedTrackingSession& link)
{
    SharedTrackingLinkSettingsState state;
    // An audience name that is present but empty still wins over the recipient's name; save() then
    // puts the fallback name in its place.
    state.audienceName = link.audienceName.value_or(link.recipientName.value_or(QString()));
    state.sharingPreset = link.sharingPreset;
    state.shareDocuments = link.shareDocuments && link.sharingPreset == SharedTrackingPreset::deliveryDetails;
    state.notifyOnDocumentUpload = link.notifyOnDocumentUpload;
    state.teamArrivalAlerts = link.teamArrivalAlerts;
    state.customerArrivalAlerts = link.customerArrivalAlerts;
    state.customerArrivalEmail = link.customerArrivalEmail;
    return state;
}

// Going back to delivery details restores nothing: sharing stays off and the selection stays empty
// until the user sets them again.
void SharedTrackingLinkSettingsState::choosePreset(SharedTrackingPreset preset)
{
    sharingPreset = preset;
    if (preset == SharedTrackingPreset::deliveryDetails)
        return;
    shareDocuments = false;
    notifyOnDocumentUpload = false;
    selectedDocumentIds.clear();
    // Clearing the selection counts as an edit, so a load still running must not bring the old ids
    // back.
    ++editRevision;
}

void SharedTrackingLinkSettingsState::setShareDocuments(bool on)
{
    shareDocuments = on;
    ++editRevision;
    if (!on) {
        notifyOnDocumentUpload = false;
        selectedDocumentIds.clear();
    }
}

void SharedTrackingLinkSettingsState::setSelection(QList<QString> ids)
{
    selectedDocumentIds = std::move(ids);
    ++editRevision;
}

void SharedTrackingLinkSettingsState::setCustomerArrivalAlerts(bool on)
{
    customerArrivalAlerts = on;
    if (!on)
        customerArrivalEmail = false;
}

// With documents shared, the selection means something only after a load; saving earlier would
// send an empty list as if the user had unchecked everything. Other presets, or sharing switched
// off, send no ids and need not wait.
bool SharedTrackingLinkSettingsState::canSave() const
{
    if (saving)
        return false;
    if (sharingPreset != SharedTrackingPreset::deliveryDetails || !shareDocuments)
        return true;
    return documentsLoaded && !documentsLoading;
}

SharedTrackingAudienceSave SharedTrackingLinkSettingsState::save(const QString& fallbackName) const
{
    const bool details = sharingPreset == SharedTrackingPreset::deliveryDetails;
    SharedTrackingAudienceSave sent;
    sent.preferences.sharingPreset = sharingPreset;
    const QString name = audienceName.trimmed();
    // A name of only spaces trims to empty and becomes the fallback; " Depot " is sent as "Depot".
    sent.preferences.audienceName = name.isEmpty() ? fallbackName : name;
    if (shareDocuments && details)
        sent.preferences.documentIds = selectedDocumentIds;
    sent.preferences.teamArrivalAlerts = teamArrivalAlerts;
    sent.preferences.customerArrivalAlerts = customerArrivalAlerts;
    sent.preferences.customerArrivalEmail = customerArrivalEmail && customerArrivalAlerts;
    sent.shareDocuments = shareDocuments && details;
    // Needs all three conditions: upload notices without shared documents would have nothing to
    // report.
    sent.notifyOnDocumentUpload = notifyOnDocumentUpload && shareDocuments && details;
    return sent;
}

// The stored link decides, not the sent flag: if two ids were sent but the link came back with
// sharing off, the result is empty.
QList<QString> SharedTrackingLinkSettingsState::savedDocumentIds(const SharedTrackingAudienceSave& sent, const SharedTrackingSession& stored)
{
    return stored.shareDocuments ? sent.preferences.documentIds : QList<QString>();
}

void scheduleFirstAudienceLoad(std::function<void(std::function<void()>)> afterFirstFrame,
    std::function<bool()> stillShown, std::function<void()> loadAudience)
{
    // Both callbacks are moved into the closure because it may run after this function has
    // returned. Whether the dialog is shown is asked at that moment, not when the load is
    // scheduled.
    afterFirstFrame([stillShown = std::move(stillShown), loadAudience = std::move(loadAudience)] {
        if (stillShown())
            loadAudience();
    });
}

} // namespace quorvane

namespace quorvane::records {

template <typename Dependent>
struct JsonForm<SharedTrackingDocumentChoice::IdForm, Dependent> {
    static Json write(const QString& id) { return id; }
    static void read(const Json& value, QString& out) { out = requiredText(value, "id"); }
    [[noreturn]] static void absent(QString&) { throwNoText("id"); }
};

template <typename Dependent>
struct JsonForm<SharedTrackingDocumentChoice::FileNameForm, Dependent> {
    static Json write(const QString& name) { return name; }
    static void read(const Json& value, QString& out) { out = requiredText(value, "file_name"); }
    [[noreturn]] static void absent(QString&) { throwNoText("file_name"); }
};

// The audiences' texts, read after the row's file size is checked.
template <typename Dependent>
struct JsonForm<SharedTrackingDocumentChoice::AudiencesForm, Dependent> {
    // Takes the whole row instead of one value, which lets it check the file size as well.
    // Audiences that are missing or not a list give an empty list.
    static void read(const Json& row, QList<QString>& out)
    {
        // Missing and null sizes pass; a size given as text, such as "12", throws.
        if (const auto size = row.find("file_size"); size != row.end() && !size->is_null() && !size->is_number())
            throw FormatError(u"Shared document choice with a file size that is not a number."_s);
        out.clear();
        if (const auto audiences = row.find("audiences"); audiences != row.end() && audiences->is_array()) {
            for (const Json& audience : *audiences)
                if (audience.is_string())
                    out.append(audience.get<QString>());
        }
    }
};

} // namespace quorvane::records

// Has to follow the forms above, since the record's JSON code is built from them.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::SharedTrackingDocumentChoice)
