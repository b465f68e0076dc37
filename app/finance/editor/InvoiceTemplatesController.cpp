#include "finance/editor/InvoiceTemplatesController.h"

namespace quorvane {

QCoro::Task<bool> InvoiceTemplatesController::run(std::function<QCoro::Task<void>()> step)
{
    m_state = State::busy;
    m_failure = nullptr;
    try {
        co_await step();
    } catch (...) {
        m_failure = std::current_exception();
        m_state = State::failed;
        co_return false;
    }
    m_state = State::idle;
    if (m_bumpRevision)
        m_bumpRevision();
    co_return true;
}

QCoro::Task<bool> InvoiceTemplatesController::createTemplate(QString name, QString content, bool isDefault)
{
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

} // namespace quorvane
