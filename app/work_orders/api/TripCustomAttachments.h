#pragma once

// The files attached to one work order (by the office or the driver app), newest first, as the
// editor's documents panel and the work-order detail list them; a deletion elsewhere takes its row
// out of the loaded list at once. The rows are the company's own: the backend admits only rows of
// a work order of the caller's company.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/WorkOrderRecords.h"
#endif

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

class TripAttachmentsRepository {
public:
    explicit TripAttachmentsRepository(BackendClient& client) : m_client(client) {}
    // The work order's attachments, the latest upload first.
    QCoro::Task<QList<TripCustomAttachment>> fetchTripCustomAttachments(QString tripId);
    // The attachment `id` of the work order `tripId`; none for another work order's (or another
    // company's) row.
    QCoro::Task<std::optional<TripCustomAttachment>> findTripCustomAttachment(QString id, QString tripId);
    // Whether a row was deleted; a failed request counts as none.
    QCoro::Task<bool> deleteTripCustomAttachmentRow(QString id);
    // Sets the trimmed label and the type key of the attachment `id` of the work order `tripId`;
    // the stored row. Fails with the backend's single-row error when none matches.
    QCoro::Task<TripCustomAttachment> updateTripCustomAttachmentLabel(QString id, QString label,
        std::optional<QString> labelKey, QString tripId, Instant now);

private:
    BackendClient& m_client;
};

extern const Provider<TripAttachmentsRepository> tripAttachmentsRepositoryProvider;

// What the readers of a list that is loading or failed show: nothing.
QList<TripCustomAttachment> emptyAttachmentList();

class TripCustomAttachmentsNotifier : public QObject {
    Q_OBJECT
public:
    using Load = std::function<QCoro::Task<QList<TripCustomAttachment>>()>;

    // Without a work order (`load` empty) the list is empty at once; otherwise it loads now.
    TripCustomAttachmentsNotifier(Load load, std::function<void()> bumpTripsRevision);

    const AsyncValue<QList<TripCustomAttachment>>& state() const { return m_state; }
    // After a deletion: the work orders' revision moves, and a loaded list loses the rows of that
    // id (a loading or failed list stays as it is).
    void removeLocally(const QString& attachmentId);
    // A loaded list gets the row in place of its namesake, order kept; otherwise nothing.
    void replaceAttachment(const TripCustomAttachment& updated);
    // Renames the attachment and gives it the type key, then tells the work orders' readers and the
    // shared tracking pages; StateError "Missing work order" for a work order not saved yet.
    QCoro::Task<void> updateAttachment(QString id, QString label, std::optional<QString> labelKey);
    using Update = std::function<QCoro::Task<TripCustomAttachment>(QString id, QString label, std::optional<QString> labelKey)>;
    void setUpdate(Update update, std::function<QCoro::Task<void>()> notifySharing);
    QCoro::Task<void> reload();

signals:
    void stateChanged();

private:
    void setState(AsyncValue<QList<TripCustomAttachment>> state);

    Load m_load;
    std::function<void()> m_bumpTripsRevision;
    Update m_update;
    std::function<QCoro::Task<void>()> m_notifySharing;
    AsyncValue<QList<TripCustomAttachment>> m_state = AsyncValue<QList<TripCustomAttachment>>::loading();
    int m_loadGeneration = 0;
};

// Tells the readers of the work order's shared tracking pages that its documents changed; a
// failure only goes to the debug log.
QCoro::Task<void> notifyTripSharedTrackingChange(BackendClient& client, QString tripId);

// By work-order id; the empty id stands for a work order not saved yet.
extern const ProviderFamily<TripCustomAttachmentsNotifier, QString> tripCustomAttachmentsProvider;

} // namespace quorvane
