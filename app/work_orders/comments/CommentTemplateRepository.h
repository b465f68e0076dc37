#pragma once

// The company's comment templates for the comments of work orders. A backend whose table has no
// company column is worked per author instead; the repository learns which on its first query
// and keeps to it for its life.

#include "core/auth/CompanyColumnFallback.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

class CommentTemplateRepository {
public:
    explicit CommentTemplateRepository(BackendClient& client);

    // The query with the signed-in user's id and the company id (none once the backend has shown
    // it has no company column).
    using ScopedQuery = CompanyColumnFallback::ScopedQuery;
    QCoro::Task<Json> runCompanyScoped(ScopedQuery query);

    // The default template: flagged default, the one changed last; none when there is none.
    QCoro::Task<std::optional<CommentTemplate>> fetchDefaultCommentTemplate();
    QCoro::Task<QList<CommentTemplate>> fetchTemplates();
    // One more use; never fails (a lost count is not retried).
    QCoro::Task<void> incrementUsage(QString templateId);

    std::optional<bool> companyColumnSupported() const { return m_fallback.companyColumnSupported(); }

private:
    BackendClient& m_client;
    CompanyColumnFallback m_fallback;
};

} // namespace quorvane
