/*
 * Sends each template write through one shared coroutine that tracks busy, idle and failed, and
 * holds the plain checks and the search filter for templates. The actions pack a repository call
 * into a step; run() awaits it, keeps its exception in m_failure and turns the outcome into a
 * bool. Recording a use goes straight to the repository instead. Overlapping actions share the one
 * state and failure, so the last to write them wins.
 */
#include "finance/editor/InvoiceTemplatesController.h"

#include "core/runtime/OwnerGone.h"

namespace quorvane {

QCoro::Task<bool> InvoiceTemplatesController::run(std::function<QCoro::Task<void>()> step)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    m_state = State::busy;
    m_failure = nullptr;
    // The account ended meanwhile: neither its state nor its revision is left to change.
    auto stepping = outcomeOfStep(alive, std::move(step));
    const StepOutcome outcome = co_await std::move(stepping);
    if (outcome.failure) {
        m_failure = outcome.failure;
        m_state = State::failed;
        co_return false;
    }
    m_state = State::idle;
    // Comes after the state is idle again, so a callback that reads the controller no longer sees
    // it busy. An empty callback is allowed.
    if (m_bumpRevision)
        m_bumpRevision();
    co_return true;
}

QCoro::Task<bool> InvoiceTemplatesController::createTemplate(QString name, QString content, bool isDefault)
{
    // A coroutine lambda reads its captures from the closure, not from its own frame, so the
    // closure must live until the step ends. Copies of the arguments keep it independent of the
    // caller.
    const std::function<QCoro::Task<void>()> step = [this, name, content, isDefault]() -> QCoro::Task<void> {
        co_await m_repository.createTemplate(name, content, isDefault);
    };
    const bool done = co_await run(step);
    co_return done;
}

QCoro::Task<bool> InvoiceTemplatesController::updateTemplate(QString templateId, QString name, QString content,
    bool isDefault, bool isFavorite)
{
    const std::function<QCoro::Task<void>()> step = [this, templateId, name, content, isDefault, isFavorite]() -> QCoro::Task<void> {
        // The repository takes the favourite flag before the default one, the reverse of this
        // method; both are bool, so a swap would compile unnoticed.
        co_await m_repository.updateTemplate(templateId, name, content, isFavorite, isDefault);
    };
    const bool done = co_await run(step);
    co_return done;
}

QCoro::Task<bool> InvoiceTemplatesController::deleteTemplate(QString templateId)
{
    const std::function<QCoro::Task<void>()> step = [this, templateId]() -> QCoro::Task<void> { co_await m_repository.deleteTemplate(templateId); };
    const bool done = co_await run(step);
    co_return done;
}

QCoro::Task<bool> InvoiceTemplatesController::toggleDefault(QString templateId)
{
    const std::function<QCoro::Task<void>()> step = [this, templateId]() -> QCoro::Task<void> { co_await m_repository.toggleDefault(templateId); };
    const bool done = co_await run(step);
    co_return done;
}

QCoro::Task<bool> InvoiceTemplatesController::toggleFavorite(QString templateId)
{
    const std::function<QCoro::Task<void>()> step = [this, templateId]() -> QCoro::Task<void> { co_await m_repository.toggleFavorite(templateId); };
    const bool done = co_await run(step);
    co_return done;
}

QCoro::Task<void> InvoiceTemplatesController::recordUse(QString templateId)
{
    co_await m_repository.incrementUsage(templateId);
}

std::optional<TextPair> invoiceTemplateNameError(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return invoiceTemplateTexts::nameEmpty;
    // Counted after trimming: "  ab " has 2 characters and is too short, "abc" passes.
    if (trimmed.size() < 3)
        return invoiceTemplateTexts::nameShort;
    return std::nullopt;
}

std::optional<TextPair> invoiceTemplateContentError(const QString& content)
{
    if (content.trimmed().isEmpty())
        return invoiceTemplateTexts::contentEmpty;
    return std::nullopt;
}

QList<InvoiceTemplate> filterInvoiceTemplates(const QList<InvoiceTemplate>& templates, const QString& search)
{
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return templates;
    QList<InvoiceTemplate> kept;
    for (const InvoiceTemplate& t : templates) {
        if (t.name.toLower().contains(needle) || t.content.toLower().contains(needle))
            kept.append(t);
    }
    return kept;
}

} // namespace quorvane
