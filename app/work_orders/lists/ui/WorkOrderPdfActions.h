#pragma once

// Generating and opening the transport-order PDF of one work order from the list and the table:
// the work order read again, the unassigned-goods question, a progress note while it works, the
// PDF rendered and stored, the lists given the stored record, and the file opened through the
// document cache, with the outcome in floating messages.

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#endif

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QDialog;

namespace quorvane {

class ProviderContainer;
class SystemOpener;

class WorkOrderPdfActions {
public:
    struct Seams {
        // The work order as the repository holds it (not fresh); none when it is gone.
        std::function<QCoro::Task<std::optional<Trip>>(QString id)> reloadTrip;
        // Downloads (or takes from the cache) and opens a stored PDF; says its own failures. True
        // when the viewer took the file.
        std::function<QCoro::Task<bool>(QString reference)> openStored;
    };

    // `opener` hands the file to the system's viewer; none: the PDF cannot be opened.
    WorkOrderPdfActions(QWidget* context, ProviderContainer& account, SystemOpener* opener, Seams seams = {});

    QCoro::Task<void> generatePdf(Trip trip);
    // As generatePdf, answering the work order that points to the new PDF; none when none was
    // stored (declined, or the failure said).
    QCoro::Task<std::optional<Trip>> regeneratePdf(Trip trip);
    QCoro::Task<void> openPdf(Trip trip);

private:
    void showProgress(const QString& text);
    void closeProgress();
    void say(const QString& text, int tone) const;

    QPointer<QWidget> m_context;
    ProviderContainer* m_account;
    Seams m_seams;
    std::shared_ptr<QPointer<QDialog>> m_progress = std::make_shared<QPointer<QDialog>>();
};

} // namespace quorvane
