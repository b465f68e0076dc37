#pragma once

// The arrangement of the Finance tab's eight analysis cards: their order, the hidden ones and
// whether a card is drawn as a chart or a list. It is kept in this computer's preferences per
// company (per user without a company, "guest" signed out), saved at every change.

#ifndef Q_MOC_RUN
#include "core/runtime/PreferenceStore.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/FinanceEnums.h"
#endif

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace quorvane {

// Every card id in declaration order (also the default order).
const QList<FinanceDashboardCardId>& allFinanceDashboardCardIds();

struct FinanceDashboardLayout {
    QList<FinanceDashboardCardId> order;
    QSet<FinanceDashboardCardId> hidden;
    QMap<FinanceDashboardCardId, FinanceDashboardCardVariant> variants;

    // Its entry in `variants`, chart when it has none.
    FinanceDashboardCardVariant variantOf(FinanceDashboardCardId id) const;
    // {"order": [names], "hidden": [names], "variants": {name: "chart" | "list"}}.
    QJsonObject toJson() const;
    // The stored form read back: unknown names dropped, the missing cards after the stored order
    // in declaration order, the default variants overwritten by each known entry. None when
    // "variants" is neither absent nor an object.
    static std::optional<FinanceDashboardLayout> fromJson(const QJsonObject& json);

    friend bool operator==(const FinanceDashboardLayout&, const FinanceDashboardLayout&) = default;
};

// Every card in declaration order, none hidden; the types and aging cards as lists.
FinanceDashboardLayout defaultFinanceDashboardLayout();

// The layout after each change; the layout itself where the change does nothing.
FinanceDashboardLayout swapFinanceDashboardCards(FinanceDashboardLayout layout, FinanceDashboardCardId dragged,
    FinanceDashboardCardId target);

// "finance_dashboard_layout_" and the company, else the user, else "guest".
QString financeDashboardLayoutKey(const std::optional<QString>& companyId, const std::optional<QString>& userId);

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
