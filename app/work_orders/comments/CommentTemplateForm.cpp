/*
 * Checks the template dialogs' fields and runs their single write, keeping the state the dialog
 * shows. Saving and deleting share runWrite and one saving flag, so neither can start while the
 * other runs.
 */
#include "work_orders/comments/CommentTemplateForm.h"

#include "work_orders/comments/CommentTemplateController.h"

#include "core/runtime/OwnerGone.h"

namespace quorvane {

TemplateFormErrors validateTemplateForm(const QString& name, const std::optional<QString>& content)
{
    TemplateFormErrors errors;
    // Surrounding spaces do not count: " ab " has 2 characters and is refused, "abc" passes.
    if (name.trimmed().size() < 3)
        errors.name = TextPair{"Enter at least 3 characters.", "Въведете поне 3 знака."};
    if (content && content->trimmed().isEmpty())
        errors.content = TextPair{"Template content is required.", "Съдържанието е задължително."};
    return errors;
}

QCoro::Task<CommentTemplateSaveForm::Outcome> CommentTemplateSaveForm::save(QString name, std::optional<QString> content,
    std::function<QCoro::Task<bool>()> write)
{
    // Checked before validation, so a second press leaves the shown errors untouched.
    if (m_saving)
        co_return Outcome::busy;
    m_errors = validateTemplateForm(name, content);
    if (m_errors.any())
        co_return Outcome::invalid;
    const bool ok = co_await runWrite(std::move(write), kTemplateSaveFailed);
    co_return ok ? Outcome::saved : Outcome::failed;
}

QCoro::Task<bool> CommentTemplateSaveForm::remove(std::function<QCoro::Task<bool>()> write)
{
    if (m_saving)
        co_return false;
    const bool ok = co_await runWrite(std::move(write), kTemplateDeleteFailed);
    co_return ok;
}

QCoro::Task<bool> CommentTemplateSaveForm::runWrite(std::function<QCoro::Task<bool>()> write, TextPair failed)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    m_saving = true;
    m_failure.reset();
    const bool ok = co_await write();
    // Must come before any member is touched, since the form may have ended during the write. The
    // ticket is therefore taken before the wait.
    if (!alive)
        throw OwnerGoneError();
    m_saving = false;
    if (!ok)
        m_failure = failed;
    co_return ok;
}

} // namespace quorvane
