/*
 * Turns transport order documents into saved work orders, several in one run, and reads a single
 * document into form data without saving it. A bulk run loads fleet and workers once, then takes
 * the files one after another: bytes, OCR, stops with checked addresses, route check, ordering
 * party and pricing, saved order, attached document. BulkImportSources supplies the data and the
 * storage operations. The storage generation captured at the start and the account's lifetime
 * ticket are tested again after waits; a change of either ends the run, while other failures of a
 * file become its row's error text. The views are refreshed once, after the last file.
 */
#include "work_orders/import/BulkWorkOrderImporter.h"

#include "core/auth/CompanySessionScope.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/AwaitEvery.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/OwnerGone.h"
#include "core/shell/AttachmentChooserPrompt.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ProgressIndicators.h"
#include "core/util/TextHelpers.h"
#include "documents/api/DocumentProviders.h"
#include "documents/api/DocumentSession.h"
#include "documents/api/WorkOrderPdfStorage.h"
#include "extraction/api/OcrDocuments.h"
#include "domain/common/DomainRevisions.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/workers/WorkerProviders.h"
#include "domain/workers/WorkersRepository.h"
#include "partners/api/PlacesProviders.h"
#include "work_orders/documents/TripDocumentsPanel.h"
#include "work_orders/api/ActivityFormRow.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/api/WorkOrderPartnerServices.h"
#include "work_orders/comments/CommentTemplateController.h"
#include "work_orders/comments/CommentTemplateRepository.h"
#include "work_orders/lists/TripListController.h"
#include "work_orders/records/ForwarderDefault.h"
#include "work_orders/records/ImportedRouteChecks.h"
#include "work_orders/ui/BulkImportOverview.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <vector>
#include <chrono>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
namespace texts {
constexpr TextPair choose{"Choose work-order files or scan documents to import.",
    "Изберете файлове със заявки или сканирайте документи за импортиране."};
constexpr TextPair preparingDetail{"Validating the file and preparing the storage copy.",
    "Проверка на файла и подготовка на копието за съхранение."};
constexpr TextPair extractingDetail{"Reading work-order fields from %1.", "Четене на полетата на заявката от %1."};
// %1 is the position of the file in the run and %2 the number of files, not stops of one route;
// the step lambda in importOne fills both.
constexpr TextPair validating{"Validating route %1/%2", "Проверка на маршрута %1/%2"};
constexpr TextPair validatingDetail{"Checking stops, dates, and extracted route fields.",
    "Проверка на спирките, датите и извлечените полета на маршрута."};
constexpr TextPair saving{"Saving work order %1/%2", "Запазване на заявка %1/%2"};
constexpr TextPair savingDetail{"Creating the work order and attaching its document.",
    "Създаване на заявката и прикачване на документа."};
constexpr TextPair extractionGeneric{"Could not extract data from this document.",
    "Не можа да се извлече информация от този документ."};
constexpr TextPair missingDate{"At least one activity is missing a valid date, so this work order was not imported.",
    "Поне една активност няма валидна дата, затова заявката не беше импортирана."};
constexpr TextPair notParsed{"One or more activities could not be fully parsed, so this work order was not imported.",
    "Една или повече активности не можаха да бъдат напълно разчетени, затова заявката не беше импортирана."};
// Singular and plural are separate texts; importedRouteProblem takes this one for a count of
// exactly 1 and fills %1 in both.
constexpr TextPair unresolvedOne{"%1 address could not be strictly resolved. Review the OCR import before saving.",
    "%1 адрес не може да бъде надеждно разрешен. Прегледайте OCR импорта преди запазване."};
constexpr TextPair unresolvedMany{"%1 addresses could not be strictly resolved. Review the OCR import before saving.",
    "%1 адреса не могат да бъдат надеждно разрешени. Прегледайте OCR импорта преди запазване."};
constexpr TextPair noStops{"No valid activities were extracted from this work order.",
    "Не бяха извлечени валидни активности от тази заявка."};
constexpr TextPair incompleteRoute{"A complete loading and unloading route is required to import this work order.",
    "За импортиране на тази заявка е необходим пълен маршрут с товарене и разтоварване."};
constexpr TextPair truckRequired{"A truck plate is required to create a work order.",
    "Необходим е регистрационен номер на камион за създаване на заявка."};
constexpr TextPair singleTitle{"Importing work order…", "Импортиране на заявка…"};
constexpr TextPair readingFile{"Reading file", "Четене на файла"};
constexpr TextPair preparingOne{"Preparing document", "Подготовка на документа"};
constexpr TextPair extractingOneDetail{"Reading work-order fields with OCR. This may take a minute.",
    "Четене на полетата на заявката с OCR. Това може да отнеме минута."};
constexpr TextPair validatingOne{"Validating fields", "Проверка на полетата"};
constexpr TextPair validatingOneDetail{"Checking extracted stops, prices, and references.",
    "Проверка на извлечените спирки, цени и препратки."};
constexpr TextPair singleGeneric{"Could not extract work-order data. Please create the work order manually.",
    "Данните за заявката не могат да бъдат извлечени. Създайте заявката ръчно."};
// Ends in a space because the failure's own text is appended directly.
constexpr TextPair importFailed{"Error importing work order: ", "Грешка при импортиране на заявка: "};
} // namespace texts

TimeType timeType(const TripOcrActivity& activity)
{
    // An end time outranks the extracted type: an activity that has one becomes a slot whatever
    // its own time type says.
    return activity.slotEndTime ? TimeType::slot : tripTimeType(activity.timeType);
}

// A failed reading: quota and time-out in their fixed texts, an answer that could not be read or
// was refused in the work-order words, anything else in the caller's own text.
QString describeImportFailure(const TripExtractionResult& result, const TextPair& generic, Language language)
{
    const OcrFailureTexts texts{generic, tripDocumentTexts::parseFailed, tripDocumentTexts::validationFailed};
    return describeOcrFailure(texts, result, language);
}

// Each operation in item order; at most three run at once.
template <typename Item, typename Result>
QCoro::Task<QList<Result>> mapWithConcurrency(QList<Item> items, std::function<QCoro::Task<Result>(Item)> operation)
{
    // Sized up front so that each result lands at its item's index; this needs a Result that can
    // be default-constructed.
    QList<Result> results(items.size());
    constexpr qsizetype window = 3;
    // Works in batches, not as a sliding window: seven items run as 0-2, 3-5 and 6, and a batch
    // starts only when the slowest of the one before it is done.
    for (qsizetype start = 0; start < items.size(); start += window) {
        std::vector<QCoro::Task<Result>> running;
        const qsizetype end = std::min(items.size(), start + window);
        // Calling the operation already starts it, since a QCoro task runs up to its first wait
        // without being awaited. This loop therefore gets the whole batch going before the next
        // one waits for it.
        for (qsizetype i = start; i < end; ++i)
            running.push_back(operation(items[i]));
        // Awaited in index order, whichever finishes first. An operation that throws ends the
        // whole mapping here, and no later batch starts.
        for (qsizetype i = start; i < end; ++i) {
            QCoro::Task<Result>& task = running[i - start];
            results[i] = co_await task;
        }
    }
    co_return results;
}

// The list a read gives, or an empty one when it fails.
template <typename T>
QCoro::Task<QList<T>> emptyOnFailure(QCoro::Task<QList<T>> reading)
{
    // The exception of a failed read comes out at the co_await, so that is what the try has to
    // enclose.
    try {
        co_return co_await std::move(reading);
    } catch (...) {
        // Session and owner errors are swallowed here as well, which is why importFiles tests both
        // itself after the lists are in.
        co_return QList<T>();
    }
}

// A new ordering party's address when the document names none: the first stop's that is not blank.
std::optional<QString> firstStopAddress(const ImportedStops& stops)
{
    // Stays empty when no stop has an address. Trimming serves the test only; the address found is
    // returned as it stands.
    std::optional<QString> fallbackAddress;
    for (const TripActivity& stop : stops.stops)
        if (!stop.address.trimmed().isEmpty()) {
            fallbackAddress = stop.address;
            break;
        }
    return fallbackAddress;
}

// Who ordered the work order: the customers of the party's name or e-mail decide.
CustomerMatchKeys partyMatchKeys(const std::optional<TripOcrParty>& party)
{
    // Blank names and e-mails give no key, so a missing party or one with blank fields yields
    // empty keys.
    CustomerMatchKeys partyKeys;
    if (party) {
        if (const std::optional<QString> name = trimToNull(party->name))
            partyKeys.names.append(*name);
        if (const std::optional<QString> email = trimToNull(party->email))
            partyKeys.emails.append(*email);
    }
    return partyKeys;
}

// The ordering party on the side the order bills: the supplier of a forwarded order, the customer
// of an own one. A known customer's own details come first, the document's fill what it lacks.
void setOrderingParty(TripSaveValues& values, const ImportedPartyMatch& party, const PricingConfiguration& pricing,
    std::optional<qint64> paymentTermDays)
{
    // Points into the caller's match, so it is valid only as long as that match is.
    const Customer* customer = party.customer ? &*party.customer : nullptr;
    // An own value made only of spaces counts as missing; one that is kept comes back trimmed.
    const auto partyValue = [](const std::optional<QString>& own, const std::optional<QString>& proposed) {
        const std::optional<QString> kept = trimToNull(own);
        return kept ? kept : proposed;
    };
    // Without a known customer the id stays empty and the order carries the party by its written
    // details alone.
    const std::optional<QString> partyId = customer ? std::optional<QString>(customer->id) : std::nullopt;
    const std::optional<QString> partyName = customer ? partyValue(customer->name, party.name) : party.name;
    const std::optional<QString> partyPhone = customer ? partyValue(customer->phoneNumber, party.phone) : party.phone;
    const std::optional<QString> partyPerson = customer ? partyValue(customer->responsiblePerson, party.contactPerson) : party.contactPerson;
    const std::optional<QString> partyEmail = customer ? partyValue(customer->email, party.email) : party.email;
    // One side is filled and the other is left untouched: a forwarded order gets no customer here,
    // because the document's issuer is the supplier and not the client.
    if (pricing.isForwarder) {
        values.supplierId = partyId;
        values.supplierName = partyName;
        values.supplierContractorName = partyPerson;
        values.supplierContractorPhone = partyPhone;
        values.supplierContractorEmail = partyEmail;
        values.supplierPaymentTermDays = paymentTermDays;
        // importedPricing sets the supplier's order number and price only for forwarded orders, so
        // they are copied in this branch alone.
        values.supplierOrderNumber = pricing.supplierOrderNumber;
        values.supplierPrice = pricing.supplierPrice;
    } else {
        values.customerId = partyId;
        values.customerName = partyName;
        values.contractorName = partyPerson;
        values.contractorPhone = partyPhone;
        values.contractorEmail = partyEmail;
        // An own order carries its payment term in two fields; both get the same number of days
        // and have to stay in step.
        values.clientPaymentTermDays = paymentTermDays;
        values.paymentTermDays = paymentTermDays;
    }
}

} // namespace

// Sorts out unusable activities first, checks the addresses of the rest, then builds the stops in
// document order. Nothing is refused here: flags and a count record what went wrong, and
// importedRouteProblem turns them into a refusal. Arguments come by value because the coroutine
// may still need them after the caller's expressions are gone.
QCoro::Task<ImportedStops> buildImportedStops(QList<TripOcrActivity> activities, ImportAddressCheck check)
{
    ImportedStops out;
    QList<TripOcrActivity> checked;
    for (const TripOcrActivity& activity : activities) {
        // Tested before the date, so an activity with neither address nor date sets only this
        // flag. Skipping it also spares an address check for an order that will be refused anyway.
        if (activity.parseFailed || activity.address.trimmed().isEmpty()) {
            out.notFullyParsed = true;
            continue;
        }
        if (!activity.dateTime) {
            out.missingDate = true;
            continue;
        }
        checked.append(activity);
    }
    // This lambda is a coroutine and reads its capture from the closure, so the closure has to
    // live while checks run. mapWithConcurrency takes the function by value and keeps it in its
    // own frame until the last one is done.
    std::function<QCoro::Task<AddressResolution>(TripOcrActivity)> resolve =
        [check](TripOcrActivity activity) -> QCoro::Task<AddressResolution> {
        QCoro::Task<AddressResolution> resolving = check(activity.address.trimmed(), trimToNull(activity.companyName));
        co_return co_await resolving;
    };
    QCoro::Task<QList<AddressResolution>> resolving = mapWithConcurrency(checked, resolve);
    const QList<AddressResolution> resolutions = co_await resolving;
    // The results come back in item order, so one index pairs an activity with its resolution.
    for (qsizetype i = 0; i < checked.size(); ++i) {
        const TripOcrActivity& activity = checked[i];
        const AddressResolution& resolution = resolutions[i];
        const bool resolved = isResolvedWithCoordinates(resolution);
        TripActivity stop;
        stop.type = tripActivityType(activity.type);
        // Dereferenced without a test because activities lacking a date were skipped above.
        stop.dateTime = *activity.dateTime;
        stop.timeType = timeType(activity);
        stop.slotEndTime = activity.slotEndTime;
        // The formatted address replaces the document's only when the resolution counts as
        // resolved; otherwise the text the document gave is kept, trimmed.
        stop.address = resolved && resolution.formattedAddress ? *resolution.formattedAddress : activity.address.trimmed();
        stop.reference = trimToNull(activity.reference);
        stop.comment = trimToNull(activity.comment);
        const OcrAddressCandidate* best = resolution.candidateOutcome ? resolution.candidateOutcome->topCandidate() : nullptr;
        // The best candidate's company name goes before the document's, even for an address that
        // did not resolve; a blank candidate name falls back to the document's.
        stop.companyName = best && trimToNull(best->companyName) ? trimToNull(best->companyName) : trimToNull(activity.companyName);
        // Coordinates are taken as a pair: with only a latitude or only a longitude the stop gets
        // neither.
        if (resolution.lat && resolution.lng) {
            stop.lat = resolution.lat;
            stop.lng = resolution.lng;
        }
        stop.countryCode = resolution.countryCode;
        // An unresolved stop still joins the list, but a count above zero is enough for
        // importedRouteProblem to refuse the whole order.
        if (!resolved)
            ++out.unresolvedCount;
        out.stops.append(stop);
    }
    co_return out;
}

ImportedPartyMatch matchImportCustomer(const QList<Customer>& customers, const std::optional<QString>& fallbackAddress,
    const std::optional<TripOcrParty>& party)
{
    ImportedPartyMatch match;
    // An empty match means that nothing is known about who ordered; the import still goes on with
    // the party left blank.
    if (!party)
        return match;
    const std::optional<QString> name = trimToNull(party->name);
    // A name is required: a party with just an e-mail or a phone number gives an empty match.
    if (!name)
        return match;
    if (std::optional<Customer> known = resolveCustomer(*name, party->email, customers)) {
        match.customer = std::move(known);
        return match;
    }
    // Reached only when no customer fits. The document's details then describe the party, blank
    // ones as missing.
    match.name = name;
    match.email = trimToNull(party->email);
    match.phone = trimToNull(party->phone);
    match.contactPerson = trimToNull(party->contactPerson);
    match.address = trimToNull(party->address);
    // The first stop's address steps in only when the party's own is missing or blank.
    if (!match.address)
        match.address = fallbackAddress;
    return match;
}

// An amount of 850 in an order of unknown mode becomes supplier price 850 and client price 850
// when the forwarder default is on, and rate price 850 when it is off. A stated mode overrides the
// default.
PricingConfiguration importedPricing(const TripOcrData& order, bool forwarderDefault)
{
    // A missing total becomes 0 and does not stop the import, since importedRouteProblem looks at
    // the route and the truck but not at the price.
    const double amount = order.pricing.totalAmount.value_or(0);
    const QString currency = order.pricing.currency.value_or(QString()).trimmed();
    const TripOcrOrderMode mode = order.orderMode;
    const bool forwarded = mode == TripOcrOrderMode::forwarder || (mode == TripOcrOrderMode::unknown && forwarderDefault);
    PricingConfiguration pricing;
    pricing.pricingType = PricingType::rateBased;
    pricing.calculatedTotal = amount;
    // A missing or blank currency is taken as euro.
    pricing.currency = currency.isEmpty() ? u"EUR"_s : currency;
    pricing.isForwarder = forwarded;
    if (forwarded) {
        pricing.supplierPrice = amount;
        // The document names one amount, so the client price starts equal to the supplier's, which
        // leaves no margin until someone changes it.
        pricing.clientPrice = amount;
        pricing.supplierOrderNumber = trimToNull(order.tripNumber);
    } else {
        pricing.ratePrice = amount;
    }
    return pricing;
}

// Names the first problem in a fixed order, not all of them: an order with a missing date and two
// unresolved addresses reports the date only. An empty result means the order may be saved.
std::optional<QString> importedRouteProblem(const ImportedStops& stops, const std::optional<QString>& truckPlate, Language language)
{
    // The two flags come before the test for an empty list. Skipped activities can leave that list
    // empty, and the flags then give the actual reason.
    if (stops.missingDate)
        return texts::missingDate.pick(language);
    if (stops.notFullyParsed)
        return texts::notParsed.pick(language);
    if (stops.unresolvedCount > 0)
        return (stops.unresolvedCount == 1 ? texts::unresolvedOne : texts::unresolvedMany).pick(language).arg(stops.unresolvedCount);
    // Since each skipped activity sets a flag, this point is reached with no stops only if the
    // document gave no activities at all.
    if (stops.stops.isEmpty())
        return texts::noStops.pick(language);
    if (!hasCompleteRoute(stops.stops))
        return texts::incompleteRoute.pick(language);
    // Just the presence of a plate counts; whether the fleet knows the truck is not asked here.
    if (!trimToNull(truckPlate))
        return texts::truckRequired.pick(language);
    return std::nullopt;
}

std::shared_ptr<TripDocumentExtractor> BulkImportSources::extractor()
{
    // May be null; both import paths test it and report that extraction is not available.
    return m_account.read(tripDocumentExtractorProvider);
}

QCoro::Task<AddressResolution> BulkImportSources::checkAddress(QString text, std::optional<QString> company)
{
    QCoro::Task<AddressResolution> checking =
        m_account.read(stopAddressValidatorProvider).validateStopAddress(std::move(text), std::move(company));
    co_return co_await checking;
}

QCoro::Task<QList<Customer>> BulkImportSources::customersMatching(CustomerMatchKeys keys)
{
    QCoro::Task<QList<Customer>> reading = m_account.read(customersRepositoryProvider).matchCandidates(std::move(keys));
    co_return co_await reading;
}

QCoro::Task<QList<Truck>> BulkImportSources::loadTrucks()
{
    QCoro::Task<QList<Truck>> reading = m_account.read(trucksRepositoryProvider).fetchTrucks();
    co_return co_await reading;
}

QCoro::Task<QList<TrailerCandidate>> BulkImportSources::loadTrailers()
{
    QCoro::Task<QList<Truck>> reading = m_account.read(trucksRepositoryProvider).fetchTrailers();
    const QList<Truck> trailers = co_await reading;
    QList<TrailerCandidate> out;
    // Trailers arrive as Truck records; the matching by plate needs just their id and plate
    // number.
    for (const Truck& trailer : trailers)
        out.append({trailer.id, trailer.plateNumber, std::nullopt});
    co_return out;
}

QCoro::Task<QList<Worker>> BulkImportSources::loadWorkers()
{
    QCoro::Task<QList<Worker>> reading = m_account.read(workersRepositoryProvider).fetchWorkers();
    co_return co_await reading;
}

QCoro::Task<std::optional<QString>> BulkImportSources::defaultComment()
{
    QCoro::Task<std::optional<CommentTemplate>> reading = m_account.read(commentTemplateRepositoryProvider).fetchDefaultCommentTemplate();
    const std::optional<CommentTemplate> found = co_await reading;
    // The template's content is passed on as it stands; importFiles trims it and drops a blank
    // one.
    co_return found ? std::optional<QString>(found->content) : std::nullopt;
}

QCoro::Task<Trip> BulkImportSources::createTrip(TripSaveValues values)
{
    QCoro::Task<Trip> creating = m_account.read(tripsRepositoryProvider).createTripWithUniqueNumber(std::move(values));
    co_return co_await creating;
}

QCoro::Task<void> BulkImportSources::syncCarrierAssets(Trip saved)
{
    const std::shared_ptr<WorkOrderPartnerServices> partners = m_account.read(workOrderPartnerServicesPoint);
    // Without partner services there is nothing to sync and the call ends quietly. An exception
    // from the sync passes through to saveWorkOrder, which makes it a warning.
    if (partners) {
        QCoro::Task<std::optional<CustomerDriver>> syncing = partners->syncCarrierAssets(m_account, std::move(saved), std::nullopt);
        co_await std::move(syncing);
    }
}

bool BulkImportSources::forwarderDefault()
{
    return m_account.read(forwarderDefaultProvider).state();
}

// The closures hold container pointers and not this object, so they remain usable after it is
// gone; run() takes currentGeneration from a temporary. The containers themselves must outlive the
// closures.
ImportedSourceDocument::Operations BulkImportSources::documents()
{
    ProviderContainer* container = &m_account;
    // The document session is read from the parent container where there is one, so asking for the
    // generation does not go through the account's own container.
    ProviderContainer* app = container->parent() ? container->parent() : container;
    ImportedSourceDocument::Operations documents;
    documents.currentGeneration = [app] { return std::uint64_t(app->read(documentSessionProvider).generation()); };
    documents.upload = [container](QString tripNumber, QByteArray document) -> QCoro::Task<std::optional<QString>> {
        QCoro::Task<std::optional<QString>> storing =
            uploadWorkOrderPdf(container->read(companyDocumentStorageProvider), std::move(tripNumber), std::move(document));
        co_return co_await storing;
    };
    documents.setPdfUrl = [container](QString tripId, QString url) -> QCoro::Task<Trip> {
        QCoro::Task<Trip> linking = container->read(tripsRepositoryProvider).updateTripPdfUrl(std::move(tripId), std::move(url));
        co_return co_await linking;
    };
    // Copies currentGeneration, so that has to be set before this line. Once a document is
    // attached its order no longer waits in the registry, and the changed record replaces the one
    // the lists hold.
    documents.onAttached = [container, generation = documents.currentGeneration](const Trip& trip) {
        ImportedSourceDocumentRegistry(*container, generation).forgetWorkOrder(trip.id);
        replaceChangedWorkOrder(*container, trip);
        invalidateWorkOrderListPages(*container);
    };
    return documents;
}

// Silent unless a subclass shows the steps, as DialogImportSources does.
void BulkImportSources::progress(QString, QString) {}

// The storage operations are taken from m_sources after the move, because the parameter is empty
// by then. This relies on m_sources being declared before m_documents, and on sources not being
// null.
BulkWorkOrderImporter::BulkWorkOrderImporter(ProviderContainer& account, std::unique_ptr<BulkImportSources> sources, Language language)
    : m_account(account), m_accountAlive(account.lifetimeTicket()), m_sources(std::move(sources)),
      m_documents(m_sources->documents()), m_language(language)
{
}

// Called after waits and before writes. The account is tested first; the generation is compared
// after it, and a run that began at 4 ends when the storage reports 5. Operations without a
// currentGeneration count as changed.
void BulkWorkOrderImporter::checkSession() const
{
    if (!m_accountAlive)
        throw OwnerGoneError();
    if (!m_documents.currentGeneration || m_documents.currentGeneration() != m_generation)
        throw DocumentStorageSessionChanged();
}

QCoro::Task<QList<BulkImportRow>> BulkWorkOrderImporter::importFiles(QList<BulkImportFile> files)
{
    // Captured before the first wait, so that a session change during the loading of the lists is
    // noticed too.
    m_generation = m_documents.currentGeneration ? m_documents.currentGeneration() : 0;
    m_extractor = m_sources->extractor();
    // Thrown outside the handling of single files, so the caller gets one failure and no rows.
    if (!m_extractor)
        throw StateError(u"Document extraction is not available"_s);
    m_sources->progress(commonTexts::readingFiles.pick(m_language), commonTexts::processing.pick(m_language).arg(files.size()));
    // Trucks, trailers and workers are read together; a list that cannot be read is empty.
    QCoro::Task<QList<Truck>> trucks = emptyOnFailure(m_sources->loadTrucks());
    QCoro::Task<QList<TrailerCandidate>> trailers = emptyOnFailure(m_sources->loadTrailers());
    QCoro::Task<QList<Worker>> workers = emptyOnFailure(m_sources->loadWorkers());
    auto reading = awaitEvery(std::move(trucks), std::move(trailers), std::move(workers));
    // The targets have to stand in the order of the tasks given to awaitEvery. All three reads
    // were started above, so the wait lasts about as long as the slowest of them.
    std::tie(m_trucks, m_trailers, m_workers) = co_await std::move(reading);
    if (!m_accountAlive)
        throw OwnerGoneError();
    // Built once from the loaded lists and used again for each file by workOrderValues.
    m_trucksByPlate = trucksByPlate(m_trucks);
    m_trailersByPlate = trailersByPlate(m_trailers);
    try {
        QCoro::Task<std::optional<QString>> comment = m_sources->defaultComment();
        m_fallbackComment = trimToNull(co_await comment);
    } catch (...) {
        // The default comment is a convenience: when it cannot be read, orders are imported
        // without it.
        m_fallbackComment.reset();
    }
    // The reads above swallow their exceptions, so this is where a session that changed meanwhile
    // comes to light, before the first file is touched.
    checkSession();
    QList<BulkImportRow> rows;
    QList<Trip> created;
    // Strictly one file after another. This lets a file find a document that an earlier file of
    // the same run has registered and that still waits.
    for (int i = 0; i < files.size(); ++i) {
        QCoro::Task<BulkImportRow> one = importOne(files[i], i + 1, int(files.size()));
        BulkImportRow row = co_await one;
        // Read before the row is moved into the list. A row with a document stands for a saved
        // work order, a refused file has none.
        if (row.pendingDocument)
            created.append(row.pendingDocument->workOrder());
        rows.append(std::move(row));
    }
    // A run in which no file led to a work order leaves the views alone.
    if (!created.isEmpty()) {
        checkSession();
        refreshViews();
    }
    co_return rows;
}

// Ends in a row with either a document or an error text, except for the session and owner errors,
// which it passes on. Nothing is written before the route check has accepted the document, unless
// the same content already has a work order waiting.
QCoro::Task<BulkImportRow> BulkWorkOrderImporter::importOne(BulkImportFile file, int position, int count)
{
    const Language language = m_language;
    BulkImportRow row;
    row.fileName = file.name;
    // The first arg() fills %1 with the position and the second %2 with the count, so the third of
    // five files shows 3/5.
    const auto step = [&](const TextPair& text, const QString& detail) {
        m_sources->progress(text.pick(language).arg(position).arg(count), detail);
    };
    try {
        step(commonTexts::preparing, texts::preparingDetail.pick(language));
        // The reader throws for a file that is too large or cannot be opened; the last catch turns
        // that into this file's error text.
        const QByteArray bytes = file.readBytes();
        checkSession();
        // Asked before OCR: content that already has a work order waiting gets its document
        // attached, not a second order.
        QCoro::Task<std::shared_ptr<ImportedSourceDocument>> storingAgain = attachIfWaiting(bytes);
        if (const std::shared_ptr<ImportedSourceDocument> waiting = co_await std::move(storingAgain))
            co_return BulkImportRow::fromPendingDocument(waiting);
        // A photo is kept as a one-page PDF of it, made on the background runner.
        QCoro::Task<PreparedOcrDocument> preparing = prepareOcrDocumentInBackground(bytes, file.name, language);
        const PreparedOcrDocument prepared = co_await std::move(preparing);
        checkSession();
        step(commonTexts::extracting, texts::extractingDetail.pick(language).arg(file.name));
        // The reader gets originalBytes, while preparedBytes is what goes along for storage.
        QCoro::Task<TripExtractionResult> extracting = m_extractor->extract(prepared.originalBytes, prepared.mimeType);
        const TripExtractionResult extraction = co_await extracting;
        checkSession();
        // A success without data is treated as a failure, since everything below reads the data.
        if (!extraction.success || !extraction.data) {
            row.errorText = describeImportFailure(extraction, texts::extractionGeneric, language);
            co_return row;
        }
        // A reference into extraction, which lives in this coroutine's frame until the row is
        // returned.
        const TripOcrData& order = *extraction.data;
        const std::optional<QString> truckPlate = order.vehicle ? order.vehicle->plateNumber : std::nullopt;
        step(texts::validating, texts::validatingDetail.pick(language));
        // The lambda holds a plain pointer to the sources. They belong to the importer, and the
        // call is awaited right here, so the importer has to live until importOne ends.
        QCoro::Task<ImportedStops> building = buildImportedStops(order.activities,
            [sources = m_sources.get()](QString text, std::optional<QString> company) {
                return sources->checkAddress(std::move(text), std::move(company));
            });
        const ImportedStops stops = co_await building;
        checkSession();
        // The last point at which a document can be refused for its content; from here on the
        // order goes to be saved.
        if (const std::optional<QString> problem = importedRouteProblem(stops, truckPlate, language)) {
            row.errorText = problem;
            co_return row;
        }
        QCoro::Task<ImportedPartyMatch> matching = matchParty(order.supplierIssuerParty, firstStopAddress(stops));
        const ImportedPartyMatch party = co_await std::move(matching);
        const PricingConfiguration pricing = importedPricing(order, m_sources->forwarderDefault());
        TripSaveValues values = workOrderValues(order, stops, pricing);
        const std::optional<qint64> paymentTermDays = order.paymentTerms ? order.paymentTerms->days : std::nullopt;
        // Has to follow workOrderValues, which builds the values without any ordering party.
        setOrderingParty(values, party, pricing, paymentTermDays);

        step(texts::saving, texts::savingDetail.pick(language));
        QCoro::Task<BulkImportRow> saving = saveWorkOrder(std::move(values), pricing.isForwarder, file.name, bytes, prepared.preparedBytes);
        co_return co_await std::move(saving);
    } catch (const DocumentStorageSessionChanged&) {
        // A changed session or a closed account concerns all remaining files, so these three kinds
        // end the run instead of becoming one row's error.
        throw;
    } catch (const OwnerGoneError&) {
        throw;
    } catch (const SessionScopeChangedError&) {
        throw;
    } catch (...) {
        // Any other failure stays with its file, and the loop in importFiles goes on to the next.
        row.errorText = failureText(std::current_exception());
        co_return row;
    }
}

QCoro::Task<std::shared_ptr<ImportedSourceDocument>> BulkWorkOrderImporter::attachIfWaiting(QByteArray bytes)
{
    // Hashes the content alone, so a file that was renamed since the first attempt is still
    // recognised.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    ImportedSourceDocumentRegistry registry(m_account, m_documents.currentGeneration);
    for (const std::shared_ptr<ImportedSourceDocument>& waiting : registry.pendingDocuments()) {
        if (waiting->contentDigest() != digest)
            continue;
        // The returned trip is not needed: the row is built from the document itself. An exception
        // here ends up as the file's error text.
        QCoro::Task<std::optional<Trip>> attaching = waiting->attach();
        co_await attaching;
        co_return waiting;
    }
    // Null tells importOne that no waiting document has this content and that the import should go
    // on.
    co_return std::shared_ptr<ImportedSourceDocument>();
}

QCoro::Task<ImportedPartyMatch> BulkWorkOrderImporter::matchParty(std::optional<TripOcrParty> party, std::optional<QString> fallbackAddress)
{
    const CustomerMatchKeys partyKeys = partyMatchKeys(party);
    QList<Customer> partyCustomers;
    // An e-mail alone starts no lookup, because matchImportCustomer gives an empty match for a
    // party without a name anyway.
    if (!partyKeys.names.isEmpty()) {
        QCoro::Task<QList<Customer>> matching = m_sources->customersMatching(partyKeys);
        partyCustomers = co_await std::move(matching);
        checkSession();
    }
    // With no candidates a named party is treated as unknown, and its details come from the
    // document.
    co_return matchImportCustomer(partyCustomers, fallbackAddress, party);
}

// Reads only what importFiles loaded and waits for nothing. A list whose read failed is empty
// here, so its vehicles or workers cannot be matched, yet the order is still built.
TripSaveValues BulkWorkOrderImporter::workOrderValues(const TripOcrData& order, const ImportedStops& stops,
    const PricingConfiguration& pricing) const
{
    const std::optional<QString> truckPlate = order.vehicle ? order.vehicle->plateNumber : std::nullopt;
    const ResolvedVehicle truck = resolveTruck(truckPlate, m_trucks, m_trucksByPlate);
    const ResolvedVehicle trailer =
        resolveTrailer(order.trailer ? order.trailer->plateNumber : std::nullopt, m_trailers, m_trailersByPlate);
    const ResolvedDriver driver = resolveDriver(order.driver ? order.driver->name : std::nullopt,
        order.driver ? order.driver->phone : std::nullopt, m_workers);
    TripSaveValues values;
    values.stops = stops.stops;
    values.additionalComments = trimToNull(order.additionalComments);
    // The default comment stands in only when the document has none; the two are not joined.
    if (!values.additionalComments)
        values.additionalComments = m_fallbackComment;
    values.truckId = truck.vehicleId;
    values.typedTruckPlate = truck.plateNumber;
    values.trailerId = trailer.vehicleId;
    values.trailerPlateNumber = trailer.plateNumber;
    values.driverId = driver.driverId;
    values.driverName = driver.driverName;
    values.driverPhone = driver.driverPhone;
    values.pricingConfiguration = pricing;
    values.isForwarder = pricing.isForwarder;
    // Goods are set only when the extracted cargo yields some; otherwise the values keep no goods
    // list.
    if (std::optional<Goods> goods = goodsFromExtractedCargo(order.goods, m_account.clock().now()))
        values.goods = QList<Goods>{*goods};
    return values;
}

QCoro::Task<BulkImportRow> BulkWorkOrderImporter::saveWorkOrder(TripSaveValues values, bool forwarded, QString fileName,
    QByteArray bytes, QByteArray preparedBytes)
{
    // The last test before the write, so that an order read in one session is not created in
    // another.
    checkSession();
    QCoro::Task<Trip> creating = m_sources->createTrip(std::move(values));
    const Trip saved = co_await creating;
    // Only the owner is tested at this point. The order now exists, and its document should be
    // registered before a changed session may end the run.
    if (!m_accountAlive)
        throw OwnerGoneError();
    auto document = std::make_shared<ImportedSourceDocument>(fileName, bytes, preparedBytes, saved, m_generation, m_documents);
    // Registered before attach(), so the work order can be found as waiting for its document if
    // attaching fails. With a changed generation it is left out, and checkSession below then
    // throws.
    if (m_documents.currentGeneration && m_documents.currentGeneration() == m_generation)
        ImportedSourceDocumentRegistry(m_account, m_documents.currentGeneration).registerDocument(document);
    checkSession();
    std::optional<QString> warning;
    if (forwarded) {
        try {
            QCoro::Task<void> syncing = m_sources->syncCarrierAssets(saved);
            co_await syncing;
        } catch (...) {
            // The order is already saved, so a failed sync does not fail the row; it is shown as a
            // warning beside it.
            warning = commonTexts::importedCarrierHistoryFailed.pick(m_language);
        }
        // The catch above takes every exception, an owner error included, so the account has to be
        // tested again before going on.
        if (!m_accountAlive)
            throw OwnerGoneError();
    }
    QCoro::Task<std::optional<Trip>> attaching = document->attach();
    co_await attaching;
    co_return BulkImportRow::fromPendingDocument(document, warning);
}

void BulkWorkOrderImporter::refreshViews()
{
    ProviderContainer& account = m_account;
    // The list is reloaded only if it exists already, since reading its provider would create it.
    // The reload is not awaited and is tied to the account's lifetime ticket.
    if (account.exists(tripListProvider))
        startOwnedTask(account.lifetimeTicket(), u"bulkImportListReload"_s,
            [&account]() -> QCoro::Task<void> { return account.read(tripListProvider).refresh(); });
    invalidateWorkOrderListPages(account);
    bumpRefreshCounter(account);
    refreshWorkOrderViews(account);
}

namespace {

// The run's steps shown in its progress dialog.
class DialogImportSources : public BulkImportSources {
public:
    DialogImportSources(ProviderContainer& account, std::shared_ptr<ImportProgressNotifier> progress)
        : BulkImportSources(account), m_progress(std::move(progress))
    {
    }
    // Called from the importer for each step; run() creates the dialog and closes it.
    void progress(QString step, QString detail) override { m_progress->setStep(step, detail); }

private:
    // Shared with run(), which still needs the notifier after the import to close the dialog.
    std::shared_ptr<ImportProgressNotifier> m_progress;
};

} // namespace

// Offers waiting documents, lets the user choose files, imports them under a progress dialog and
// shows the result. Widget and account can both go away during any of the waits, so they are
// tested again after each before further use.
QCoro::Task<void> BulkWorkOrderImporter::run(QWidget* context, ProviderContainer& account, AttachmentChooser chooser)
{
    // Becomes null when the widget is destroyed, which a plain pointer would not show.
    QPointer<QWidget> alive(context);
    if (!alive)
        co_return;
    const Language language = AppStrings::of(alive).language();
    AsyncGuard::Ticket accountAlive = account.lifetimeTicket();
    const std::function<std::uint64_t()> generation = BulkImportSources(account).documents().currentGeneration;
    // Documents whose work orders wait for them are offered first.
    const ImportedSourceDocumentList waiting = ImportedSourceDocumentRegistry(account, generation).pendingDocuments();
    if (!waiting.isEmpty()) {
        QList<BulkImportRow> rows;
        for (const std::shared_ptr<ImportedSourceDocument>& document : waiting)
            rows.append(BulkImportRow::fromPendingDocument(document));
        QCoro::Task<bool> overview = showBulkImportOverview(alive, rows, true);
        const bool more = co_await overview;
        // The user may stop at the waiting documents, and then no file chooser opens.
        if (!more || !alive || !accountAlive)
            co_return;
    }
    QStringList paths;
    try {
        // The lambda runs at once and limits the prompt's scope to the call that opens the
        // chooser; it has ended before the wait below begins.
        QCoro::Task<QStringList> choosing = [&] {
            const AttachmentChooserPromptScope prompt({workOrderSharedTexts::bulkImportWorkOrders.pick(language), texts::choose.pick(language)});
            return chooser(QStringList{u"pdf"_s, u"jpg"_s, u"jpeg"_s, u"png"_s}, true);
        }();
        paths = co_await choosing;
    } catch (...) {
        if (alive)
            if (MessageHost* host = MessageHost::of(alive))
                host->showMessage(commonTexts::selectError.pick(language) + failureText(std::current_exception()), MessageHost::Tone::error,
                    std::chrono::seconds(4));
        co_return;
    }
    // An empty list means that nothing was chosen, and this ends without a message.
    if (paths.isEmpty() || !alive || !accountAlive)
        co_return;
    QList<BulkImportFile> files;
    // The reader copies the path because it runs much later, inside importOne. A file that is too
    // large or unreadable thus fails as one row while the others are imported.
    for (const QString& path : paths)
        files.append({QFileInfo(path).fileName(), [path] {
                          QFile file(path);
                          // The pick's limit, as for one document: a larger file is refused unread.
                          if (QFileInfo(path).size() > kSingleImportMaxBytes)
                              throw ArgumentError(QFileInfo(path).fileName() + u" exceeds the 10 MB limit."_s);
                          if (!file.open(QIODevice::ReadOnly))
                              throw StateError(QFileInfo(path).fileName() + u" could not be read."_s);
                          return file.readAll();
                      }});
    auto progress = std::make_shared<ImportProgressNotifier>(ImportProgressStep{workOrderSharedTexts::bulkImportWorkOrders.pick(language), std::nullopt,
        commonTexts::readingFiles.pick(language)});
    showImportProgressDialog(alive, *progress);
    // Lives in this coroutine's frame, so it outlasts the importFiles task that uses it.
    BulkWorkOrderImporter importer(account, std::make_unique<DialogImportSources>(account, progress), language);
    QList<BulkImportRow> rows;
    std::optional<QString> failure;
    try {
        QCoro::Task<QList<BulkImportRow>> importing = importer.importFiles(files);
        rows = co_await importing;
    } catch (...) {
        // Kept for later instead of shown here, so that the dialog is closed first on success and
        // failure alike.
        failure = failureText(std::current_exception());
    }
    // Comes before the test of the widget, so the dialog is told to close even when its context is
    // gone.
    closeDialogAfterSave(*progress);
    if (!alive || !accountAlive)
        co_return;
    if (failure) {
        if (MessageHost* host = MessageHost::of(alive))
            host->showMessage(*failure, MessageHost::Tone::error, std::chrono::seconds(4));
        co_return;
    }
    QCoro::Task<bool> overview = showBulkImportOverview(alive, rows, false);
    // The answer is not used: after the results there is no further step to decide on.
    co_await overview;
}

// Saves no work order: the extracted data and the prepared document go back to the caller. An
// empty result means nothing was chosen, the widget was gone, or a failure occurred, which is
// shown if the widget still exists.
QCoro::Task<std::optional<QueuedDocumentImport>> importSingleWorkOrder(QWidget* context, ProviderContainer& account,
    AttachmentChooser chooser)
{
    QPointer<QWidget> alive(context);
    if (!alive || !chooser)
        co_return std::nullopt;
    const Language language = AppStrings::of(alive).language();
    // Tests the widget itself, so it can be called after any wait; without a widget or message
    // host it does nothing.
    const auto say = [&alive](const QString& text, bool error) {
        if (alive)
            if (MessageHost* host = MessageHost::of(alive))
                host->showMessage(text, error ? MessageHost::Tone::error : MessageHost::Tone::floating, std::chrono::seconds(5));
    };
    QStringList paths;
    try {
        QCoro::Task<QStringList> choosing = [&] {
            const AttachmentChooserPromptScope prompt({workOrderSharedTexts::importWorkOrder.pick(language), workOrderSharedTexts::singleChooserMessage.pick(language)});
            return chooser(QStringList{u"pdf"_s, u"jpg"_s, u"jpeg"_s, u"png"_s}, false);
        }();
        paths = co_await choosing;
    } catch (...) {
        say(commonTexts::selectError.pick(language) + failureText(std::current_exception()), true);
        co_return std::nullopt;
    }
    if (paths.isEmpty() || !alive)
        co_return std::nullopt;
    // May be null. The test stands inside the try below, so that a missing extractor is reported
    // like any other failure.
    const std::shared_ptr<TripDocumentExtractor> extractor = account.read(tripDocumentExtractorProvider);
    const QString path = paths.first();
    const QString name = QFileInfo(path).fileName();
    auto progress = std::make_shared<ImportProgressNotifier>(
        ImportProgressStep{texts::singleTitle.pick(language), commonTexts::preparingDetail.pick(language).arg(name), texts::readingFile.pick(language)});
    showImportProgressDialog(alive, *progress);
    std::optional<QueuedDocumentImport> result;
    std::optional<QString> failure;
    try {
        if (!extractor)
            throw StateError(u"Document extraction is not available"_s);
        // Checked before reading: a larger file is refused unread.
        if (QFileInfo(path).size() > kSingleImportMaxBytes)
            throw ArgumentError(name + u" exceeds the 10 MB limit."_s);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw StateError(name + u" could not be read."_s);
        // Asks for one byte more than allowed. A file that grew after the size test then gives
        // limit + 1 bytes and is refused, and no more than that is ever read.
        const QByteArray bytes = file.read(kSingleImportMaxBytes + 1);
        if (bytes.size() > kSingleImportMaxBytes)
            throw ArgumentError(name + u" exceeds the 10 MB limit."_s);
        progress->setStep(texts::preparingOne.pick(language), texts::preparingDetail.pick(language));
        QCoro::Task<PreparedOcrDocument> preparing = prepareOcrDocumentInBackground(bytes, name, language);
        const PreparedOcrDocument prepared = co_await std::move(preparing);
        progress->setStep(commonTexts::extractingData.pick(language), texts::extractingOneDetail.pick(language));
        QCoro::Task<TripExtractionResult> extracting = extractor->extract(prepared.originalBytes, prepared.mimeType);
        const TripExtractionResult extraction = co_await extracting;
        if (extraction.success && extraction.data) {
            progress->setStep(texts::validatingOne.pick(language), texts::validatingOneDetail.pick(language));
            QueuedDocumentImport out{*extraction.data, prepared.preparedBytes, prepared.fileName,
                tripImportWarnings(*extraction.data, language)};
            // The warnings are handed over twice: in issues, and appended to the import issues
            // inside the data.
            out.data.importIssues += out.issues;
            result = std::move(out);
        } else {
            failure = describeImportFailure(extraction, texts::singleGeneric, language);
        }
    } catch (...) {
        failure = texts::importFailed.pick(language) + failureText(std::current_exception());
    }
    // Closed before any message is shown, whichever way the reading ended.
    closeDialogAfterSave(*progress);
    if (failure) {
        say(*failure, true);
        co_return std::nullopt;
    }
    // Set only when the extraction succeeded with data; all other ways through the try leave a
    // failure and return above.
    co_return result;
}

} // namespace quorvane
