#pragma once

// Writing the company's comment templates, the actions the template dialogs run, and the list
// they show. Every query is limited to the owner (the company, or the author where the table has
// no company column) through CommentTemplateRepository::runCompanyScoped.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "work_orders/comments/CommentTemplateRepository.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

inline constexpr std::chrono::milliseconds kCommentTemplateListTimeLimit{15000};

class CommentTemplateStore {
public:
    CommentTemplateStore(BackendClient& client, CommentTemplateRepository& repository)
        : m_client(client), m_repository(repository)
    {
    }

    QCoro::Task<CommentTemplate> createTemplate(QString name, QString content, std::optional<QString> category,
        bool isDefault);
    // Fails when the row is not the owner's (or no longer exists).
    QCoro::Task<CommentTemplate> updateTemplate(QString id, QString name, QString content,
        std::optional<QString> category, bool isFavorite, bool isDefault);
    // Deletes nothing when the row is not the owner's.
    QCoro::Task<void> deleteTemplate(QString id);
    // `column` is "is_default" or "is_favorite"; fails when the row is not the owner's.
    QCoro::Task<void> toggleFlag(QString id, QString column);

private:
    // Each write's query takes the client, not the store: it runs after the company was looked
    // up, when the store may have ended with its account.
    BackendClient& m_client;
    CommentTemplateRepository& m_repository;
};

// The actions of the template dialogs. Each returns whether it succeeded, so that a dialog never
// closes as if saved after a failed write; a success raises the revision, which reloads the list.
class CommentTemplateController {
public:
    enum class Status { idle, running, failed };

    CommentTemplateController(ProviderContainer& container, CommentTemplateStore& store,
        CommentTemplateRepository& repository)
        : m_container(container), m_store(store), m_repository(repository)
    {
    }

    QCoro::Task<bool> create(std::optional<QString> category, QString content, bool isDefault, QString name);
    QCoro::Task<bool> update(std::optional<QString> category, QString content, QString id, bool isDefault,
        bool isFavorite, QString name);
    QCoro::Task<bool> remove(QString id);
    QCoro::Task<bool> toggleDefault(QString id);
    QCoro::Task<bool> toggleFavorite(QString id);
    // Counts one use of a template; never fails (a lost count is not retried).
    QCoro::Task<void> recordCommentTemplateUsageQuietly(QString templateId);

    Status status() const { return m_status; }

private:
    QCoro::Task<bool> run(std::function<QCoro::Task<void>()> step);

    ProviderContainer& m_container;
    CommentTemplateStore& m_store;
    CommentTemplateRepository& m_repository;
    Status m_status = Status::idle;
    // The controller ends with its account, also while a write waits; the write's end touches it
    // only while its ticket holds.
    AsyncGuard m_lifetime;
};

// Texts of the dialogs' failures.
inline constexpr TextPair kTemplateSaveFailed{"The template could not be saved.", "Шаблонът не можа да бъде запазен."};
inline constexpr TextPair kTemplateDeleteFailed{"The template could not be deleted.", "Шаблонът не можа да бъде изтрит."};

std::unique_ptr<CommentTemplateRepository> makeCommentTemplateRepository(Ref& ref);
std::unique_ptr<CommentTemplateStore> makeCommentTemplateStore(Ref& ref);
std::unique_ptr<CommentTemplateController> makeCommentTemplateController(Ref& ref);
QCoro::Task<QList<CommentTemplate>> loadCommentTemplates(Ref ref);
// The default template for a new work order's comments; none on any failure (logged).
QCoro::Task<std::optional<CommentTemplate>> loadDefaultWorkOrderComment(ProviderContainer& container);

extern const Provider<CommentTemplateRepository> commentTemplateRepositoryProvider;
// Raised by every successful template change.
extern const Provider<int> commentTemplatesRevisionProvider;
extern const Provider<CommentTemplateStore> commentTemplateStoreProvider;
extern const Provider<CommentTemplateController> commentTemplateControllerProvider;
// The owner's templates, favourites and the most used first; a load over 15 s fails.
extern const FutureProvider<QList<CommentTemplate>> commentTemplatesProvider;
// The owner's default template, read again after every template change.
extern const FutureProvider<std::optional<CommentTemplate>> defaultCommentTemplateProvider;

} // namespace quorvane
