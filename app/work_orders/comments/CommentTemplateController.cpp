/*
 * Writes comment templates to the backend and serves the list and the default template that other
 * screens read. A dialog action goes through the controller, which wraps one store call in a step.
 * The store builds a query limited to the owner and hands it to the repository, which supplies the
 * user and company ids. A successful step raises the revision counter. Both read providers watch
 * that counter, so a write never has to update their results itself.
 */
#include "work_orders/comments/CommentTemplateController.h"

#include "work_orders/api/DefaultCommentTemplate.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/TimeLimit.h"
#include "core/runtime/OwnerGone.h"

#include <QDebug>

namespace quorvane {

namespace {

const QString kTable = u"comment_templates"_qs;

// Adds exactly one owner filter to a query: the company when an id is given, otherwise the author.
// The update, delete and toggle queries pass through here in addition to their id filter, so
// knowing a template's id is not enough to change another owner's row.
RestQuery ownedBy(RestQuery query, const QString& userId, const std::optional<QString>& companyId)
{
    return companyId ? std::move(query.eq(u"company_id"_qs, *companyId)) : std::move(query.eq(u"created_by"_qs, userId));
}

// An absent text becomes JSON null rather than an empty string, so updating a template without a
// category clears the stored one. An empty but present text is still written as "".
Json optionalText(const std::optional<QString>& text)
{
    return text ? Json(text->toStdString()) : Json();
}

} // namespace

QCoro::Task<CommentTemplate> CommentTemplateStore::createTemplate(QString name, QString content,
    std::optional<QString> category, bool isDefault)
{
    // Named, not a temporary: g++ 12 mishandles temporaries passed by value to a coroutine.
    const CommentTemplateRepository::ScopedQuery query =
        [&client = m_client, name, content, category, isDefault](QString userId, std::optional<QString> companyId) -> QCoro::Task<Json> {
            // The author is recorded even when a company owns the row. The per-author filter
            // depends on this column.
            Json values{{"name", name.toStdString()}, {"content", content.toStdString()}, {"category", optionalText(category)},
                {"created_by", userId.toStdString()}, {"is_default", isDefault}};
            // The key is left out when there is no company id, because the insert must not name a
            // column the table may lack.
            if (companyId)
                values["company_id"] = companyId->toStdString();
            // The inserted row is read back, so the returned record also carries the values the
            // backend filled in, such as its id.
            const Json inserted = co_await client.from(kTable).insert(values).select(u"*"_qs).single().execute();
            co_return inserted;
        };
    QCoro::Task<Json> scoped = m_repository.runCompanyScoped(query);
    const Json row = co_await std::move(scoped);
    co_return records::fromJson<CommentTemplate>(row);
}

QCoro::Task<CommentTemplate> CommentTemplateStore::updateTemplate(QString id, QString name, QString content,
    std::optional<QString> category, bool isFavorite, bool isDefault)
{
    const CommentTemplateRepository::ScopedQuery query =
        [&client = m_client, id, name, content, category, isFavorite, isDefault](QString userId,
            std::optional<QString> companyId) -> QCoro::Task<Json> {
            // All five fields are overwritten, so a caller must pass the current flags even when
            // only the text changed. The owner columns are not among them, so an edit cannot move
            // a template to another owner.
            const Json values{{"name", name.toStdString()}, {"content", content.toStdString()},
                {"category", optionalText(category)}, {"is_favorite", isFavorite}, {"is_default", isDefault}};
            RestQuery rows = ownedBy(client.from(kTable).update(values).eq(u"id"_qs, id), userId, companyId);
            // It is single() that turns an update matching no row into a failure; without it the
            // caller would take an empty result for success.
            const Json updated = co_await rows.select(u"*"_qs).single().execute();
            co_return updated;
        };
    QCoro::Task<Json> scoped = m_repository.runCompanyScoped(query);
    const Json row = co_await std::move(scoped);
    co_return records::fromJson<CommentTemplate>(row);
}

QCoro::Task<void> CommentTemplateStore::deleteTemplate(QString id)
{
    const CommentTemplateRepository::ScopedQuery query = [&client = m_client, id](QString userId,
                                                              std::optional<QString> companyId) -> QCoro::Task<Json> {
        RestQuery rows = ownedBy(client.from(kTable).remove().eq(u"id"_qs, id), userId, companyId);
        // There is no single() here, so a delete that matches no row is not made a failure:
        // deleting a template that is already gone still counts as done.
        const Json deleted = co_await rows.execute();
        co_return deleted;
    };
    QCoro::Task<Json> scoped = m_repository.runCompanyScoped(query);
    co_await std::move(scoped);
}

QCoro::Task<void> CommentTemplateStore::toggleFlag(QString id, QString column)
{
    // The column name goes into both the select and the written values, so it is limited to the
    // two flags before any request is made. The error surfaces when the task is awaited.
    if (column != u"is_default"_qs && column != u"is_favorite"_qs)
        throw ArgumentError(u"Only is_default and is_favorite can be toggled"_qs);
    const CommentTemplateRepository::ScopedQuery query = [&client = m_client, id, column](QString userId,
                                                              std::optional<QString> companyId) -> QCoro::Task<Json> {
        // The backend is asked for the current value rather than trusting one passed by the
        // dialog, whose list may be out of date.
        RestQuery read = ownedBy(client.from(kTable).select(column).eq(u"id"_qs, id), userId, companyId);
        const Json row = co_await read.single().execute();
        const auto it = row.find(column.toStdString());
        // A null flag is refused rather than read as false, so nothing is written from a value
        // that was not understood.
        if (it == row.end() || !it->is_boolean())
            throw FormatError(u"The template's "_qs + column + u" is not a boolean"_qs);
        // The opposite of the value just read is written under the same column: a stored true for
        // is_favorite is sent back as {"is_favorite": false}.
        const Json values{{column.toStdString(), !it->get<bool>()}};
        RestQuery write = ownedBy(client.from(kTable).update(values).eq(u"id"_qs, id), userId, companyId);
        const Json written = co_await write.select(u"id"_qs).single().execute();
        co_return written;
    };
    QCoro::Task<Json> scoped = m_repository.runCompanyScoped(query);
    co_await std::move(scoped);
}

// Runs one write and turns its outcome into a status and a bool. A failure ends here as false, so
// callers get no exception for it and no details of the cause.
QCoro::Task<bool> CommentTemplateController::run(std::function<QCoro::Task<void>()> step)
{
    // The controller ends with its account, also while the step waits.
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    m_status = Status::running;
    auto stepping = outcomeOfStep(alive, std::move(step));
    const StepOutcome outcome = co_await std::move(stepping);
    if (outcome.failure) {
        m_status = Status::failed;
        co_return false;
    }
    m_status = Status::idle;
    // The revision rises only after the write has finished, so a reload it causes reads the new
    // data. The status is already idle by then, and a failed step leaves the revision as it was.
    m_container.set(commentTemplatesRevisionProvider, m_container.read(commentTemplatesRevisionProvider) + 1);
    co_return true;
}

QCoro::Task<bool> CommentTemplateController::create(std::optional<QString> category, QString content, bool isDefault, QString name)
{
    // The step captures this coroutine's parameters by reference. That works because the coroutine
    // stays suspended, with its frame alive, until run() has finished; the step must not be stored
    // or started without being awaited.
    const std::function<QCoro::Task<void>()> step = [&]() -> QCoro::Task<void> {
        QCoro::Task<CommentTemplate> write = m_store.createTemplate(name, content, category, isDefault);
        co_await std::move(write);
    };
    QCoro::Task<bool> outcome = run(step);
    co_return co_await std::move(outcome);
}

QCoro::Task<bool> CommentTemplateController::update(std::optional<QString> category, QString content, QString id,
    bool isDefault, bool isFavorite, QString name)
{
    const std::function<QCoro::Task<void>()> step = [&]() -> QCoro::Task<void> {
        // The store takes its arguments in another order than this method, and the two flags
        // change places: isFavorite comes before isDefault. Swapping them would still compile and
        // would save the wrong flag.
        QCoro::Task<CommentTemplate> write = m_store.updateTemplate(id, name, content, category, isFavorite, isDefault);
        co_await std::move(write);
    };
    QCoro::Task<bool> outcome = run(step);
    co_return co_await std::move(outcome);
}

QCoro::Task<bool> CommentTemplateController::remove(QString id)
{
    const std::function<QCoro::Task<void>()> step = [&]() -> QCoro::Task<void> {
        QCoro::Task<void> write = m_store.deleteTemplate(id);
        co_await std::move(write);
    };
    QCoro::Task<bool> outcome = run(step);
    co_return co_await std::move(outcome);
}

QCoro::Task<bool> CommentTemplateController::toggleDefault(QString id)
{
    const std::function<QCoro::Task<void>()> step = [&]() -> QCoro::Task<void> {
        // Only the chosen template is changed. Several templates may be flagged default at once;
        // the lookup then takes the one updated last.
        QCoro::Task<void> write = m_store.toggleFlag(id, u"is_default"_qs);
        co_await std::move(write);
    };
    QCoro::Task<bool> outcome = run(step);
    co_return co_await std::move(outcome);
}

QCoro::Task<bool> CommentTemplateController::toggleFavorite(QString id)
{
    const std::function<QCoro::Task<void>()> step = [&]() -> QCoro::Task<void> {
        QCoro::Task<void> write = m_store.toggleFlag(id, u"is_favorite"_qs);
        co_await std::move(write);
    };
    QCoro::Task<bool> outcome = run(step);
    co_return co_await std::move(outcome);
}

// Goes around run(), so counting a use changes neither the status nor the revision. The list,
// which is sorted partly by use, therefore shows the new count only at its next load.
QCoro::Task<void> CommentTemplateController::recordCommentTemplateUsageQuietly(QString templateId)
{
    try {
        QCoro::Task<void> counting = m_repository.incrementUsage(std::move(templateId));
        co_await std::move(counting);
    } catch (...) {
        // A lost count only lowers the template's rank; it is not worth a message.
    }
}

std::unique_ptr<CommentTemplateRepository> makeCommentTemplateRepository(Ref& ref)
{
    return std::make_unique<CommentTemplateRepository>(ref.watch(backendClientProvider));
}

// The store keeps references to the client and to the repository, so it must not be used after
// either has ended.
std::unique_ptr<CommentTemplateStore> makeCommentTemplateStore(Ref& ref)
{
    return std::make_unique<CommentTemplateStore>(ref.watch(backendClientProvider), ref.watch(commentTemplateRepositoryProvider));
}

std::unique_ptr<CommentTemplateController> makeCommentTemplateController(Ref& ref)
{
    return std::make_unique<CommentTemplateController>(ref.container(), ref.watch(commentTemplateStoreProvider),
        ref.watch(commentTemplateRepositoryProvider));
}

QCoro::Task<QList<CommentTemplate>> loadCommentTemplates(Ref ref)
{
    // The number itself is not used. Watching it ties this list to the revision, so that a
    // successful write makes it load again.
    ref.watch(commentTemplatesRevisionProvider);
    CommentTemplateRepository& repository = ref.watch(commentTemplateRepositoryProvider);
    Clock& clock = ref.clock();
    // The result is shared between this coroutine and the load. A load that ends after the time
    // limit then still writes into a living list, not into a frame that is gone.
    auto result = std::make_shared<QList<CommentTemplate>>();
    // The lambda captures nothing and gets everything as parameters, which are kept in its own
    // coroutine frame. Captures would be lost with the lambda if the load outlived this function.
    auto load = [](CommentTemplateRepository& from, std::shared_ptr<QList<CommentTemplate>> into) -> QCoro::Task<void> {
        *into = co_await from.fetchTemplates();
    };
    const bool inTime = co_await waitWithin(load(repository, result), clock, kCommentTemplateListTimeLimit);
    // The list is still empty at this point. Throwing keeps a slow backend from looking like an
    // owner without templates.
    if (!inTime)
        throw TimeoutError(u"The templates could not be loaded in time."_qs, kCommentTemplateListTimeLimit);
    co_return *result;
}

// Reads through the provider and not the repository, so the lookup follows the same revision as
// the rest. Failures pass through to the caller.
QCoro::Task<std::optional<CommentTemplate>> fetchDefaultCommentTemplate(ProviderContainer& account)
{
    QCoro::Task<std::optional<CommentTemplate>> reading = readFuture(account, defaultCommentTemplateProvider);
    co_return co_await std::move(reading);
}

// A default comment is only a convenience, so a failed lookup must not stop a new work order. The
// caller gets the same empty result whether no default exists or the lookup failed; only the log
// tells them apart.
QCoro::Task<std::optional<CommentTemplate>> loadDefaultWorkOrderComment(ProviderContainer& container)
{
    try {
        QCoro::Task<std::optional<CommentTemplate>> reading = fetchDefaultCommentTemplate(container);
        co_return co_await std::move(reading);
    } catch (...) {
        qDebug().noquote() << u"Default work-order comment lookup failed: "_qs + failureText(std::current_exception());
    }
    co_return std::nullopt;
}

} // namespace quorvane

namespace quorvane {

const Provider<CommentTemplateRepository> commentTemplateRepositoryProvider{"commentTemplateRepository",
    ProviderScope::account, makeCommentTemplateRepository};

// Starts at 0 and counts successful changes, so two successes after the start give 2. Only the
// fact that it changed matters to its watchers.
const Provider<int> commentTemplatesRevisionProvider{"commentTemplatesRevision", ProviderScope::account,
    [](Ref&) { return 0; }};

const Provider<CommentTemplateStore> commentTemplateStoreProvider{"commentTemplateStore", ProviderScope::account,
    makeCommentTemplateStore};

const Provider<CommentTemplateController> commentTemplateControllerProvider{"commentTemplateController",
    ProviderScope::account, makeCommentTemplateController};

const FutureProvider<QList<CommentTemplate>> commentTemplatesProvider{"commentTemplates", ProviderScope::account,
    loadCommentTemplates, Retention::disposeImmediately()};

const FutureProvider<std::optional<CommentTemplate>> defaultCommentTemplateProvider{"defaultCommentTemplate",
    ProviderScope::account, [](Ref ref) -> QCoro::Task<std::optional<CommentTemplate>> {
        // Any successful change leads to a new read, even one that only touched a favourite,
        // because the revision does not say what changed. Unlike the list, this read has no time
        // limit of its own.
        ref.watch(commentTemplatesRevisionProvider);
        CommentTemplateRepository& repository = ref.watch(commentTemplateRepositoryProvider);
        QCoro::Task<std::optional<CommentTemplate>> fetching = repository.fetchDefaultCommentTemplate();
        co_return co_await std::move(fetching);
    },
    Retention::disposeImmediately()};

} // namespace quorvane
