/*
 * Keeps a user's invoice category names in a backend table and turns them into the list a category
 * menu offers. The controller's load first writes the missing preconfigured names, then reads the
 * rows back, orders them and publishes a Data or Error state, from which the menu is built without
 * further reads. Adding and deleting go through the repository and then run the same load, so the
 * list shown comes from the stored rows.
 */
#include "finance/editor/InvoiceCategories.h"

#include "core/auth/AccountContext.h"
#include "core/backend/BackendClient.h"
#include "domain/catalogue/CostCategoryLabels.h"
#include "domain/catalogue/InvoiceCategoryRules.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Json.h"
#include "core/runtime/JsonReader.h"

#include <QSet>

#include <algorithm>

namespace quorvane {

namespace {

const QString kCategoriesTable = QStringLiteral("user_invoice_categories");

} // namespace

const QList<QString>& preconfiguredInvoiceCategories()
{
    return defaultInvoiceCategories();
}

// Names are compared exactly, so callers trim them first. With P1 and P2 preconfigured, fetched
// Zeta, P2, Alpha, P1 gives P1, P2, Alpha, Zeta. A repeated preconfigured name collapses to one
// through the set, while a repeated own name stays repeated.
QList<QString> orderInvoiceCategories(const QList<QString>& fetched)
{
    const QSet<QString> present(fetched.cbegin(), fetched.cend());
    QList<QString> ordered;
    for (const QString& name : preconfiguredInvoiceCategories()) {
        if (present.contains(name))
            ordered.append(name);
    }
    QList<QString> own;
    for (const QString& name : fetched) {
        if (!preconfiguredInvoiceCategories().contains(name))
            own.append(name);
    }
    // QString's operator< compares UTF-16 code units, which is the order wanted here.
    std::sort(own.begin(), own.end());
    return ordered + own;
}

QString InvoiceCategoriesRepository::currentUserId() const
{
    return requireCurrentUserId(m_client);
}

QCoro::Task<void> InvoiceCategoriesRepository::ensurePreconfiguredCategories()
{
    // The client reference and the user id are taken before the first await, so the rest of the
    // coroutine reads nothing through this object and stamps the new rows with the same user it
    // looked up.
    BackendClient& client = m_client;
    const QString userId = currentUserId();
    const Json rows = co_await client.from(kCategoriesTable).select(u"name"_qs).eq(u"user_id"_qs, userId).execute();
    QSet<QString> stored;
    // Trimmed, so that a stored name with blanks around it counts as present and gets no second
    // row.
    for (const Json& row : rows)
        stored.insert(JsonReader(row).textOr("name").trimmed());
    Json missing = Json::array();
    for (const QString& name : preconfiguredInvoiceCategories()) {
        if (stored.contains(name))
            continue;
        Json row = Json::object();
        row["user_id"] = userId.toStdString();
        row["name"] = name.toStdString();
        missing.push_back(std::move(row));
    }
    if (missing.empty())
        co_return;
    // Two loads at once (two editors opening) would both find the names missing: an upsert
    // keeps the second from failing on the unique pair.
    co_await client.from(kCategoriesTable).upsert(missing, u"user_id,name"_qs).execute();
}

// The backend filters by user and sorts; the names are handed on untrimmed, which leaves that
// choice to the two callers.
QCoro::Task<QList<QString>> InvoiceCategoriesRepository::storedNames(bool descending)
{
    const QString userId = currentUserId();
    const RestOrder order = descending ? RestOrder::desc() : RestOrder::asc();
    const Json rows = co_await m_client.from(kCategoriesTable)
                          .select(u"name"_qs)
                          .eq(u"user_id"_qs, userId)
                          .order(u"name"_qs, order)
                          .execute();
    QList<QString> names;
    for (const Json& row : rows)
        names.append(JsonReader(row).textOr("name"));
    co_return names;
}

QCoro::Task<QList<QString>> InvoiceCategoriesRepository::fetchCategoryNames()
{
    QCoro::Task<QList<QString>> reading = storedNames(true);
    QList<QString> names = co_await std::move(reading);
    // The trim lets orderInvoiceCategories recognise preconfigured names by exact comparison. The
    // order read here does not decide the controller's list, which is sorted again there.
    for (QString& name : names)
        name = name.trimmed();
    co_return names;
}

QCoro::Task<QList<QString>> InvoiceCategoriesRepository::loadInvoiceCategoryNames()
{
    // Nothing is seeded or trimmed on this path: a user without rows gets an empty list.
    QCoro::Task<QList<QString>> reading = storedNames(false);
    co_return co_await std::move(reading);
}

QCoro::Task<void> InvoiceCategoriesRepository::addCategory(QString name)
{
    const QString userId = currentUserId();
    const QString trimmed = name.trimmed();
    // The user is checked before the name, so without a signed-in user that error wins over the
    // one for a blank name.
    if (trimmed.isEmpty())
        throw ArgumentError(u"Category name cannot be empty"_qs);
    Json row = Json::object();
    row["user_id"] = userId.toStdString();
    row["name"] = trimmed.toStdString();
    co_await m_client.from(kCategoriesTable).upsert(std::move(row), u"user_id,name"_qs).execute();
}

QCoro::Task<void> InvoiceCategoriesRepository::deleteCategory(QString name)
{
    const QString userId = currentUserId();
    // A preconfigured name deleted here is stored again by the next ensurePreconfiguredCategories,
    // which deleteAndReload reaches at once through load.
    co_await m_client.from(kCategoriesTable).remove().eq(u"user_id"_qs, userId).eq(u"name"_qs, name.trimmed()).execute();
}

void InvoiceCategoriesController::setState(State state)
{
    // The state is replaced before the callback runs, so a listener that calls state() reads the
    // new one.
    m_state = std::move(state);
    if (m_onChanged)
        m_onChanged();
}

// The state does not return to Loading here, so a reload leaves the old list in place until the
// new one or an error replaces it.
QCoro::Task<void> InvoiceCategoriesController::load()
{
    // This weak pointer lives in the coroutine's own frame and stays readable after the controller
    // is gone; members may be touched after an await only while it has not expired.
    const std::weak_ptr<bool> alive = m_alive;
    std::exception_ptr failure;
    QList<QString> names;
    try {
        co_await m_repository.ensurePreconfiguredCategories();
        if (alive.expired())
            co_return;
        names = co_await m_repository.fetchCategoryNames();
    } catch (...) {
        failure = std::current_exception();
    }
    // Success and failure both pass this test, because a failed request may also end after the
    // controller was destroyed.
    if (alive.expired())
        co_return;
    if (failure)
        setState(Error{failure});
    else
        setState(Data{orderInvoiceCategories(names)});
}

QCoro::Task<void> InvoiceCategoriesController::addAndReload(QString name)
{
    if (name.trimmed().isEmpty())
        co_return;
    const std::weak_ptr<bool> alive = m_alive;
    co_await m_repository.addCategory(name);
    if (alive.expired())
        co_return;
    co_await load();
}

QCoro::Task<void> InvoiceCategoriesController::deleteAndReload(QString name)
{
    const std::weak_ptr<bool> alive = m_alive;
    co_await m_repository.deleteCategory(name);
    if (alive.expired())
        co_return;
    co_await load();
}

int invoiceCategoryOverlayWidth(int fieldWidth, int windowWidth)
{
    // The window limit wins over the minimum: a field of 180 in a window of 1000 gives 220, in a
    // window of 200 it gives 184, and in a window of 10 it gives 0.
    return std::min(std::max(220, fieldWidth), std::max(0, windowWidth - 16));
}

InvoiceCategoryMenu invoiceCategoryMenu(const InvoiceCategoriesController::State& state, PaymentType paymentType,
    const QString& typed, const std::optional<QString>& current, Language language)
{
    InvoiceCategoryMenu menu;
    if (std::holds_alternative<InvoiceCategoriesController::Loading>(state)) {
        menu.loading = true;
        return menu;
    }
    menu.editEntry = true;
    if (const auto* error = std::get_if<InvoiceCategoriesController::Error>(&state)) {
        (void)error;
        menu.names = categoriesForPaymentType(preconfiguredInvoiceCategories(), paymentType);
        return menu;
    }
    // Loading and Error have returned above, so Data is the only alternative left and std::get
    // cannot throw.
    const QList<QString> offered = categoriesForPaymentType(std::get<InvoiceCategoriesController::Data>(state).names, paymentType);
    const QString text = typed.trimmed();
    const QString currentLabel = current ? localizeCostCategoryName(language, *current) : QString();
    // A field that still shows the current category's label is not a search; filtering by it would
    // hide the other categories from a user who opens the menu to change the choice.
    if (text.isEmpty() || text == currentLabel) {
        menu.names = offered;
        return menu;
    }
    const QString needle = text.toLower();
    for (const QString& name : offered) {
        if (name.toLower().contains(needle) || localizeCostCategoryName(language, name).toLower().contains(needle))
            menu.names.append(name);
    }
    return menu;
}

} // namespace quorvane
