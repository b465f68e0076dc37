#pragma once

// The signed-in user's own invoice templates in the user's company. Every request is scoped to
// the author and, while the table has a company column, to the company; a backend without that
// column is learnt once and asked without the filter from then on.

#include "core/auth/CompanyColumnFallback.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/FinanceRecords.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

class InvoiceTemplateRepository {
public:
    explicit InvoiceTemplateRepository(BackendClient& client);

    using ScopedQuery = CompanyColumnFallback::ScopedQuery;
    QCoro::Task<Json> runTemplateQueryWithCompanyFallback(ScopedQuery query);

    QCoro::Task<QList<InvoiceTemplate>> fetchTemplates();
    // The default template changed last; none when there is none or anything fails.
    QCoro::Task<std::optional<InvoiceTemplate>> fetchDefaultTemplate();
    QCoro::Task<InvoiceTemplate> createTemplate(QString name, QString content, bool isDefault);
    QCoro::Task<InvoiceTemplate> updateTemplate(QString templateId, QString name, QString content, bool isFavorite,
        bool isDefault);
    QCoro::Task<void> deleteTemplate(QString templateId);
    // Flip the stored flag in one statement on the server, so two quick clicks both count.
    QCoro::Task<void> toggleDefault(QString templateId);
    QCoro::Task<void> toggleFavorite(QString templateId);
    // One more use; never fails.
    QCoro::Task<void> incrementUsage(QString templateId);

    // None while unknown; false once the backend has shown it has no company column.
    std::optional<bool> companyColumnInUse() const { return m_fallback.companyColumnSupported(); }

    static bool isMissingCompanyColumn(const std::exception_ptr& failure);
private:
    QCoro::Task<void> toggleFlag(QString templateId, const char* flag);

    BackendClient& m_client;
    CompanyColumnFallback m_fallback;
};

} // namespace quorvane
