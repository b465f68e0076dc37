/*
 * Turns imported Austroterm orders into work orders, one backend call per order, after checking
 * them against existing work orders. saveOrders() drives the run: it refreshes the duplicates,
 * fills in missing comments, resolves stop addresses, builds a payload and creates the work order.
 * Results and problems are written into the orders themselves, and the whole list goes to
 * `progress` as the run moves on. m_payloads outlives a single run, so an order whose save ended
 * uncertainly is sent again with the same values.
 */
#include "tariffs/data/AustrotermOrderImport.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"
#include "core/util/EcmaRegex.h"
#include "core/runtime/OwnerGone.h"
#include "partners/api/StopAddressValidator.h"
#include "tariffs/data/ImportCandidates.h"
#include "tariffs/data/ImportedStopAddresses.h"
#include "tariffs/logic/PlaceNames.h"
#include "work_orders/api/TripsRepository.h"

#include <algorithm>
#include <QDebug>
#include <QSet>

namespace quorvane {

// Matches whole words in the canonical form of the address, so a longer word that merely contains
// "sofia" does not count. "kazichene" also gives sofia. Aytos is tested first and wins if an
// address names both; an address naming neither gives no origin.
std::optional<AustrotermOrigin> austrotermOriginFromAddress(const QString& address)
{
    static const QRegularExpression aytos = ecmaRegex(QStringLiteral("\\b(aytos|aitos)\\b"));
    static const QRegularExpression sofia = ecmaRegex(QStringLiteral("\\b(sofiya|sofia|kazichene)\\b"));
    const QString place = canonicalPlaceName(address);
    if (aytos.match(place).hasMatch())
        return AustrotermOrigin::aytos;
    if (sofia.match(place).hasMatch())
        return AustrotermOrigin::sofia;
    return std::nullopt;
}

// Returns the orders with fresh duplicate lists. A candidate counts as a duplicate when its
// loading day and origin equal the order's and they share at least one order number.
QCoro::Task<QList<ImportedAustrotermOrder>> AustrotermOrderImport::findDuplicates(QList<ImportedAustrotermOrder> orders)
{
    QStringList days;
    for (ImportedAustrotermOrder& order : orders) {
        // Cleared before the early return below, so results of an earlier check do not survive
        // even when no order has a loading date.
        order.duplicates.clear();
        if (order.loadingDate)
            if (const QString day = order.loadingDate->toString(QStringLiteral("yyyy-MM-dd")); !days.contains(day))
                days.append(day);
    }
    if (days.isEmpty())
        co_return orders;
    auto reading = readImportCandidates(m_client, QStringLiteral("get_austroterm_import_candidates"), days, QStringLiteral("austroterm"));
    const Json answer = co_await std::move(reading);
    for (const Json& candidate : answer) {
        const JsonReader columns(candidate);
        QSet<QString> references;
        if (const auto listed = candidate.find("order_references"); listed != candidate.end() && listed->is_array())
            for (const Json& reference : *listed)
                if (reference.is_string())
                    references.insert(normalizeOrderNumber(QString::fromStdString(reference.get<std::string>())));
        for (const QString& number : austrotermOrderNumbers(columns.textOr("supplier_order_number")))
            references.insert(number);
        // Order numbers can also stand in the candidate's descriptions, so the references are
        // gathered from three places: the listed references, the supplier order number and these
        // texts.
        for (const QString& description : importCandidateDescriptions(candidate, m_encryption))
            for (const QString& number : austrotermOrderNumbers(description))
                references.insert(number);
        const std::optional<AustrotermOrigin> origin = austrotermOriginFromAddress(columns.textOr("loading_address"));
        const QString requestId = columns.textOr("request_id");
        const QString day = columns.textOr("loading_date");
        const ImportDuplicateCandidate duplicate{columns.textOr("id"), columns.textOr("trip_number")};
        for (ImportedAustrotermOrder& order : orders) {
            // saveOrders() sends the order's key as the request id, so a candidate with that id is
            // the order's own work order and not a duplicate. Both origins are optionals, and two
            // empty ones compare equal: an order without a factory can match a candidate whose
            // address gave no origin.
            if (requestId == order.key || !order.loadingDate || origin != order.factory
                || day != order.loadingDate->toString(QStringLiteral("yyyy-MM-dd")))
                continue;
            const QStringList numbers = orderNumbersOf(order);
            if (std::any_of(numbers.cbegin(), numbers.cend(), [&](const QString& n) { return references.contains(n); })
                && !order.duplicates.contains(duplicate))
                order.duplicates.append(duplicate);
        }
    }
    co_return orders;
}

// Gives orders their default comment and the last one used at their loading site. commentsLoaded
// makes this happen once per order, so comments changed afterwards are not overwritten by a later
// run.
void fillAustrotermComments(QList<ImportedAustrotermOrder>& orders, const std::optional<QString>& defaultComment,
    const AustrotermImportConfig& config)
{
    for (ImportedAustrotermOrder& order : orders) {
        if (!order.isEditable() || order.commentsLoaded)
            continue;
        order.defaultComment = defaultComment;
        order.loadingComment.reset();
        if (order.factory)
            order.loadingComment = (*order.factory == AustrotermOrigin::sofia ? config.sofiaAddress : config.aytosAddress).lastUsedComment;
        order.commentsLoaded = true;
    }
}

// Works through the orders one after another. A failure while saving one order is recorded on it
// and the loop goes on, whereas a failed duplicate check or default-comment read ends the run
// before anything is created.
QCoro::Task<QList<ImportedAustrotermOrder>> AustrotermOrderImport::saveOrders(QList<ImportedAustrotermOrder> orders,
    AustrotermImportConfig config, std::function<void(const QList<ImportedAustrotermOrder>&)> progress)
{
    // Copied before the first await, so the later checks use a local ticket instead of reading the
    // member again.
    const std::optional<AsyncGuard::Ticket> account = m_account;
    orders = co_await findDuplicates(std::move(orders));
    throwIfOwnerGone(account);
    const bool needComments = std::any_of(orders.cbegin(), orders.cend(),
        [](const ImportedAustrotermOrder& o) { return o.selected && o.isEditable() && !o.commentsLoaded; });
    if (needComments && m_defaultComment) {
        auto reading = m_defaultComment();
        const std::optional<QString> comment = co_await std::move(reading);
        fillAustrotermComments(orders, comment, config);
    }
    // Shared by all orders of this run: a stop address that occurs in several orders is looked up
    // once.
    QHash<QString, AddressResolution> resolved;
    for (qsizetype i = 0; i < orders.size(); ++i) {
        if (!orders[i].selected || orders[i].savedId)
            continue;
        // Readiness is checked before the save because the code below dereferences factory and
        // loadingDate. A ready order with a duplicate is also held back until allowDuplicate is
        // set.
        if (!isImportedOrderReady(orders[i]) || (!orders[i].duplicates.isEmpty() && !orders[i].allowDuplicate)) {
            orders[i].reviewIssue = QStringLiteral("review-required");
            if (progress)
                progress(orders);
            continue;
        }
        const QString key = orders[i].key;
        std::exception_ptr failure;
        try {
            // A payload kept from an earlier attempt is used as it is, without new address
            // lookups, so a repeat under the same request id carries the same values.
            if (!m_payloads.contains(key)) {
                for (const auto& group : addressGroupsOf(orders[i])) {
                    const QString label = austrotermStopAddressLabel(group.second.first());
                    if (resolved.contains(label))
                        continue;
                    auto resolving = resolveImportedStopAddress(m_addresses, label, QStringLiteral("Austroterm address lookup failed: "));
                    resolved.insert(label, co_await std::move(resolving));
                }
                AustrotermPayloadInputs inputs;
                inputs.customerId = config.customerId;
                inputs.customerName = config.customerName;
                inputs.loadingSite = *orders[i].factory == AustrotermOrigin::sofia ? config.sofiaAddress : config.aytosAddress;
                inputs.resolvedAddresses = resolved;
                m_payloads.insert(key, buildAustrotermWorkOrderPayload(orders[i], inputs));
            }
            // Set before the request goes out: if the answer is lost, the work order may exist
            // although no id came back.
            orders[i].saveUncertain = true;
            Json references = Json::array();
            for (const QString& number : orderNumbersOf(orders[i]))
                references.push_back(number.toStdString());
            Json arguments{{"p_request_id", key.toStdString()},
                {"p_loading_date", orders[i].loadingDate->toString(QStringLiteral("yyyy-MM-dd")).toStdString()},
                {"p_origin", enumName(*orders[i].factory).toStdString()}, {"p_order_references", references},
                {"p_allow_duplicate", orders[i].allowDuplicate}};
            const QString procedure = QStringLiteral("create_austroterm_import_work_order");
            throwIfOwnerGone(account);
            auto creating = m_trips.createTripThroughProcedure(procedure, std::move(arguments), m_payloads.value(key).values,
                QStringLiteral("invalid-austroterm-response"));
            const Trip trip = co_await std::move(creating);
            orders[i].savedId = trip.id;
            orders[i].savedNumber = trip.tripNumber;
            // Must be read before the payload is removed below.
            orders[i].unresolvedRows = m_payloads.value(key).unresolvedRows;
            orders[i].reviewIssue.reset();
            m_payloads.remove(key);
            if (trip.isForwarder && m_carrierHistory) {
                // The work order already exists at this point, so a failure to record the carrier
                // is only flagged and does not turn the save into a failed one.
                try {
                    auto remembering = m_carrierHistory(trip, orders[i]);
                    co_await std::move(remembering);
                } catch (const std::exception& error) {
                    qDebug().noquote() << "Austroterm carrier history sync failed: " + QString::fromUtf8(error.what());
                    orders[i].carrierHistoryFailed = true;
                }
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // Stands outside the try block: an ended account has to stop the whole run, while an
        // exception thrown inside would be recorded as this order's failure.
        throwIfOwnerGone(account);
        if (failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const BackendException& error) {
                // These codes are treated as a definite refusal: the save is no longer uncertain,
                // and dropping the payload lets the next attempt build one from the corrected
                // order. With other errors the payload stays for an identical repeat.
                if (error.code() == u"22023" || error.code() == u"23505" || error.code() == u"42501") {
                    orders[i].saveUncertain = false;
                    m_payloads.remove(key);
                }
                orders[i].reviewIssue = error.code();
            } catch (const std::exception& error) {
                qDebug().noquote() << "Austroterm import failed: " + QString::fromUtf8(error.what());
                orders[i].reviewIssue = QStringLiteral("save-failed");
            }
        }
        if (progress)
            progress(orders);
    }
    co_return orders;
}

} // namespace quorvane
