#include "insights/finance/FinanceDashboardLayout.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/LocalPreferences.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <exception>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

QCoro::Task<> saveFinanceDashboardLayout(PreferenceStoreFactory preferences, QString key, QString text)
{
    try {
        std::shared_ptr<PreferenceStore> store = co_await preferences();
        if (store)
            store->writeString(key, text);
    } catch (const std::exception&) {
        // Not kept this time: the tab shows the layout all the same.
    }
}


// The names of an array's known cards, in stored order; nothing for a value that is no array.
QList<FinanceDashboardCardId> parseFinanceDashboardCardIds(const QJsonValue& value)
{
    QList<FinanceDashboardCardId> ids;
    for (const QJsonValue& item : value.toArray())
        if (const auto id = enumFromName<FinanceDashboardCardId>(item.toString()); id && !ids.contains(*id))
            ids.append(*id);
    return ids;
}

} // namespace

const QList<FinanceDashboardCardId>& allFinanceDashboardCardIds()
{
    static const QList<FinanceDashboardCardId> ids = [] {
        QList<FinanceDashboardCardId> all;
        for (FinanceDashboardCardId id : enumValues<FinanceDashboardCardId>())
            all.append(id);
        return all;
    }();
    return ids;
}

FinanceDashboardCardVariant FinanceDashboardLayout::variantOf(FinanceDashboardCardId id) const
{
    return variants.value(id, FinanceDashboardCardVariant::chart);
}

QJsonObject FinanceDashboardLayout::toJson() const
{
    QJsonArray orderNames;
    for (FinanceDashboardCardId id : order)
        orderNames.append(enumName(id));
    // The hidden cards in declaration order, so that the same layout is always the same text.
    QJsonArray hiddenNames;
    for (FinanceDashboardCardId id : allFinanceDashboardCardIds())
        if (hidden.contains(id))
            hiddenNames.append(enumName(id));
    QJsonObject variantNames;
    for (auto it = variants.cbegin(); it != variants.cend(); ++it)
        variantNames.insert(enumName(it.key()), enumName(it.value()));
    return {{u"order"_s, orderNames}, {u"hidden"_s, hiddenNames}, {u"variants"_s, variantNames}};
}

std::optional<FinanceDashboardLayout> FinanceDashboardLayout::fromJson(const QJsonObject& json)
{
    const QJsonValue storedVariants = json.value(u"variants"_s);
    if (!storedVariants.isUndefined() && !storedVariants.isObject())
        return std::nullopt;
    FinanceDashboardLayout layout = defaultFinanceDashboardLayout();
    layout.order = parseFinanceDashboardCardIds(json.value(u"order"_s));
    for (FinanceDashboardCardId id : allFinanceDashboardCardIds())
        if (!layout.order.contains(id))
            layout.order.append(id);
    const QList<FinanceDashboardCardId> hidden = parseFinanceDashboardCardIds(json.value(u"hidden"_s));
    layout.hidden = QSet<FinanceDashboardCardId>(hidden.cbegin(), hidden.cend());
    const QJsonObject variants = storedVariants.toObject();
    for (auto it = variants.constBegin(); it != variants.constEnd(); ++it) {
        const auto card = enumFromName<FinanceDashboardCardId>(it.key());
        const auto variant = enumFromName<FinanceDashboardCardVariant>(it.value().toString());
        if (card && variant)
            layout.variants.insert(*card, *variant);
    }
    return layout;
}

FinanceDashboardLayout defaultFinanceDashboardLayout()
{
    FinanceDashboardLayout layout;
    layout.order = allFinanceDashboardCardIds();
    layout.variants = {{FinanceDashboardCardId::revenueExpenses, FinanceDashboardCardVariant::chart},
        {FinanceDashboardCardId::invoiceStatus, FinanceDashboardCardVariant::chart},
        {FinanceDashboardCardId::financeTypes, FinanceDashboardCardVariant::list},
        {FinanceDashboardCardId::uninvoicedTripAging, FinanceDashboardCardVariant::list}};
    return layout;
}

FinanceDashboardLayout swapFinanceDashboardCards(FinanceDashboardLayout layout, FinanceDashboardCardId dragged,
    FinanceDashboardCardId target)
{
    const qsizetype from = layout.order.indexOf(dragged);
    const qsizetype to = layout.order.indexOf(target);
    if (dragged != target && from >= 0 && to >= 0)
        layout.order.swapItemsAt(from, to);
    return layout;
}

QString financeDashboardLayoutKey(const std::optional<QString>& companyId, const std::optional<QString>& userId)
{
    const auto filled = [](const std::optional<QString>& id) { return id && !id->trimmed().isEmpty(); };
    const QString owner = filled(companyId) ? *companyId : filled(userId) ? *userId : u"guest"_s;
    return u"finance_dashboard_layout_"_s + owner;
}

// -------------------------------------------------------------------------------------------------
FinanceDashboardLayoutStore::FinanceDashboardLayoutStore(QString key, PreferenceStoreFactory preferences, QObject* parent)
    : QObject(parent), m_key(std::move(key)), m_preferences(std::move(preferences)),
      m_layout(defaultFinanceDashboardLayout())
{
}

void FinanceDashboardLayoutStore::hideCard(FinanceDashboardCardId id)
{
    if (m_layout.hidden.contains(id))
        return;
    FinanceDashboardLayout next = m_layout;
    next.hidden.insert(id);
    replace(std::move(next));
}

void FinanceDashboardLayoutStore::showCard(FinanceDashboardCardId id)
{
    if (!m_layout.hidden.contains(id))
        return;
    FinanceDashboardLayout next = m_layout;
    next.hidden.remove(id);
    replace(std::move(next));
}

void FinanceDashboardLayoutStore::setVariant(FinanceDashboardCardId id, FinanceDashboardCardVariant variant)
{
    FinanceDashboardLayout next = m_layout;
    next.variants.insert(id, variant);
    replace(std::move(next));
}

void FinanceDashboardLayoutStore::swapCards(FinanceDashboardCardId dragged, FinanceDashboardCardId target)
{
    FinanceDashboardLayout next = swapFinanceDashboardCards(m_layout, dragged, target);
    if (next != m_layout)
        replace(std::move(next));
}

void FinanceDashboardLayoutStore::restoreAll()
{
    if (m_layout.hidden.isEmpty())
        return;
    FinanceDashboardLayout next = m_layout;
    next.hidden.clear();
    replace(std::move(next));
}

void FinanceDashboardLayoutStore::reset()
{
    replace(defaultFinanceDashboardLayout());
}

void FinanceDashboardLayoutStore::replace(FinanceDashboardLayout next)
{
    m_changedByUser = true;
    m_layout = std::move(next);
    emit changed();
    if (!m_preferences)
        return;
    // The write finishes even when the store goes meanwhile: it holds everything it needs.
    startOwnedTask(AsyncGuard::ticketFor(this), u"financeLayoutSave"_s,
        [preferences = m_preferences, key = m_key,
            text = QString::fromUtf8(QJsonDocument(m_layout.toJson()).toJson(QJsonDocument::Compact))] {
            return saveFinanceDashboardLayout(preferences, key, text);
        });
}

QCoro::Task<> FinanceDashboardLayoutStore::load()
{
    if (!m_preferences)
        co_return;
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this);
    const QString key = m_key;
    std::optional<QString> text;
    try {
        std::shared_ptr<PreferenceStore> store = co_await m_preferences();
        if (store)
            text = store->readString(key);
    } catch (const std::exception&) {
        co_return;
    }
    if (!alive || !text || text->isEmpty() || m_changedByUser)
        co_return;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isObject())
        co_return;
    if (const auto stored = FinanceDashboardLayout::fromJson(document.object()); stored && *stored != m_layout) {
        m_layout = *stored;
        emit changed();
    }
}

const Provider<FinanceDashboardLayoutStore> financeDashboardLayoutProvider{"financeDashboardLayout",
    ProviderScope::account, [](Ref& ref) {
        const QString key = financeDashboardLayoutKey(ref.watch(profileCompanyIdProvider), ref.watch(accountUserIdProvider));
        // An application without local preferences keeps the default layout for the session.
        PreferenceStoreFactory preferences;
        try {
            preferences = ref.watch(localPreferenceStoreProvider);
        } catch (const std::exception&) {
        }
        auto store = std::make_unique<FinanceDashboardLayoutStore>(key, std::move(preferences));
        startOwnedTask(store.get(), u"financeLayoutLoad"_s, [s = store.get()] { return s->load(); });
        return store;
    }};

} // namespace quorvane
