#pragma once

// The imported documents still waiting to be reviewed and saved. The tracker lives with the
// account, not the screen, so that an import the user left unfinished is offered again; each
// job is shown only to the user and company it was read for.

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
};

class ImportJobTracker {
public:
    // Keeps `job` (in the place of `replaced` when that one is tracked) and answers it with its id.
    InvoiceImportJob track(InvoiceImportJob job, std::optional<quint64> replaced = std::nullopt);
    void dismiss(quint64 id);
    // The jobs read for this user and company, oldest first.
    QList<InvoiceImportJob> pending(const std::optional<QString>& userId, const std::optional<QString>& companyId) const;
    std::optional<InvoiceImportJob> find(quint64 id) const;

private:
    QList<InvoiceImportJob> m_jobs;
    quint64 m_next = 1;
};

extern const Provider<ImportJobTracker> importJobTrackerProvider;

} // namespace quorvane
