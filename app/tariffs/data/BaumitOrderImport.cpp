/*
 * Turns imported Baumit orders into work orders one after another and notes the result on each
 * order it handles. saveOrders first reads the duplicates again and fills in missing comments,
 * then takes the pending orders in turn: cities and contacts are resolved into a payload, the
 * payload is sent, and progress is reported. The payloads are kept in the import object beyond a
 * single run, so a retry finds the one built before. A failure inside one order is recorded there
 * and the loop goes on; a failure in the steps before the loop, or the end of the account, ends
 * the whole run with an exception.
 */
#include "tariffs/data/BaumitOrderImport.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"
#include "core/runtime/OwnerGone.h"
#include "core/util/TextHelpers.h"
#include "domain/customers/CustomersRepository.h"
#include "partners/api/StopAddressValidator.h"
#include "tariffs/data/ImportCandidates.h"
#include "tariffs/data/ImportedStopAddresses.h"
#include "work_orders/api/TripsRepository.h"

#include <algorithm>
#include <QDebug>
#include <QSet>

namespace quorvane {

namespace {

// Gives the short text stored as an order's error. A backend error shows its code when it has one,
// so "40001" wins over the message; the general handler stands last so that it does not hide the
// others.
QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendException& error) {
        return error.code().isEmpty() ? error.message() : error.code();
    } catch (const AppError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
}

} // namespace

QCoro::Task<BaumitPartyContact> baumitContactFor(CustomersRepository& customers, QString tariffCompanyId,
    QString customerId)
{
    auto reading = customers.getCustomer(customerId);
    const Customer customer = co_await std::move(reading);
    // A customer without a company counts as one with an empty company id and is refused like a
    // foreign one.
    if (customer.isDeleted || customer.companyId.value_or(QString()) != tariffCompanyId)
        throw StateError(QStringLiteral("invalid-baumit-contact-party"));
    auto listing = customers.loadContractors(customerId);
    const QList<CustomerContractor> contacts = co_await std::move(listing);
    BaumitPartyContact contact;
    // The contact id stays unset here, because these details belong to the customer and not to a
    // contact person.
    if (contacts.isEmpty()) {
        contact.name = trimToNull(customer.responsiblePerson);
        contact.phone = trimToNull(customer.phoneNumber);
        contact.email = trimToNull(customer.email);
        co_return contact;
    }
    // The first contact alone decides. When it is deleted or foreign the call fails; it does not
    // move on to the second.
    const CustomerContractor& first = contacts.first();
    if (first.isDeleted || first.customerId != customerId || first.companyId.value_or(QString()) != tariffCompanyId)
        throw StateError(QStringLiteral("invalid-baumit-contact"));
    contact.id = trimToNull(first.id);
    contact.name = trimToNull(first.contractorName);
    contact.phone = trimToNull(first.phoneNumber);
    contact.email = trimToNull(first.email);
    co_return contact;
}

QCoro::Task<QList<ImportedBaumitOrder>> BaumitOrderImport::findDuplicates(QList<ImportedBaumitOrder> orders)
{
    QStringList days;
    // Each order needs at least one source row, and its first row gives the day. Days are
    // collected once, so three orders on two days ask for two; an order whose date does not read
    // adds none.
    for (const ImportedBaumitOrder& order : std::as_const(orders))
        if (const std::optional<QDate> day = order.sourceRows.first().loadingDateValue())
            if (const QString text = day->toString(QStringLiteral("yyyy-MM-dd")); !days.contains(text))
                days.append(text);
    QList<BaumitImportCandidate> candidates;
    // Without a readable day there is no request, and the orders are matched against an empty
    // list.
    if (!days.isEmpty()) {
        auto reading = readImportCandidates(m_client, QStringLiteral("get_baumit_import_candidates"), days, QStringLiteral("baumit"));
        const Json answer = co_await std::move(reading);
        for (const Json& row : answer) {
            const JsonReader columns(row);
            BaumitImportCandidate candidate;
            candidate.id = columns.text("id").value_or(QString());
            candidate.tripNumber = columns.text("trip_number").value_or(QString());
            candidate.requestId = columns.text("request_id").value_or(QString());
            candidate.loadingDate = columns.text("loading_date").value_or(QString());
            // Plant and transport group stay none when the column is missing, while the texts
            // around them become empty strings.
            candidate.plant = columns.text("plant");
            candidate.loadingAddress = columns.text("loading_address").value_or(QString());
            candidate.transportGroup = columns.text("transport_group");
            candidate.descriptions.append(importCandidateDescriptions(row, m_encryption));
            candidates.append(candidate);
        }
    }
    assignBaumitDuplicates(orders, candidates);
    co_return orders;
}

void fillBaumitComments(QList<ImportedBaumitOrder>& orders, const std::optional<QString>& defaultComment,
    const BaumitImportConfig& config)
{
    for (ImportedBaumitOrder& order : orders) {
        // Orders that had their comments are passed over, so a later call does not overwrite what
        // they hold by then.
        if (order.isLocked() || order.commentsLoaded)
            continue;
        order.additionalComments = defaultComment;
        order.loadingComment.reset();
        // The first source row names the plant for the whole order. With no rows or an unreadable
        // plant the loading comment stays as reset above.
        const std::optional<BaumitPlant> plant = order.sourceRows.isEmpty() ? std::nullopt : order.sourceRows.first().plantValue();
        if (plant)
            order.loadingComment = (*plant == BaumitPlant::yambol ? config.yambolAddress : config.elinPelinAddress).lastUsedComment;
        // Set even when no comment was found, otherwise the order would be filled again on the
        // next run.
        order.commentsLoaded = true;
    }
}

QCoro::Task<std::optional<BaumitPartyContact>> BaumitOrderImport::contactOf(QHash<QString, BaumitPartyContact>& known,
    QString customerId)
{
    if (!m_customers || customerId.isEmpty())
        co_return std::nullopt;
    // The entry is made after the read has succeeded. If it throws, nothing is remembered and the
    // next order with this customer asks again.
    if (!known.contains(customerId)) {
        auto reading = baumitContactFor(*m_customers, m_tariffCompanyId, customerId);
        known.insert(customerId, co_await std::move(reading));
    }
    co_return known.value(customerId);
}

QCoro::Task<QList<ImportedBaumitOrder>> BaumitOrderImport::saveOrders(QList<ImportedBaumitOrder> orders,
    BaumitImportConfig config, std::function<void(const QList<ImportedBaumitOrder>&)> progress)
{
    // Copied before the first wait, so the whole run follows the same account even if
    // followAccount is called meanwhile.
    const std::optional<AsyncGuard::Ticket> account = m_account;
    // Duplicates shown earlier may be out of date, so the decision below rests on a fresh read. If
    // this read fails, no order is sent.
    orders = co_await findDuplicates(std::move(orders));
    throwIfOwnerGone(account);
    // The template is read just when a pending order that was not yet sent still lacks its
    // comments.
    const bool needComments = std::any_of(orders.cbegin(), orders.cend(),
        [](const ImportedBaumitOrder& o) { return o.isPendingSave() && !o.submitted && !o.commentsLoaded; });
    if (needComments && m_defaultComment) {
        auto reading = m_defaultComment();
        const std::optional<QString> comment = co_await std::move(reading);
        fillBaumitComments(orders, comment, config);
    }
    // Shared by all orders of the run: a city that several orders unload in is resolved once.
    QHash<QString, AddressResolution> cities;
    // Each party's contact once a run.
    QHash<QString, BaumitPartyContact> contacts;
    for (qsizetype i = 0; i < orders.size(); ++i) {
        // Fetched anew each round: progress may keep a copy of the list, and this access then
        // detaches ours. Nothing is written through the reference after progress has run.
        ImportedBaumitOrder& order = orders[i];
        if (!order.isPendingSave())
            continue;
        // A submitted order skips this test, because its request may already have created a work
        // order and has to be repeated as it was. For the others, a ready order with one duplicate
        // stops here while allowDuplicate is false and goes on when it is true.
        if (!order.submitted && (!order.isReady() || (!order.duplicates.isEmpty() && !order.allowDuplicate))) {
            order.saveOutcome = BaumitSaveOutcome{std::nullopt, std::nullopt, QStringLiteral("review-required")};
            if (progress)
                progress(orders);
            continue;
        }
        std::exception_ptr failure;
        try {
            // A payload from an earlier attempt is used unchanged, without new lookups: a
            // different city or contact under the same request id would no longer be the same
            // request.
            if (!m_payloads.contains(order.key)) {
                for (const BaumitSourceRow& row : std::as_const(order.sourceRows)) {
                    // The label, not the raw city text, is the key, so rows whose cities give the
                    // same label share one lookup.
                    const QString label = baumitCityLabel(row.city);
                    if (cities.contains(label))
                        continue;
                    auto resolving = resolveImportedStopAddress(m_addresses, label, QStringLiteral("Baumit city resolution failed: "));
                    cities.insert(label, co_await std::move(resolving));
                }
                BaumitPayloadInputs inputs;
                inputs.tariffCompanyId = m_tariffCompanyId;
                inputs.configCompanyId = config.companyId;
                inputs.baumitCustomerId = config.customerId;
                inputs.baumitCustomerName = config.customerName;
                inputs.elinPelinSite = config.elinPelinAddress;
                inputs.yambolSite = config.yambolAddress;
                inputs.resolvedCities = cities;
                // The register of customers ends with the account, and resolving the cities may
                // have taken a while.
                throwIfOwnerGone(account);
                auto baumitContact = contactOf(contacts, config.customerId);
                inputs.baumitContact = co_await std::move(baumitContact);
                // A carrier contact is read for forwarded orders with a known carrier; otherwise
                // the payload has none.
                if (order.forwarder && order.carrierId) {
                    throwIfOwnerGone(account);
                    auto carrierContact = contactOf(contacts, *order.carrierId);
                    inputs.carrierContact = co_await std::move(carrierContact);
                }
                // Stored after every lookup has succeeded. An exception before this line leaves no
                // payload, and the next attempt prepares the order from the start.
                m_payloads.insert(order.key, buildBaumitWorkOrderPayload(order, inputs));
            }
            // value() returns a copy that this reference keeps alive, so the payload stays valid
            // during the waits below whatever happens to the hash.
            const PreparedBaumitPayload& prepared = m_payloads.value(order.key);
            // Set before the request goes out and not taken back on failure: when the answer is
            // lost, the next run must treat the order as possibly created.
            order.submitted = true;
            const BaumitSourceRow& first = order.sourceRows.first();
            // The date and the plant are dereferenced without a test, which relies on the order
            // having been ready when it was first let through.
            Json arguments{{"p_request_id", order.key.toStdString()},
                {"p_loading_date", first.loadingDateValue()->toString(QStringLiteral("yyyy-MM-dd")).toStdString()},
                {"p_plant", enumName(*first.plantValue()).toStdString()},
                {"p_transport_group", order.transportGroup().toStdString()}, {"p_allow_duplicate", order.allowDuplicate}};
            const QString procedure = QStringLiteral("create_baumit_import_work_order");
            throwIfOwnerGone(account);
            auto creating = m_trips.createTripThroughProcedure(procedure, std::move(arguments), prepared.values,
                QStringLiteral("invalid-baumit-save-response"));
            const Trip trip = co_await std::move(creating);
            // Cities that could not be resolved do not stop the save; they are reported with the
            // created work order.
            order.saveOutcome = BaumitSaveOutcome{trip.id, trip.tripNumber, std::nullopt, prepared.unresolvedCities};
            if (trip.isForwarder && m_carrierHistory) {
                // The work order exists by now. A failure here is caught separately so that it
                // sets a flag on the outcome and does not replace the trip's id and number with an
                // error.
                try {
                    auto remembering = m_carrierHistory(trip, order);
                    co_await std::move(remembering);
                } catch (const std::exception& error) {
                    qDebug().noquote() << "Baumit carrier history sync failed: " + QString::fromUtf8(error.what());
                    order.saveOutcome->historyFailed = true;
                }
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // An OwnerGoneError thrown inside the try was caught like any other failure. Checking
        // again out here ends the run instead of recording the account's end as this order's
        // error.
        throwIfOwnerGone(account);
        if (failure) {
            const QString text = failureText(failure);
            qDebug().noquote() << "Baumit save failed: " + text;
            // Replaces the outcome of an earlier attempt, while submitted keeps its value; the
            // loop then goes on with the next order.
            order.saveOutcome = BaumitSaveOutcome{std::nullopt, std::nullopt, text};
        }
        if (progress)
            progress(orders);
    }
    co_return orders;
}

} // namespace quorvane
