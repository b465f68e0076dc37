#pragma once

// The invoice line categories of the signed-in user: the eight preconfigured ones, always
// present, followed by the user's own names.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceEnums.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

// The stored names of the preconfigured categories, in their order.
const QList<QString>& preconfiguredInvoiceCategories();

// The preconfigured names among `fetched` in their own order, then the other names by UTF-16
// code units (capitals before small letters, Latin before Cyrillic).
QList<QString> orderInvoiceCategories(const QList<QString>& fetched);

class InvoiceCategoriesRepository {
public:
    explicit InvoiceCategoriesRepository(BackendClient& client) : m_client(client) {}

    // "User not authenticated" without a signed-in user.
    QString currentUserId() const;
    // Stores every missing preconfigured name, all in one insert.
    QCoro::Task<void> ensurePreconfiguredCategories();
    QCoro::Task<QList<QString>> fetchCategoryNames();
    // The names of the signed-in user's own rows, A to Z: the categories the document reader offers.
    QCoro::Task<QList<QString>> loadInvoiceCategoryNames();
    // "Category name cannot be empty"; an existing name is no error.
    QCoro::Task<void> addCategory(QString name);
    QCoro::Task<void> deleteCategory(QString name);

private:
    // The names of the signed-in user's rows as stored, Z to A when `descending`, else A to Z.
    QCoro::Task<QList<QString>> storedNames(bool descending);

    BackendClient& m_client;
};

class InvoiceCategoriesController {
public:
    struct Loading {};
    struct Data {
        QList<QString> names;
    };
    struct Error {
        std::exception_ptr failure;
    };
    using State = std::variant<Loading, Data, Error>;

    InvoiceCategoriesController(InvoiceCategoriesRepository& repository, std::function<void()> onChanged = {})
        : m_repository(repository), m_onChanged(std::move(onChanged))
    {
    }

    // Seeds, fetches and orders; a failure replaces the list by the error.
    QCoro::Task<void> load();
    // A blank name does nothing; a write failure reaches the caller and skips the reload.
    QCoro::Task<void> addAndReload(QString name);
    QCoro::Task<void> deleteAndReload(QString name);

    const State& state() const { return m_state; }

private:
    void setState(State state);

    InvoiceCategoriesRepository& m_repository;
    std::function<void()> m_onChanged;
    State m_state = Loading{};
    // A load still running when the controller goes (its provider disposed) finds this gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// What a line's category menu lists: a progress indicator while loading; otherwise the offered
// categories (stored names, shown by their labels) followed by the "Edit..." entry.
struct InvoiceCategoryMenu {
    bool loading = false;
    QList<QString> names;
    bool editEntry = false;
};

// Loaded: the direction's categories, narrowed by a typed text that is not the current
// category's label (stored name or label contains it, ignoring case). Failed: the preconfigured
// categories of the direction, unfiltered.
InvoiceCategoryMenu invoiceCategoryMenu(const InvoiceCategoriesController::State& state, PaymentType paymentType,
    const QString& typed, const std::optional<QString>& current, Language language);

// The width of the category field's suggestions: the field's, at least 220, but never wider than
// the window less 16 (nor below 0).
int invoiceCategoryOverlayWidth(int fieldWidth, int windowWidth);

namespace invoiceCategoryTexts {
inline constexpr TextPair edit{"Edit...", "Редактирай..."};
} // namespace invoiceCategoryTexts

} // namespace quorvane
