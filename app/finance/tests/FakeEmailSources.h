/*
 * Forwards the calls of InvoiceEmailService to functions that a test sets one by one. Each
 * override that returns a task first checks whether its function is set, because calling an empty
 * std::function would throw std::bad_function_call instead of giving the intended default. The
 * defaults are small coroutines run on the spot, so the caller awaits them like real answers.
 */
#pragma once

// The related files of invoices as a test gives them: a reader it does not give answers nothing,
// a download or signed address it does not give fails as one without document access does.

#include "core/runtime/AppErrors.h"
#include "finance/documents/RelatedDocuments.h"

#include <functional>
#include <memory>

namespace quorvane::testing {

struct FakeEmailSources final : InvoiceEmailService {
    std::function<QCoro::Task<QList<InvoiceCustomAttachment>>(QString)> invoiceAttachments;
    std::function<QCoro::Task<std::optional<Trip>>(QString)> trip;
    std::function<QCoro::Task<QList<TripCustomAttachment>>(QString)> tripAttachments;
    std::function<QCoro::Task<QByteArray>(QString)> file;
    std::function<QCoro::Task<QUrl>(QString)> signedUrl;
    // Not owned: the clock must outlive this object. Left null, retryClock() returns null.
    Clock* clock = nullptr;

    QCoro::Task<QList<InvoiceCustomAttachment>> loadInvoiceAttachments(QString id) override
    {
        if (!invoiceAttachments)
            return []() -> QCoro::Task<QList<InvoiceCustomAttachment>> { co_return {}; }();
        return invoiceAttachments(std::move(id));
    }
    QCoro::Task<std::optional<Trip>> fetchTrip(QString id) override
    {
        if (!trip)
            return []() -> QCoro::Task<std::optional<Trip>> { co_return std::nullopt; }();
        return trip(std::move(id));
    }
    QCoro::Task<QList<TripCustomAttachment>> loadTripAttachments(QString id) override
    {
        if (!tripAttachments)
            return []() -> QCoro::Task<QList<TripCustomAttachment>> { co_return {}; }();
        return tripAttachments(std::move(id));
    }
    QCoro::Task<QByteArray> download(QString reference) override
    {
        if (!file)
            return []() -> QCoro::Task<QByteArray> {
                throw StateError(QStringLiteral("Authenticated document access is unavailable"));
                // Not reached, but it makes the lambda a coroutine, so the error is stored in the
                // task and thrown when it is awaited, not at the call.
                co_return QByteArray();
            }();
        return file(std::move(reference));
    }
    QCoro::Task<QUrl> createSignedUrl(QString reference) override
    {
        if (!signedUrl)
            return []() -> QCoro::Task<QUrl> {
                throw StateError(QStringLiteral("Authenticated document access is unavailable"));
                co_return QUrl();
            }();
        return signedUrl(std::move(reference));
    }
    Clock* retryClock() override { return clock; }
};

} // namespace quorvane::testing
