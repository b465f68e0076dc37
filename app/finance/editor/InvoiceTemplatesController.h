#pragma once

// The changes the template dialogs make. Each action answers whether it succeeded, so that a
// dialog stays open with the error after a failed write instead of reporting it saved; a success
// raises the template list's revision, which reloads the list and the default template.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/TextPair.h"
#include "finance/editor/InvoiceTemplateRepository.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class InvoiceTemplatesController {
public:
    enum class State { idle, busy, failed };

    InvoiceTemplatesController(InvoiceTemplateRepository& repository, std::function<void()> bumpRevision)
        : m_repository(repository), m_bumpRevision(std::move(bumpRevision))
    {
    }

    QCoro::Task<bool> createTemplate(QString name, QString content, bool isDefault);
    QCoro::Task<bool> updateTemplate(QString templateId, QString name, QString content, bool isDefault,
        bool isFavorite);
    QCoro::Task<bool> deleteTemplate(QString templateId);
    QCoro::Task<bool> toggleDefault(QString templateId);
    QCoro::Task<bool> toggleFavorite(QString templateId);
    // Counts a use; changes neither the state nor the revision and never fails.
    QCoro::Task<void> recordUse(QString templateId);

    State state() const { return m_state; }
    std::exception_ptr failure() const { return m_failure; }

private:
    QCoro::Task<bool> run(std::function<QCoro::Task<void>()> step);

    InvoiceTemplateRepository& m_repository;
    std::function<void()> m_bumpRevision;
    State m_state = State::idle;
    std::exception_ptr m_failure;
    // Valid while the controller lives; declared last.
    AsyncGuard m_lifetime;
};

namespace invoiceTemplateTexts {
inline constexpr TextPair nameEmpty{"Please enter a template name", "Въведете име на шаблона"};
inline constexpr TextPair nameShort{"Template name must be at least 3 characters",
    "Името на шаблона трябва да съдържа поне 3 знака"};
inline constexpr TextPair contentEmpty{"Template content cannot be empty", "Съдържанието на шаблона не може да е празно"};
} // namespace invoiceTemplateTexts

// The message under a template's name or content; none when it may be saved.
std::optional<TextPair> invoiceTemplateNameError(const QString& name);
std::optional<TextPair> invoiceTemplateContentError(const QString& content);
// The templates whose name or content contains the trimmed search, ignoring case, in list order.
QList<InvoiceTemplate> filterInvoiceTemplates(const QList<InvoiceTemplate>& templates, const QString& search);

} // namespace quorvane
