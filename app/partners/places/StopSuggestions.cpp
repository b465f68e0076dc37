/*
 * Gathers what is offered while a stop is typed: company names, place predictions, a customer's
 * saved addresses and a company's address-book entries. The address sources are asked at the same
 * time and joined into one AddressSuggestions, and each turns a standard exception into an empty
 * list, so one failing source does not cost the others. The different origins are brought to the
 * common AddressSelection form by its factory functions. A chosen selection without coordinates is
 * then completed from the place details, and a saved address can be traced back to its
 * address-book entry.
 */
#include "partners/api/StopSuggestions.h"

#include "core/runtime/AwaitEvery.h"
#include "core/runtime/OwnerGone.h"
#include "core/util/TextHelpers.h"
#include "domain/customers/CustomersRepository.h"
#include "partners/api/AddressRepository.h"
#include "partners/api/PlaceComponents.h"
#include "partners/api/PlacesClient.h"

#include <QHash>
#include <QLoggingCategory>

#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>
#include <tuple>
#include <typeinfo>

namespace quorvane {

namespace {
Q_LOGGING_CATEGORY(lcStopSuggestions, "quorvane.places.suggestions")
} // namespace

// A prediction carries no coordinates or country, so those stay empty until completeSelection
// fetches the details.
AddressSelection AddressSelection::fromPrediction(const GooglePlacePrediction& prediction)
{
    return {prediction.description, prediction.placeId, std::nullopt, std::nullopt, std::nullopt,
            isCityLevelOnlyResult(prediction.types)};
}

// Lays the details over the earlier selection: a field the details lack keeps its earlier value,
// and the place id is always the earlier one.
AddressSelection AddressSelection::fromPlaceDetails(const AddressSelection& earlier, const GooglePlaceDetails& details)
{
    // Missing and blank formatted addresses are treated alike, and both fall back to the
    // description the user picked.
    QString text = details.formattedAddress.value_or(QString());
    if (text.trimmed().isEmpty())
        text = earlier.description;
    AddressSelection out = earlier;
    out.description = ensurePostalCodeInAddress(text, cityOfComponents(details.addressComponents),
                                                 postalCodeOfComponents(details.addressComponents));
    if (details.geometry) {
        out.lat = details.geometry->location.lat;
        out.lng = details.geometry->location.lng;
    }
    if (std::optional<QString> country = countryCodeOfComponents(details.addressComponents))
        out.countryCode = country;
    // An empty type list says nothing about the level, so the earlier flag is kept instead of
    // being recomputed.
    if (!details.types.isEmpty())
        out.isCityLevelOnly = isCityLevelOnlyResult(details.types);
    return out;
}

// The country is left unset and the selection is never marked city-level; a missing place id
// becomes an empty string.
AddressSelection AddressSelection::fromAddressBookEntry(const Address& entry)
{
    return {entry.address, entry.placeId.value_or(QString()), entry.lat, entry.lng, std::nullopt, false};
}

AddressSelection AddressSelection::fromSavedAddress(const CustomerSavedAddress& saved)
{
    return {saved.address, saved.placeId.value_or(QString()), saved.lat, saved.lng, std::nullopt, false};
}

// Orders by usage count, then latest use, then name without regard to case.
QList<Address> inCompanySuggestionOrder(QList<Address> entries)
{
    std::sort(entries.begin(), entries.end(), [](const Address& a, const Address& b) {
        if (a.usageCount != b.usageCount)
            return a.usageCount > b.usageCount;
        if (const auto lastUse = a.lastUsedAt <=> b.lastUsedAt; lastUse != 0)
            return lastUse > 0;
        if (const int byName = QString::compare(a.companyName, b.companyName, Qt::CaseInsensitive))
            return byName < 0;
        // std::sort does not keep equal elements in place, so the exact name, address and id
        // settle the remaining ties and the same rows come out in the same order each time.
        return std::tie(a.companyName, a.address, a.id) < std::tie(b.companyName, b.address, b.id);
    });
    return entries;
}

// Keeps one entry per exact company name. The name stays where it first appeared, but the entry
// shown is the most recently used one: with A (5 uses, Monday), B (3 uses), A (1 use, Friday), the
// result is Friday's A, then B.
QList<Address> oneEntryPerCompanyName(const QList<Address>& entries)
{
    QList<Address> out;
    QHash<QString, qsizetype> position;
    for (const Address& entry : entries) {
        const auto seen = position.constFind(entry.companyName);
        if (seen == position.cend()) {
            position.insert(entry.companyName, out.size());
            out.append(entry);
        } else if (entry.lastUsedAt > out[*seen].lastUsedAt) {
            // Replaced in place, so the indexes stored in position stay right.
            out[*seen] = entry;
        }
    }
    return out;
}

// Returns the first match, so the order of the entries decides between duplicates. Address and
// company are compared in the form collapseWhitespaceLower gives them.
std::optional<Address> matchingAddressBookEntry(const CustomerSavedAddress& saved, const QList<Address>& entries)
{
    const QString address = collapseWhitespaceLower(saved.address);
    const QString company = collapseWhitespaceLower(saved.locationCompanyName.value_or(QString()));
    for (const Address& entry : entries) {
        if (collapseWhitespaceLower(entry.address) != address)
            continue;
        // A saved address without a company name matches on the address alone.
        if (!company.isEmpty() && collapseWhitespaceLower(entry.companyName) != company)
            continue;
        return entry;
    }
    return std::nullopt;
}

// The prefix must end with an open parenthesis, since the closing one is added here. Only the type
// name of the exception goes into the text, not its message.
QString suggestionFailureText(const char* prefix, const std::exception& error)
{
    // typeid on a reference to a polymorphic type gives the thrown type, not std::exception.
    const char* mangled = typeid(error).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    // __cxa_demangle allocates its result with malloc, so it is released with free, after the
    // QString has taken its copy. On failure the pointer is null, which free accepts.
    std::free(demangled);
    // The namespace says nothing to the reader of the log.
    name = name.section(u"::"_qs, -1);
    return QString::fromLatin1(prefix) + name + u')';
}

// Unlike the address sources below, this one catches nothing, so a repository failure reaches the
// caller.
QCoro::Task<QList<Address>> StopSuggestionSource::companySuggestions(QString query)
{
    // One wait per branch: a wait inside a conditional expression is not safe with our compiler.
    QList<Address> rows;
    if (query.isEmpty())
        rows = co_await m_addresses.fetchAddressesWithUsage(kEmptyQueryCompanyLimit);
    else
        rows = co_await m_addresses.searchByCompanyName(query);
    // Sorting has to come first, because the position of a name in the result is that of its first
    // entry.
    co_return oneEntryPerCompanyName(inCompanySuggestionOrder(std::move(rows)));
}

QCoro::Task<QList<AddressSelection>> StopSuggestionSource::placePredictions(QString query)
{
    QList<AddressSelection> out;
    if (query.isEmpty())
        co_return out;
    try {
        const QList<GooglePlacePrediction> predictions =
            co_await m_places.autocomplete(query, placeSearchLanguage(query), kPredictionLimit, kDefaultPlaceBias);
        for (const GooglePlacePrediction& prediction : predictions)
            out.append(AddressSelection::fromPrediction(prediction));
    } catch (const std::exception& e) {
        qCDebug(lcStopSuggestions).noquote() << suggestionFailureText("Place suggestions failed (", e);
        // Drops what was already converted, so a failure gives an empty list and not a partial
        // one.
        out.clear();
    }
    co_return out;
}

QCoro::Task<QList<CustomerSavedAddress>> StopSuggestionSource::savedAddresses(QString query,
                                                                             std::optional<QString> customerId)
{
    try {
        // The customers repository may end with its account while the company is read.
        const AsyncGuard::Ticket customersAlive = m_customers.lifetime();
        std::optional<QString> companyId;
        // The company is looked up only when no customer is given; otherwise companyId stays empty
        // and the customer id alone narrows the search.
        if (!customerId || customerId->isEmpty()) {
            companyId = co_await m_addresses.currentCompanyId();
            // The wait above may have outlived the repository, so the ticket taken before it is
            // tested before m_customers is used again.
            if (!customersAlive)
                throw OwnerGoneError();
        }
        co_return co_await m_customers.searchSavedAddresses(customerId, query, companyId);
    } catch (const std::exception& e) {
        qCDebug(lcStopSuggestions).noquote() << suggestionFailureText("Saved address suggestions failed (", e);
    }
    co_return QList<CustomerSavedAddress>{};
}

QCoro::Task<QList<Address>> StopSuggestionSource::companyAddresses(std::optional<QString> companyName)
{
    if (!companyName || companyName->isEmpty())
        co_return QList<Address>{};
    try {
        co_return co_await m_addresses.findByCompanyName(*companyName);
    } catch (const std::exception& e) {
        qCDebug(lcStopSuggestions).noquote() << suggestionFailureText("Company address suggestions failed (", e);
    }
    co_return QList<Address>{};
}

QCoro::Task<AddressSuggestions> StopSuggestionSource::addressSuggestions(QString query, std::optional<QString> customerId,
                                                                         std::optional<QString> companyName)
{
    // Tasks start when called: all three requests are out before the first wait.
    auto places = placePredictions(query);
    // The query and ids are copied into each task, so all three can run on independently of one
    // another.
    auto saved = savedAddresses(query, customerId);
    auto company = companyAddresses(companyName);
    auto asking = awaitEvery(std::move(places), std::move(saved), std::move(company));
    // From here these names mean the three results and hide the methods of the same name, which is
    // why the tasks above are called places, saved and company.
    auto [placePredictions, savedAddresses, companyAddresses] = co_await std::move(asking);
    AddressSuggestions out;
    out.placePredictions = std::move(placePredictions);
    out.savedAddresses = std::move(savedAddresses);
    out.companyAddresses = std::move(companyAddresses);
    co_return out;
}

// Hands the selection back unchanged when the lookup fails or finds nothing, and details without a
// geometry add no coordinates either, so the caller still has to check for them.
QCoro::Task<AddressSelection> StopSuggestionSource::completeSelection(AddressSelection selection)
{
    // Both values are needed to skip the request; a selection with only one of them is looked up
    // again.
    if (selection.lat && selection.lng)
        co_return selection;
    try {
        const std::optional<GooglePlaceDetails> details =
            co_await m_places.placeDetails(selection.placeId, placeSearchLanguage(selection.description));
        if (details)
            co_return AddressSelection::fromPlaceDetails(selection, *details);
    } catch (const std::exception& e) {
        qCDebug(lcStopSuggestions).noquote() << suggestionFailureText("Address details lookup failed (", e);
    }
    co_return selection;
}

// The repository call only narrows the rows, by company when one is saved and by address text
// otherwise; matchingAddressBookEntry then makes the actual decision.
QCoro::Task<std::optional<Address>> StopSuggestionSource::findAddressBookEntryForSavedAddress(CustomerSavedAddress saved)
{
    try {
        const QString company = saved.locationCompanyName.value_or(QString()).trimmed();
        QList<Address> rows;
        if (company.isEmpty())
            rows = co_await m_addresses.searchByAddressText(saved.address);
        else
            rows = co_await m_addresses.findByCompanyName(company);
        co_return matchingAddressBookEntry(saved, rows);
    } catch (const std::exception&) {
        // No match: the saved address itself is reported.
    }
    co_return std::nullopt;
}

} // namespace quorvane
