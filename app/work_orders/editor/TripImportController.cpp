/*
 * Carries an order read from a document into the trip editor in two passes that share m_review.
 * The review pass fills m_review with the texts as read, then looks for stored customers, vehicles
 * and drivers and, on a hit, puts the record's id and own text in their place; contact persons
 * come last because their look-up needs the customer ids. The fill pass does no look-ups: it
 * writes m_review into the editor's providers and resolves the ids through the lists the review
 * left in the controller. It therefore has to follow the review on the same controller. A look-up
 * that fails costs the match, not the import.
 */
#include "work_orders/editor/TripImportController.h"

#include "core/runtime/AwaitEvery.h"
#include "core/runtime/ProviderContainer.h"
#include "core/util/NumberText.h"
#include "core/util/TextHelpers.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/workers/WorkerProviders.h"
#include "domain/workers/WorkersRepository.h"
#include "partners/api/ContactMatching.h"
#include "partners/api/EntityMatcher.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/editor/ExtractedOrderApplier.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/import/TripOcrImport.h"

#include <QRegularExpression>

#include <qcoro/qcorotask.h>

#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

QString trimmedOrEmpty(const std::optional<QString>& text)
{
    return text ? text->trimmed() : QString();
}

// The parts of a combined plate text that read as plates: at least 5 letters and digits (Latin
// or Cyrillic), at least 2 of each.
QStringList plateParts(const QString& text)
{
    // Slash, backslash and vertical bar separate plates; spaces and hyphens do not, so a plate
    // written with them stays in one piece.
    static const QRegularExpression separators(uR"([/\\|])"_s);
    if (!text.contains(separators))
        return {};
    QStringList parts;
    for (const QString& raw : text.split(separators)) {
        const QString part = raw.trimmed();
        int letters = 0;
        int digits = 0;
        for (const QChar c : part) {
            if (c.isDigit())
                ++digits;
            else if (c.isLetter() && (c.script() == QChar::Script_Latin || c.script() == QChar::Script_Cyrillic))
                ++letters;
        }
        // The thresholds drop words and fragments around a plate: "TIR / CB1234AB" gives one part,
        // because "TIR" has no digits, and "AB 1/2" gives none. Callers split a text only from two
        // parts on, so both of these stay whole.
        if (letters + digits >= 5 && letters >= 2 && digits >= 2)
            parts.append(part);
    }
    return parts;
}

// Copies the first record with that id. No list (never loaded), no id and an unknown id all give
// none, so callers need a single fallback.
template <typename T>
std::optional<T> byId(const std::optional<QList<T>>& records, const std::optional<QString>& id)
{
    if (!records || !id)
        return std::nullopt;
    for (const T& record : *records)
        if (record.id == *id)
            return record;
    return std::nullopt;
}

} // namespace

namespace {

// Reads through the account's repositories, which are fetched from the container on each call. The
// container is held by reference and has to outlive this object. Nothing is cached here; the
// controller keeps the lists it needs again.
class AccountTripImportLookups final : public TripImportLookups {
public:
    explicit AccountTripImportLookups(ProviderContainer& account) : m_account(account) {}
    QCoro::Task<QList<Customer>> customersNamed(QString name) override
    {
        // The name is the sole key given, so this yields candidates; the decision which of them
        // counts is made in matchCustomer.
        return m_account.read(customersRepositoryProvider).matchCandidates(CustomerMatchKeys{.names = {name}});
    }
    QCoro::Task<QList<Truck>> vehicles() override { return m_account.read(trucksRepositoryProvider).fetchTrucks(); }
    QCoro::Task<QList<Truck>> trailers() override { return m_account.read(trucksRepositoryProvider).fetchTrailers(); }
    QCoro::Task<QList<Worker>> drivers() override { return m_account.read(workersRepositoryProvider).fetchWorkers(); }
    QCoro::Task<QList<CustomerContractor>> contacts(QString customerId) override
    {
        return m_account.read(customersRepositoryProvider).loadContractors(std::move(customerId));
    }

private:
    ProviderContainer& m_account;
};

} // namespace

std::unique_ptr<TripImportLookups> TripImportLookups::of(ProviderContainer& account)
{
    return std::make_unique<AccountTripImportLookups>(account);
}

// Separates two plates that were read into one field. "CB1234AB / C5678EE" as the truck with no
// trailer gives truck CB1234AB and trailer C5678EE. The truck text is tried first, and the trailer
// text is split only when the truck text was not. Parts after the second are dropped, and an
// absent plate stays absent rather than becoming empty text.
std::pair<std::optional<QString>, std::optional<QString>> importedPlates(const std::optional<QString>& truckPlate,
    const std::optional<QString>& trailerPlate)
{
    std::optional<QString> truck = truckPlate ? std::optional<QString>(truckPlate->trimmed()) : std::nullopt;
    std::optional<QString> trailer = trailerPlate ? std::optional<QString>(trailerPlate->trimmed()) : std::nullopt;
    // Both flags are taken before any split, since a plate that was read in its own field wins
    // over one split off the other. With truck "CB1234AB" and trailer "CB1111AA / C5678EE" the
    // truck stays CB1234AB and the trailer becomes C5678EE.
    const bool trailerGiven = trailer && !trailer->isEmpty();
    const bool truckGiven = truck && !truck->isEmpty();
    if (const QStringList parts = plateParts(truck.value_or(QString())); parts.size() >= 2) {
        const QString second = parts.at(1);
        truck = parts.first();
        if (!trailerGiven)
            trailer = second;
    } else if (const QStringList parts = plateParts(trailer.value_or(QString())); parts.size() >= 2) {
        const QString first = parts.first();
        trailer = parts.at(1);
        if (!truckGiven)
            truck = first;
    }
    // The trailer comes first in the pair and the truck second, the reverse of the parameters.
    // Both have the same type, so a caller that swaps them still compiles.
    return {trailer, truck};
}

TripImportController::TripImportController(ProviderContainer& editor, std::unique_ptr<TripImportLookups> lookups)
    : m_editor(editor)
    , m_lookups(std::move(lookups))
{
}

// Loads the list once and keeps it, an empty one included, for later reviews and for
// fillEditorFromImportReview, which finds the picked truck in it. When the read throws, m_vehicles
// stays unset and the next call reads again. The trailers and drivers below follow the same
// pattern.
QCoro::Task<QList<Truck>> TripImportController::vehicles()
{
    if (!m_vehicles) {
        auto loading = m_lookups->vehicles();
        m_vehicles = co_await std::move(loading);
    }
    co_return *m_vehicles;
}

QCoro::Task<QList<Truck>> TripImportController::trailers()
{
    if (!m_trailers) {
        auto loading = m_lookups->trailers();
        m_trailers = co_await std::move(loading);
    }
    co_return *m_trailers;
}

QCoro::Task<QList<Worker>> TripImportController::drivers()
{
    if (!m_drivers) {
        auto loading = m_lookups->drivers();
        m_drivers = co_await std::move(loading);
    }
    co_return *m_drivers;
}

// Every failure leaves the text as read and no stored record.
QCoro::Task<void> TripImportController::matchCustomer(QString name, bool ordering)
{
    try {
        // The name is a by-value parameter, so the coroutine has its own copy and can still
        // compare with it after the wait, whatever happens to the review's text meanwhile.
        auto loading = m_lookups->customersNamed(name);
        const QList<Customer> list = co_await std::move(loading);
        const std::optional<CompanyMatchResult> match = EntityMatcher::matchCustomer(name, list);
        // Only the same company name counts: a fuzzy match is never applied.
        if (!match || !isExactCustomerNameMatch(name, *match))
            co_return;
        // Unlike the vehicle lists, this one holds just the matched customers, gathered one by
        // one, so that applyCustomer can find the record by its id later.
        if (!m_customers)
            m_customers.emplace();
        // Ordering party and recipient can be the same company, and a second review can match it
        // again. Removing the older copy first keeps one entry per id, the latest read.
        m_customers->removeIf([&](const Customer& c) { return c.id == match->customer.id; });
        m_customers->append(match->customer);
        (ordering ? m_review.orderingCustomerId : m_review.recipientCustomerId) = match->customer.id;
        (ordering ? m_review.orderingNameText : m_review.recipientNameText) = match->customer.name;
    } catch (...) {
    }
}

// On a hit the stored plate replaces the text as read, so the review shows the record's spelling.
// Without a hit, or after a failed read, the id stays unset and the text stays as it was.
QCoro::Task<void> TripImportController::matchTruck(QString plate)
{
    try {
        auto loading = vehicles();
        const QList<Truck> list = co_await std::move(loading);
        if (const std::optional<TruckMatch> match = EntityMatcher::matchTruck(plate, list)) {
            m_review.truckId = match->truck.id;
            m_review.truckPlateText = match->truck.plateNumber;
        }
    } catch (...) {
    }
}

QCoro::Task<void> TripImportController::matchTrailer(QString plate)
{
    try {
        auto loading = trailers();
        const QList<Truck> list = co_await std::move(loading);
        // The trailers arrive as Truck records, while the trailer matcher takes VehicleRef, so id,
        // plate and type are carried over.
        QList<VehicleRef> refs;
        for (const Truck& trailer : list)
            refs.append(VehicleRef{trailer.id, trailer.plateNumber, trailer.vehicleType});
        if (const std::optional<TrailerMatch> match = EntityMatcher::matchTrailer(plate, refs)) {
            m_review.trailerId = match->trailer.id;
            m_review.trailerPlateText = match->trailer.plateNumber;
        }
    } catch (...) {
    }
}

QCoro::Task<void> TripImportController::matchDriver(QString name)
{
    try {
        auto loading = drivers();
        QList<Worker> list = co_await std::move(loading);
        // Inactive workers cannot be matched. They are removed from this local copy; m_drivers
        // keeps the full list.
        list.removeIf([](const Worker& worker) { return !worker.isActive; });
        if (const std::optional<DriverMatch> match = EntityMatcher::matchDriver(name, list)) {
            m_review.driverId = match->driver.id;
            m_review.driverNameText = match->driver.name;
        }
    } catch (...) {
    }
}

namespace {

// A party's contact as the form takes it: person and e-mail trimmed, the phone as digits and "+".
struct PartyContact {
    std::optional<QString> person;
    std::optional<QString> email;
    std::optional<QString> phone;
};

PartyContact partyContact(const std::optional<TripOcrParty>& party)
{
    PartyContact out;
    if (!party)
        return out;
    out.person = trimToNull(party->contactPerson);
    out.email = trimToNull(party->email);
    // The phone is checked for emptiness twice, because a text without a digit or "+" is empty
    // only after the filter: "+359 88 123" becomes "+35988123", while "n/a" becomes none.
    if (const std::optional<QString> phone = trimToNull(party->phone))
        out.phone = trimToNull(std::optional<QString>(digitsAndPlusOnly(*phone)));
    return out;
}

} // namespace

// A failed read counts as no stored contact.
QCoro::Task<std::optional<CustomerContractor>> TripImportController::matchContact(std::optional<QString> customerId,
    std::optional<TripOcrParty> party)
{
    const PartyContact read = partyContact(party);
    // Without a stored customer there is no contact list to read, and without a person, e-mail or
    // phone there is nothing to compare, so no request is made.
    if (!customerId || (!read.person && !read.email && !read.phone))
        co_return std::nullopt;
    try {
        auto loading = m_lookups->contacts(*customerId);
        const QList<CustomerContractor> contacts = co_await std::move(loading);
        co_return findBestMatchingContact(read.email, read.person, read.phone, contacts);
    } catch (...) {
    }
    co_return std::nullopt;
}

// The order is held by reference and read again after the waits, for the parties' contacts, so the
// caller has to keep it alive until the task has ended.
QCoro::Task<void> TripImportController::reviewImportedTrip(const TripOcrData& order)
{
    // The controller stays with the review's caller, but its look-ups read the account, which may
    // end while the matches wait: the contacts are looked up only while it lasts.
    const AsyncGuard::Ticket accountAlive = m_editor.lifetimeTicket();
    // The reset has to come before the first match is created: a QCoro task starts running at
    // once, not when it is awaited, and may already write into m_review.
    m_review = TripImportReview{};
    m_review.issues = order.importIssues;
    m_review.tripNumberText = trimmedOrEmpty(order.tripNumber);
    std::vector<QCoro::Task<void>> matches;
    if (order.supplierIssuerParty) {
        // The text is set before its match starts, here and for the plates and the driver below. A
        // match that finishes without waiting would otherwise have its stored name overwritten by
        // the text as read.
        m_review.orderingNameText = trimmedOrEmpty(order.supplierIssuerParty->name);
        if (!m_review.orderingNameText.isEmpty())
            matches.push_back(matchCustomer(m_review.orderingNameText, true));
    }
    if (order.shipperRecipientParty) {
        m_review.recipientNameText = trimmedOrEmpty(order.shipperRecipientParty->name);
        if (!m_review.recipientNameText.isEmpty())
            matches.push_back(matchCustomer(m_review.recipientNameText, false));
    }
    // The names follow the returned pair, trailer first, although the truck's plate is the first
    // argument.
    const auto [trailerPlate, truckPlate] = importedPlates(order.vehicle ? order.vehicle->plateNumber : std::nullopt,
        order.trailer ? order.trailer->plateNumber : std::nullopt);
    if (truckPlate) {
        m_review.truckPlateText = *truckPlate;
        if (!truckPlate->isEmpty())
            matches.push_back(matchTruck(*truckPlate));
    }
    if (trailerPlate) {
        m_review.trailerPlateText = *trailerPlate;
        if (!trailerPlate->isEmpty())
            matches.push_back(matchTrailer(*trailerPlate));
    }
    if (order.driver && order.driver->name) {
        m_review.driverNameText = trimmedOrEmpty(order.driver->name);
        if (!m_review.driverNameText.isEmpty())
            matches.push_back(matchDriver(m_review.driverNameText));
    }
    if (order.paymentTerms && order.paymentTerms->days) {
        const qint64 days = *order.paymentTerms->days;
        // These three terms are choices of their own; other numbers go in as custom days. 30 gives
        // the choice "30", while 60 gives "custom" with "60" as the days text.
        if (days == 30 || days == 45 || days == 90) {
            m_review.paymentTermsChoice = QString::number(days);
        } else {
            m_review.paymentTermsChoice = u"custom"_s;
            m_review.customDaysText = QString::number(days);
        }
    }
    // Two decimals with a point, so 1250.5 becomes "1250.50". An infinite or not-a-number amount
    // is left out.
    if (order.pricing.totalAmount && std::isfinite(*order.pricing.totalAmount))
        m_review.priceText = QString::number(*order.pricing.totalAmount, 'f', 2);
    if (const QString currency = trimmedOrEmpty(order.pricing.currency); !currency.isEmpty())
        m_review.currency = currency;
    // The matches run side by side, each writing only its own id and text.
    for (QCoro::Task<void>& match : matches)
        co_await std::move(match);
    // The review still holds its texts and matched ids when it ends here; only the contacts are
    // missing.
    if (!accountAlive)
        co_return;
    // Both customer ids are final only now, after the loop above has awaited their matches.
    // Starting these earlier could pass an unset id and skip the contact.
    auto orderingContact = matchContact(m_review.orderingCustomerId, order.supplierIssuerParty);
    auto recipientContact = matchContact(m_review.recipientCustomerId, order.shipperRecipientParty);
    auto matching = awaitEvery(std::move(orderingContact), std::move(recipientContact));
    std::tie(m_review.orderingContact, m_review.recipientContact) = co_await std::move(matching);
}

// Leaves either the stored record or the typed name in the editor, never both, and clears the
// other so that nothing remains from an earlier choice. An id that is not among the matched
// customers is treated like no id: the name is kept as typed text.
void TripImportController::applyCustomer(const QString& name, const std::optional<QString>& id, bool supplierSide)
{
    const auto& stored = supplierSide ? editorSupplierProvider : editorCustomerProvider;
    const auto& text = supplierSide ? editorSupplierNameProvider : editorCustomerNameProvider;
    if (const std::optional<Customer> found = byId(m_customers, id)) {
        m_editor.set(stored, found);
        m_editor.set(text, std::optional<QString>());
        return;
    }
    m_editor.set(stored, std::optional<Customer>());
    m_editor.set(text, trimToNull(std::optional<QString>(name)));
}

// A stored contact replaces the read values as a whole. If it has no phone, the phone from the
// document is not filled in beside it. With neither a party nor a stored contact, all five fields
// of that side are cleared.
void TripImportController::applyContact(const std::optional<TripOcrParty>& party,
    const std::optional<CustomerContractor>& stored, bool supplierSide)
{
    PartyContact values = partyContact(party);
    std::optional<QString> id;
    if (stored) {
        id = stored->id;
        values = PartyContact{std::optional<QString>(stored->contractorName), stored->email, stored->phoneNumber};
    }
    if (supplierSide) {
        m_editor.set(editorSupplierContractorProvider, stored);
        m_editor.set(editorSupplierContractorSelectionIdProvider, id);
        m_editor.set(editorSupplierContractorNameProvider, values.person);
        m_editor.set(editorSupplierContractorPhoneProvider, values.phone);
        m_editor.set(editorSupplierContractorEmailProvider, values.email);
    } else {
        m_editor.set(editorContractorProvider, stored);
        m_editor.set(editorContractorIdProvider, id);
        m_editor.set(editorContractorNameProvider, values.person);
        m_editor.set(editorContractorPhoneProvider, values.phone);
        m_editor.set(editorContractorEmailProvider, values.email);
    }
}

// The applier works from its buffer, so both values are put there before the call that applies
// them to the chosen side.
void TripImportController::applyTerms(bool supplierSide)
{
    ExtractedOrderApplier applier(m_editor);
    applier.buffer().paymentTerms = m_review.paymentTermsChoice;
    applier.buffer().customPaymentDays = m_review.customDaysText;
    if (supplierSide)
        applier.applySupplierPaymentTerms();
    else
        applier.applyPaymentTerms();
}

// Writes the reviewed values over the editor's fields. The order is still needed for what the
// review does not hold: the mode, the parties' contact details, the driver's phone and the goods.
// The stops are not written here; their number is returned. Parties, vehicles, driver and goods
// are overwritten even when the document had none, whereas a missing price or currency leaves the
// editor's own.
int TripImportController::fillEditorFromImportReview(const TripOcrData& order)
{
    ++m_importGeneration;
    ProviderContainer& c = m_editor;
    const bool forwarder = ExtractedOrderApplier(c).forwarderMode(order.orderMode);
    c.set(editorIsForwarderProvider, forwarder);
    EditorPricingNotifier(c).setPricingForwarderMode(forwarder);

    if (forwarder) {
        // The ordering party hands the order on: it is the supplier, its number the supplier's.
        if (!m_review.tripNumberText.isEmpty()) {
            c.set(editorSupplierOrderNumberProvider, std::optional<QString>(m_review.tripNumberText));
            EditorPricingNotifier(c).setPricingSupplierOrderNumber(m_review.tripNumberText);
        }
        applyCustomer(m_review.orderingNameText, m_review.orderingCustomerId, true);
        applyContact(order.supplierIssuerParty, m_review.orderingContact, true);
        applyCustomer(m_review.recipientNameText, m_review.recipientCustomerId, false);
        applyContact(order.shipperRecipientParty, m_review.recipientContact, false);
        applyTerms(true);
    } else {
        // Without forwarding there is no supplier, so what an earlier import or the user left on
        // that side is cleared. The ordering party becomes the customer here, and the recipient is
        // not used.
        c.set(editorSupplierOrderNumberProvider, std::optional<QString>());
        c.set(editorSupplierProvider, std::optional<Customer>());
        c.set(editorSupplierNameProvider, std::optional<QString>());
        applyContact(std::nullopt, std::nullopt, true);
        applyCustomer(m_review.orderingNameText, m_review.orderingCustomerId, false);
        applyContact(order.supplierIssuerParty, m_review.orderingContact, false);
        applyTerms(false);
    }

    // The id is resolved in the list loaded by the review. The plate as read is used only when no
    // truck was matched; with an id whose record is not found, the truck is cleared and the plate
    // field keeps its value. Trailer and driver below work alike.
    if (const std::optional<Truck> truck = byId(m_vehicles, m_review.truckId)) {
        c.set(editorTruckProvider, truck);
        c.set(editorTruckPlateProvider, std::optional<QString>(truck->plateNumber));
        // The route follows the matched truck's own profile and axles.
        EditorVehicleProfileNotifier(c).applyPickedTruck(truck);
    } else {
        c.set(editorTruckProvider, std::optional<Truck>());
        if (!m_review.truckId)
            c.set(editorTruckPlateProvider, trimToNull(std::optional<QString>(m_review.truckPlateText)));
    }
    if (const std::optional<Truck> trailer = byId(m_trailers, m_review.trailerId)) {
        c.set(editorTrailerProvider, trailer);
        c.set(editorTrailerPlateProvider, std::optional<QString>(trailer->plateNumber));
    } else {
        c.set(editorTrailerProvider, std::optional<Truck>());
        if (!m_review.trailerId)
            c.set(editorTrailerPlateProvider, trimToNull(std::optional<QString>(m_review.trailerPlateText)));
    }
    if (const std::optional<Worker> driver = byId(m_drivers, m_review.driverId)) {
        c.set(editorDriverProvider, driver);
        c.set(editorDriverNameProvider, std::optional<QString>(driver->name));
    } else {
        c.set(editorDriverProvider, std::optional<Worker>());
        if (!m_review.driverId)
            c.set(editorDriverNameProvider, trimToNull(std::optional<QString>(m_review.driverNameText)));
    }
    // The phone read from the document wins; else the chosen driver's own.
    c.set(editorDriverPhoneProvider, ExtractedOrderApplier(c).driverPhone(trimToNull(order.driver ? order.driver->phone : std::nullopt)));

    const std::optional<Goods> goods = goodsFromExtractedCargo(order.goods, c.clock().now());
    // The goods are replaced, not added to: the list has one entry, or none when no goods come out
    // of the cargo data.
    c.set(editorGoodsProvider, goods ? QList<Goods>{*goods} : QList<Goods>());

    // The price comes from the review's text, not from the order's number, so it has to parse
    // again; an empty or unreadable text leaves the price as it is. When forwarding, the amount is
    // what the supplier is paid, otherwise it is the rate.
    if (const std::optional<double> price = parseDecimalText(m_review.priceText); price && !m_review.priceText.isEmpty()) {
        if (forwarder)
            EditorPricingNotifier(c).setPricingSupplierPrice(*price);
        else
            EditorPricingNotifier(c).setPricingRatePrice(*price);
    }
    if (m_review.currency && !m_review.currency->isEmpty())
        EditorPricingNotifier(c).setPricingCurrency(m_review.currency->toUpper());
    return int(order.activities.size());
}

} // namespace quorvane
