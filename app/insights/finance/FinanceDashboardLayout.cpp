/*
 * Holds the arrangement of the finance cards in memory and mirrors it as JSON text in the local
 * preferences. User changes build a new layout from the current one and go through replace, which
 * sets it, signals and starts a background save. The provider starts load once for a new store,
 * and a change made before the stored text arrives wins over it. The JSON forms at the end fix the
 * written order and mend what is read, so that unknown or missing cards do not cost the user the
 * rest of a stored layout.
 */
#include "insights/finance/FinanceDashboardLayout.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/LocalPreferences.h"

#include "core/models/RecordJson.h"
#include "core/runtime/Json.h"

#include <exception>
#include <map>
#include <string>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// The parameters are taken by value because the coroutine outlives its caller's variables: its
// frame owns the factory, the key and the text until the write is done.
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


// The names of a list's known cards, in stored order, each once; nothing for a value that is no
// list.
QList<FinanceDashboardCardId> cardIdsOfNames(const Json& value)
{
    QList<FinanceDashboardCardId> ids;
    if (!value.is_array())
        return ids;
    for (const Json& item : value) {
        // get_ref needs a string underneath, so other kinds of value are passed over before it.
        if (!item.is_string())
            continue;
        // From a list of A, 7, B, A and an unknown name, A and B remain, in that order.
        if (const auto id = enumFromName<FinanceDashboardCardId>(QString::fromStdString(item.get_ref<const std::string&>()));
            id && !ids.contains(*id))
            ids.append(*id);
    }
    return ids;
}

} // namespace

const QList<FinanceDashboardCardId>& allFinanceDashboardCardIds()
{
    // Built at the first call and then shared. The default layout, the written hidden cards and
    // the cards added to a stored order all follow this list, so a new declaration order of the
    // enum changes all three.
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
    // The default layout has entries for four cards only; a card without one is drawn as a chart.
    return variants.value(id, FinanceDashboardCardVariant::chart);
}

FinanceDashboardLayout FinanceDashboardLayout::jsonDefaults()
{
    return defaultFinanceDashboardLayout();
}

std::optional<FinanceDashboardLayout> financeDashboardLayoutOfText(const QString& text)
{
    const Json document = parseJsonOrDiscarded(text.toUtf8());
    // Text that does not parse comes back as a discarded value, which is no object either, so both
    // cases end here.
    if (!document.is_object())
        return std::nullopt;
    // An empty object reads as the default layout, while "variants": null throws and gives none.
    try {
        return records::fromJson<FinanceDashboardLayout>(document);
    } catch (const records::RecordJsonException&) {
        return std::nullopt;
    }
}

FinanceDashboardLayout defaultFinanceDashboardLayout()
{
    FinanceDashboardLayout layout;
    layout.order = allFinanceDashboardCardIds();
    // The two list entries are needed, as variantOf would answer chart without them. The two chart
    // entries say what it would answer anyway, but they take part in comparisons and in the stored
    // text.
    layout.variants = {{FinanceDashboardCardId::revenueExpenses, FinanceDashboardCardVariant::chart},
        {FinanceDashboardCardId::invoiceStatus, FinanceDashboardCardVariant::chart},
        {FinanceDashboardCardId::financeTypes, FinanceDashboardCardVariant::list},
        {FinanceDashboardCardId::uninvoicedTripAging, FinanceDashboardCardVariant::list}};
    return layout;
}

FinanceDashboardLayout swapFinanceDashboardCards(FinanceDashboardLayout layout, FinanceDashboardCardId dragged,
    FinanceDashboardCardId target)
{
    // indexOf gives -1 for a card that is not in the order; then, or when a card is dropped on
    // itself, the layout comes back unchanged. Otherwise the two change places and the cards
    // between them stay: in A B C D, A dropped on C gives C B A D.
    const qsizetype from = layout.order.indexOf(dragged);
    const qsizetype to = layout.order.indexOf(target);
    if (dragged != target && from >= 0 && to >= 0)
        layout.order.swapItemsAt(from, to);
    return layout;
}

QString financeDashboardLayoutKey(const std::optional<QString>& companyId, const std::optional<QString>& userId)
{
    // A blank id counts as none, but the chosen id enters the key untrimmed. A company of two
    // spaces with the user u1 gives finance_dashboard_layout_u1.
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
    // A card that is hidden already causes no signal and no save, and does not count as a user
    // change, so a load still running may yet bring the stored layout.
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
    // The card returns to its old place, because hiding leaves the order alone.
    next.hidden.remove(id);
    replace(std::move(next));
}

void FinanceDashboardLayoutStore::setVariant(FinanceDashboardCardId id, FinanceDashboardCardVariant variant)
{
    // There is no comparison first: setting the variant a card already has still signals, saves
    // and counts as a user change.
    FinanceDashboardLayout next = m_layout;
    next.variants.insert(id, variant);
    replace(std::move(next));
}

void FinanceDashboardLayoutStore::swapCards(FinanceDashboardCardId dragged, FinanceDashboardCardId target)
{
    FinanceDashboardLayout next = swapFinanceDashboardCards(m_layout, dragged, target);
    // The swap returns an equal layout when it did nothing, so comparing the two tells whether
    // there is anything to save.
    if (next != m_layout)
        replace(std::move(next));
}

void FinanceDashboardLayoutStore::restoreAll()
{
    // Brings back the hidden cards only; the order and the variants stay, unlike in reset.
    if (m_layout.hidden.isEmpty())
        return;
    FinanceDashboardLayout next = m_layout;
    next.hidden.clear();
    replace(std::move(next));
}

void FinanceDashboardLayoutStore::reset()
{
    // The defaults are saved as a layout like any other, and count as a user change, so a load
    // still running cannot bring the old one back.
    replace(defaultFinanceDashboardLayout());
}

void FinanceDashboardLayoutStore::replace(FinanceDashboardLayout next)
{
    // The flag and the layout are set before the signal, so that a listener finds the new layout
    // in layout().
    m_changedByUser = true;
    m_layout = std::move(next);
    emit changed();
    // Without a preference factory the change lives in memory only.
    if (!m_preferences)
        return;
    // The write finishes even when the store goes meanwhile: it holds everything it needs.
    startOwnedTask(AsyncGuard::ticketFor(this), u"financeLayoutSave"_s,
        [preferences = m_preferences, key = m_key,
            text = QString::fromUtf8(dumpJson(records::toJson(m_layout)))] {
            return saveFinanceDashboardLayout(preferences, key, text);
        });
}

QCoro::Task<> FinanceDashboardLayoutStore::load()
{
    if (!m_preferences)
        co_return;
    // The store can be destroyed while the preferences are being opened. The ticket and the key
    // are locals, so they can still be used after the await, when members may be touched only once
    // the ticket has been checked.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this);
    const QString key = m_key;
    std::optional<QString> text;
    try {
        std::shared_ptr<PreferenceStore> store = co_await m_preferences();
        if (store)
            text = store->readString(key);
    } catch (const std::exception&) {
        // Preferences that cannot be opened or read leave the current layout as it is.
        co_return;
    }
    // The ticket must be tested first: m_changedByUser is a member, and the chain stops before
    // reading it when the store is gone.
    if (!alive || !text || text->isEmpty() || m_changedByUser)
        co_return;
    // Set directly and not through replace, which would mark the layout as changed by the user and
    // write the text just read back again. A stored layout equal to the current one gives no
    // signal.
    if (const auto stored = financeDashboardLayoutOfText(*text); stored && *stored != m_layout) {
        m_layout = *stored;
        emit changed();
    }
}

const Provider<FinanceDashboardLayoutStore> financeDashboardLayoutProvider{"financeDashboardLayout",
    ProviderScope::account, [](Ref& ref) {
        // Both ids are watched, so another company or user gets a new store with its own key and
        // its own load.
        const QString key = financeDashboardLayoutKey(ref.watch(profileCompanyIdProvider), ref.watch(accountUserIdProvider));
        // An application without local preferences keeps the default layout for the session.
        PreferenceStoreFactory preferences;
        try {
            preferences = ref.watch(localPreferenceStoreProvider);
        } catch (const std::exception&) {
        }
        auto store = std::make_unique<FinanceDashboardLayoutStore>(key, std::move(preferences));
        // The raw pointer stays good when the unique_ptr is returned, as only the ownership moves,
        // not the store. The task is tied to the store itself.
        startOwnedTask(store.get(), u"financeLayoutLoad"_s, [s = store.get()] { return s->load(); });
        return store;
    }};

} // namespace quorvane

namespace quorvane::records {

template <typename Dependent>
struct JsonForm<FinanceDashboardLayout::HiddenNamesForm, Dependent> {
    // In declaration order, so that the same layout is always the same text.
    static Json write(const QSet<FinanceDashboardCardId>& hidden)
    {
        // A QSet has no fixed order of its own, so the declaration order is walked and the set
        // only asked.
        Json names = Json::array();
        for (FinanceDashboardCardId id : allFinanceDashboardCardIds())
            if (hidden.contains(id))
                names.push_back(enumName(id).toStdString());
        return names;
    }
    static void read(const Json& value, QSet<FinanceDashboardCardId>& out)
    {
        // Replaces `out` entirely; a value that is no list hides nothing.
        const QList<FinanceDashboardCardId> ids = cardIdsOfNames(value);
        out = QSet<FinanceDashboardCardId>(ids.cbegin(), ids.cend());
    }
};

template <typename Dependent>
struct JsonForm<FinanceDashboardLayout::OrderNamesForm, Dependent> {
    static Json write(const QList<FinanceDashboardCardId>& order)
    {
        Json names = Json::array();
        for (FinanceDashboardCardId id : order)
            names.push_back(enumName(id).toStdString());
        return names;
    }
    // The cards the stored order leaves out come after it, in declaration order.
    static void read(const Json& value, QList<FinanceDashboardCardId>& out)
    {
        // With the cards A B C D, a stored order of C, A gives C A B D. Every card thus has a
        // place, which the swap relies on, and a card newer than the stored text appears at the
        // end.
        out = cardIdsOfNames(value);
        for (FinanceDashboardCardId id : allFinanceDashboardCardIds())
            if (!out.contains(id))
                out.append(id);
    }
};

template <typename Dependent>
struct JsonForm<FinanceDashboardLayout::VariantNamesForm, Dependent> {
    // A null is a value that is no object, not a missing key.
    static constexpr bool readsNull = true;
    // By card name, as the stored texts have always listed them.
    static Json write(const QMap<FinanceDashboardCardId, FinanceDashboardCardVariant>& variants)
    {
        // std::map sorts by the card's name, where the QMap goes by the enum's value.
        std::map<std::string, std::string> byName;
        for (auto it = variants.cbegin(); it != variants.cend(); ++it)
            byName[enumName(it.key()).toStdString()] = enumName(it.value()).toStdString();
        Json names = Json::object();
        for (const auto& [card, variant] : byName)
            names[card] = variant;
        return names;
    }
    // `out` holds the default variants; each known entry replaces its card's.
    static void read(const Json& value, QMap<FinanceDashboardCardId, FinanceDashboardCardVariant>& out)
    {
        // The throw gives up the whole layout: financeDashboardLayoutOfText answers none and the
        // store keeps what it has.
        if (!value.is_object())
            detail::throwJsonType(value, "an object");
        for (auto it = value.begin(); it != value.end(); ++it) {
            const auto card = enumFromName<FinanceDashboardCardId>(QString::fromStdString(it.key()));
            const auto variant = it->is_string()
                ? enumFromName<FinanceDashboardCardVariant>(QString::fromStdString(it->get_ref<const std::string&>()))
                : std::nullopt;
            // An entry with an unknown card, or with a variant that is unknown or no string, is
            // passed over, so that card keeps its default.
            if (card && variant)
                out.insert(*card, *variant);
        }
    }
};

} // namespace quorvane::records

// Stands after the three forms because it compiles the reading and writing with them.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::FinanceDashboardLayout)
