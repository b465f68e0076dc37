#pragma once

// The imported documents still waiting to be reviewed and saved. The tracker lives with the
// account, not the screen, so that an import the user left unfinished is offered again; it is
// made afresh whenever the signed-in user or company changes, and keeps no job read for an earlier
// one (a job whose scope is still current stays). Read it from the account at each use: a switch
// replaces it.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceRecords.h"
#endif
#include "core/auth/CompanySessionScope.h"
#include "core/runtime/ProviderContainer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorvane {

struct InvoiceImportJob {
    // Given by the tracker; 0 until tracked.
    quint64 id = 0;
    QString fileName;
    Invoice draft;
    QByteArray document;
    QStringList warnings;
    std::optional<Invoice> existing;
    CompanySessionScope scope;
    QStringList notes;
    // The answer keys whose dates could not be read ("issueDate", "dueDate").
    QStringList unreadableFields;
};

class ImportJobTracker {
public:
    struct Jobs {
        QList<InvoiceImportJob> jobs;
        quint64 next = 1;
    };
    // Over the account's job list; drops the jobs whose scope is no longer current.
    explicit ImportJobTracker(std::shared_ptr<Jobs> jobs = std::make_shared<Jobs>());

    // Keeps `job` at the end of the list, without the job it replaces and without an earlier
    // entry of itself, and answers it with its new id. A job whose scope is no longer current is
    // not kept (answered as given).
    InvoiceImportJob track(InvoiceImportJob job, std::optional<quint64> replaced = std::nullopt);
    // Drops the job while its scope is current.
    void dismiss(const InvoiceImportJob& job);
    void dismiss(quint64 id);
    // The jobs read for this user and company, oldest first.
    QList<InvoiceImportJob> pending(const std::optional<QString>& userId, const std::optional<QString>& companyId) const;
    std::optional<InvoiceImportJob> find(quint64 id) const;

private:
    std::shared_ptr<Jobs> m_held;
};

extern const Provider<ImportJobTracker> importJobTrackerProvider;

} // namespace quorvane
