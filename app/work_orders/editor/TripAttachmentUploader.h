#pragma once

// Files the dispatcher attaches to a saved work order: asked for the payment date first, stored
// under a blocking progress note, the attachment lists refreshed and the work order shown again
// in the loaded lists. Never fails towards its caller: it says what happened and answers whether
// the files were attached. The dialogs and the document storage are other features'; they enter
// through TripAttachmentHooks.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

// The upload of hooks that were given none: it fails, so that a host which forgot to give one
// never reports files as attached that were stored nowhere.
QCoro::Task<void> uploadWithoutStorage(QString tripId, QStringList files, bool externalSharing, QString category,
    QString note, std::optional<QDate> paymentDate);

struct TripAttachmentHooks {
    // The payment date to store with the files (none: no date); none at all when the question
    // was cancelled or failed.
    std::function<QCoro::Task<std::optional<std::optional<QDate>>>()> choosePaymentDate =
        []() -> QCoro::Task<std::optional<std::optional<QDate>>> { co_return std::optional<QDate>(); };
    // Stores the files for the work order; throws when it cannot.
    std::function<QCoro::Task<void>(QString tripId, QStringList files, bool externalSharing, QString category,
        QString note, std::optional<QDate> paymentDate)>
        upload = uploadWithoutStorage;
    std::function<void(const QString& text)> showProgress = [](const QString&) {};
    std::function<void()> closeProgress = [] {};
    // The work order's attachment list and the saved attachment names.
    std::function<void(const QString& tripId)> invalidateAttachmentLists = [](const QString&) {};
    std::function<void(const QString& text, bool error)> showMessage = [](const QString&, bool) {};
};

class TripAttachmentUploader {
public:
    TripAttachmentUploader(ProviderContainer& container, TripAttachmentHooks hooks, Language language);

    QCoro::Task<bool> attachFiles(std::optional<Trip> saved, QStringList files, bool externalSharing, QString category,
        QString note);
    // The work order read again (through the shared cache) and put in place of its namesake in the
    // loaded lists; every failure is swallowed.
    QCoro::Task<void> refreshTripAfterAttach(QString tripId);

private:
    ProviderContainer& m_container;
    TripAttachmentHooks m_hooks;
    Language m_language;
};

} // namespace quorvane
