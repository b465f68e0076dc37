#pragma once

// What the "Link settings" dialog of an existing shared tracking link starts with, how its
// controls change one another, when it may save and what it sends, and its one audience load
// after the dialog was first drawn.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/GpsRecords.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// One document of a work order that a link can share.
// A row of the work order's documents (records::fromJson): a label or audience that is no text
// left out. Throws FormatError when `id` or `file_name` is not text, or `file_size` (which the
// choice does not keep) is not a number. Read only.
struct SharedTrackingDocumentChoice {
    QUORVANE_RECORD(SharedTrackingDocumentChoice,
        (QString) id,
        (QString) fileName,
        (std::optional<QString>) label,
        // The other audiences that already have it.
        (QList<QString>) audiences)

    QString title() const { return label && !label->isEmpty() ? *label : fileName; }

    struct IdForm;
    struct FileNameForm;
    struct AudiencesForm;
    template <typename Self = SharedTrackingDocumentChoice>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(id, IdForm), QUORVANE_JSON_FORM(fileName, FileNameForm),
            QUORVANE_JSON_LENIENT(label), QUORVANE_JSON_FROM_ROW(audiences, AudiencesForm)};
    }
    [[noreturn]] static void jsonNotAnObject(const Json& row);
};

// The audience part of a link as the backend takes it (records::toJson): the preset by its stored
// value. Whoever makes one sets its preset.
struct SharedTrackingAudiencePreferences {
    QUORVANE_RECORD(SharedTrackingAudiencePreferences,
        (SharedTrackingPreset) sharingPreset,
        (QString) audienceName,
        (QList<QString>) documentIds,
        (bool) teamArrivalAlerts,
        (bool) customerArrivalAlerts,
        (bool) customerArrivalEmail)
};

// What a saved link settings dialog hands back.
struct SharedTrackingLinkSettingsResult {
    SharedTrackingSession link;
    QList<QString> documentIds;
};

// The links' store as the dialog reaches it.
class SharedTrackingRepository {
public:
    virtual ~SharedTrackingRepository() = default;
    virtual QCoro::Task<QList<SharedTrackingDocumentChoice>> fetchDocumentChoices(QString workOrderId) = 0;
    virtual QCoro::Task<QList<QString>> fetchAudienceDocumentIds(QString sessionId) = 0;
    virtual QCoro::Task<SharedTrackingSession> updateAudience(QString sessionId, SharedTrackingAudiencePreferences preferences,
        bool shareDocuments, bool notifyOnDocumentUpload) = 0;
};

// One save: the preferences and the two flags sent beside them.
struct SharedTrackingAudienceSave {
    SharedTrackingAudiencePreferences preferences;
    bool shareDocuments = false;
    bool notifyOnDocumentUpload = false;
};

struct SharedTrackingLinkSettingsState {
    QString audienceName;
    SharedTrackingPreset sharingPreset = SharedTrackingPreset::deliveryDetails;
    // Documents are shared only with the delivery-details preset.
    bool shareDocuments = false;
    bool notifyOnDocumentUpload = false;
    bool teamArrivalAlerts = false;
    bool customerArrivalAlerts = false;
    bool customerArrivalEmail = false;

    // The link's documents as last loaded.
    bool documentsLoading = true;
    bool documentsLoaded = false;
    std::optional<QString> documentsError;
    QList<SharedTrackingDocumentChoice> documentChoices;
    // Checked document ids, in the order they were checked.
    QList<QString> selectedDocumentIds;
    bool saving = false;
    std::optional<QString> saveError;
    // Raised by every load: only the newest load's answer is applied.
    int loadGeneration = 0;
    // Raised by every edit of the documents: a load that ends after one keeps the user's choice.
    int editRevision = 0;

    // The audience name, else the recipient's, else empty.
    static SharedTrackingLinkSettingsState opening(const SharedTrackingSession& link);

    // Another preset than delivery details switches document sharing off and empties the selection.
    void choosePreset(SharedTrackingPreset preset);
    void setShareDocuments(bool on);
    void setSelection(QList<QString> ids);
    // Switching the customer's arrivals off switches their e-mail off too.
    void setCustomerArrivalAlerts(bool on);

    // "Save" is offered unless it would drop documents that are not known yet.
    bool canSave() const;
    // `fallbackName` is the current language's "Customer", sent for a blank name.
    SharedTrackingAudienceSave save(const QString& fallbackName) const;
    // The ids a saved link shares: those sent, when the stored link shares documents at all.
    static QList<QString> savedDocumentIds(const SharedTrackingAudienceSave& sent, const SharedTrackingSession& stored);
};

// Runs `loadAudience` once, when `afterFirstFrame` calls back and the dialog is still shown.
void scheduleFirstAudienceLoad(std::function<void(std::function<void()>)> afterFirstFrame,
    std::function<bool()> stillShown, std::function<void()> loadAudience);

} // namespace quorvane

QUORVANE_RECORD_JSON_EXTERN(quorvane::SharedTrackingDocumentChoice)
