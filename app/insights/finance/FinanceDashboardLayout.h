#pragma once

// The arrangement of the Finance tab's eight analysis cards: their order, the hidden ones and
// whether a card is drawn as a chart or a list. It is kept in this computer's preferences per
// company (per user without a company, "guest" signed out), saved at every change.

#ifndef Q_MOC_RUN
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/PreferenceStore.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/FinanceEnums.h"
#endif

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace quorvane {

// Every card id in declaration order (also the default order).
const QList<FinanceDashboardCardId>& allFinanceDashboardCardIds();

// Stored as {"hidden": [names], "order": [names], "variants": {name: "chart" | "list"}}, the keys
// and the variants' cards in name order, the hidden cards in declaration order, so that the same
// layout is always the same text. Read back: unknown names and values that are no names dropped,
// the missing cards after the stored order in declaration order, the default variants
// overwritten by each known entry, a key that is null or missing (or a list that is none) as in
// the default layout; "variants" that is null or no object fails the read.
struct FinanceDashboardLayout {
    QUORVANE_RECORD(FinanceDashboardLayout,
        (QSet<FinanceDashboardCardId>) hidden,
        (QList<FinanceDashboardCardId>) order,
        (QMap<FinanceDashboardCardId, FinanceDashboardCardVariant>) variants)

    // Its entry in `variants`, chart when it has none.
    FinanceDashboardCardVariant variantOf(FinanceDashboardCardId id) const;

    struct HiddenNamesForm;
    struct OrderNamesForm;
    struct VariantNamesForm;
    template <typename Self = FinanceDashboardLayout>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(hidden, HiddenNamesForm), QUORVANE_JSON_FORM(order, OrderNamesForm),
            QUORVANE_JSON_FORM(variants, VariantNamesForm)};
    }
    static constexpr std::array jsonDefaultedFields{std::string_view("hidden"), std::string_view("order"),
        std::string_view("variants")};
    static FinanceDashboardLayout jsonDefaults();
};
// Every card in declaration order, none hidden; the types and aging cards as lists.
FinanceDashboardLayout defaultFinanceDashboardLayout();

// The layout after each change; the layout itself where the change does nothing.
FinanceDashboardLayout swapFinanceDashboardCards(FinanceDashboardLayout layout, FinanceDashboardCardId dragged,
    FinanceDashboardCardId target);

// "finance_dashboard_layout_" and the company, else the user, else "guest".
QString financeDashboardLayoutKey(const std::optional<QString>& companyId, const std::optional<QString>& userId);

// The stored text read back; none when it is no JSON object or does not read.
std::optional<FinanceDashboardLayout> financeDashboardLayoutOfText(const QString& text);

// The layout of one company (or user), loaded when made and saved at every change. Saving and
// loading run in the background and their failures are ignored: there is always a layout.
class FinanceDashboardLayoutStore : public QObject {
    Q_OBJECT
public:
    FinanceDashboardLayoutStore(QString key, PreferenceStoreFactory preferences, QObject* parent = nullptr);

    const FinanceDashboardLayout& layout() const { return m_layout; }
    const QString& key() const { return m_key; }

    void hideCard(FinanceDashboardCardId id);
    void showCard(FinanceDashboardCardId id);
    void setVariant(FinanceDashboardCardId id, FinanceDashboardCardVariant variant);
    void swapCards(FinanceDashboardCardId dragged, FinanceDashboardCardId target);
    void restoreAll();
    void reset();

    // The stored layout read into the state (nothing stored, unreadable: the state stays).
    QCoro::Task<> load();

signals:
    void changed();

private:
    void replace(FinanceDashboardLayout next);

    QString m_key;
    PreferenceStoreFactory m_preferences;
    FinanceDashboardLayout m_layout;
    // A change made while the stored layout was still being read wins over it.
    bool m_changedByUser = false;
};

// The signed-in account's layout store, made again when the profile's company changes.
extern const Provider<FinanceDashboardLayoutStore> financeDashboardLayoutProvider;

} // namespace quorvane

// Read and written through records::fromJson and records::toJson, compiled once with their forms
// in FinanceDashboardLayout.cpp.
#ifndef Q_MOC_RUN
QUORVANE_RECORD_JSON_EXTERN(quorvane::FinanceDashboardLayout)
#endif
