/*
 * Uploads an imported document and links its address to a saved work order. Callers enter through
 * attachTo, which binds the document to that order and then starts an attempt or joins the running
 * one. The progress lives in a shared state that each attempt holds for itself, so it outlasts the
 * attacher if need be.
 */
#include "work_orders/editor/ImportedDocumentAttacher.h"

#include "core/backend/SharedFlight.h"
#include "core/runtime/AppErrors.h"

namespace quorvane {

struct ImportedDocumentAttacher::State {
    std::optional<QByteArray> document;
    std::optional<QString> uploadedUrl;
    std::optional<QString> boundTripId;
    SharedFlight<Trip> attempt;
};

ImportedDocumentAttacher::ImportedDocumentAttacher(QByteArray document)
    : m_state(std::make_shared<State>())
{
    m_state->document = std::move(document);
}

bool ImportedDocumentAttacher::holds(const QByteArray& document) const
{
    return m_state->document && *m_state->document == document;
}

std::optional<QString> ImportedDocumentAttacher::boundTripId() const
{
    return m_state->boundTripId;
}

QCoro::Task<Trip> ImportedDocumentAttacher::attachTo(Link link, Trip saved, Upload upload)
{
    const std::shared_ptr<State> state = m_state;
    if (state->boundTripId && *state->boundTripId != saved.id)
        throw StateError(QStringLiteral("An imported document belongs to one saved work order"));
    // Bound before anything is uploaded and not released by a failure, so a retry must name the
    // same work order.
    state->boundTripId = saved.id;
    // Once the document is linked its bytes are gone, and a later save gets its own work order
    // back unchanged.
    if (!state->attempt.isRunning() && !state->document)
        co_return saved;
    const std::function<QCoro::Task<Trip>()> start = [state, link, saved, upload]() {
        return uploadAndLink(state, link, saved, upload);
    };
    co_return co_await state->attempt.join(start);
}

QCoro::Task<Trip> ImportedDocumentAttacher::uploadAndLink(std::shared_ptr<State> state, Link link, Trip saved, Upload upload)
{
    if (!state->uploadedUrl) {
        QCoro::Task<std::optional<QString>> storing = upload(saved.tripNumber, *state->document);
        state->uploadedUrl = co_await storing;
    }
    // A blank address is cleared as well; if it were kept, the next attempt would skip the upload
    // and fail on it again.
    if (!state->uploadedUrl || state->uploadedUrl->trimmed().isEmpty()) {
        state->uploadedUrl.reset();
        throw StateError(QStringLiteral("The imported work-order document could not be uploaded"));
    }
    const QString url = *state->uploadedUrl;
    QCoro::Task<Trip> linking = link(saved.id, url);
    const Trip linked = co_await linking;
    if (linked.pdfUrl != url)
        throw StateError(QStringLiteral("The imported work-order document was not attached"));
    // The bytes go only after the link is confirmed, because attachTo takes missing bytes to mean
    // that the work is done.
    state->document.reset();
    co_return linked;
}

} // namespace quorvane
