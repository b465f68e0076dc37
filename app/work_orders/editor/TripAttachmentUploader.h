#pragma once

// Files the dispatcher attaches to a saved work order: asked for the payment date first, stored
// under a blocking progress note, the attachment lists refreshed and the work order shown again
// in the loaded lists. Never fails towards its caller: it says what happened and answers whether
// the files were attached. The dialogs and the document storage are the screen's (a
// TripAttachmentScreen).

#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

// The screen's part of attaching files: the payment-date question, the storage, the progress
// note, the attachment lists and the messages.
class TripAttachmentScreen {
public:
    virtual ~TripAttachmentScreen() = default;

    // The payment date to store with the files (none: no date); none at all when the question
    // was cancelled or failed.
    virtual QCoro::Task<std::optional<std::optional<QDate>>> choosePaymentDate() = 0;
    // Stores the files for the work order; throws when it cannot.
    virtual QCoro::Task<void> upload(QString tripId, QStringList files, bool externalSharing, QString category, QString note,
        std::optional<QDate> paymentDate) = 0;
    virtual void showProgress(const QString& text) = 0;
    virtual void closeProgress() = 0;
    // The work order's attachment list and the saved attachment names.
    virtual void invalidateAttachmentLists(const QString& tripId) = 0;
    virtual void showMessage(const QString& text, bool error) = 0;
};

// The work order read again (through the shared cache) and put in place of its namesake in the
// loaded lists; every failure is swallowed.
QCoro::Task<void> refreshTripAfterAttach(ProviderContainer& container, QString tripId);

class TripAttachmentUploader {
public:
    TripAttachmentUploader(ProviderContainer& container, std::unique_ptr<TripAttachmentScreen> screen, Language language);

    QCoro::Task<bool> attachFiles(std::optional<Trip> saved, QStringList files, bool externalSharing, QString category,
        QString note);

private:
    ProviderContainer& m_container;
    std::unique_ptr<TripAttachmentScreen> m_screen;
    Language m_language;
};

} // namespace quorvane
