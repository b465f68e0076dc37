/*
 * Finds the untied credit-invoice lines that name a truck's plate, ties those that name it alone
 * and counts the rest as ambiguous. Three reads run in order: the truck's identity and company,
 * the company's plates to see whether this one is held once, and the newest candidate lines.
 * Plates are taken from decrypted descriptions, so the finance keys are made ready first. A single
 * backend call then writes the ties, after which the vehicle cost cache is cleared.
 */
#include "fleet/maintenance/LegacyInvoiceLinks.h"

#include "core/auth/AuthProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "core/backend/BackendClient.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/JsonReader.h"
#include "core/util/PlateNumbers.h"
#include "finance/api/FinanceEncryption.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceRepository.h"

#include <QHash>

#include <chrono>

namespace quorvane {

// Mixes both fields that the key's equality compares, so equal keys hash alike and two trucks with
// one plate stay separate entries.
size_t qHash(const LegacyInvoiceLinkKey& key, size_t seed)
{
    return qHashMulti(seed, key.plate, key.truckId);
}

// The plate and truck id are taken by value because the coroutine still reads them after its
// suspensions; the client, fields and invoices are references and must outlive the run.
QCoro::Task<LegacyInvoiceLinkResult> linkLegacyInvoiceLines(BackendClient& client, const FieldEncryption& fields,
    InvoiceRepository& invoices, QString plate, QString truckId)
{
    CompanyKeyLoader loader(client, fields.service());
    co_await ensureFinanceEncryptionReady(loader);

    RestQuery truckQuery = client.from(QStringLiteral("trucks"));
    truckQuery.select(QStringLiteral("vehicle_identity_id, company_id")).eq(QStringLiteral("id"), truckId).maybeSingle();
    const Json truck = co_await truckQuery.execute();
    const JsonReader truckColumns(truck);
    const QString identity = truckColumns.textOr("vehicle_identity_id");
    const QString company = truckColumns.textOr("company_id");
    if (identity.isEmpty() || company.isEmpty())
        co_return LegacyInvoiceLinkResult{};

    const QString target = normalizePlateNumber(plate);
    RestQuery fleetQuery = client.from(QStringLiteral("trucks"));
    fleetQuery.select(QStringLiteral("id, plate_number")).eq(QStringLiteral("company_id"), company);
    const Json fleet = co_await fleetQuery.execute();
    QStringList holders;
    for (const Json& row : fleet.is_array() ? fleet : Json::array()) {
        const JsonReader columns(row);
        if (normalizePlateNumber(columns.textOr("plate_number")) == target)
            holders.append(columns.textOr("id"));
    }
    // Two trucks whose plates normalize to the target give two holders, so nothing is tied and
    // each line naming the plate is counted as ambiguous.
    const bool unique = holders.size() == 1 && holders.first() == truckId;

    RestQuery lineQuery = client.from(QStringLiteral("invoice_line_items"));
    lineQuery.select(QStringLiteral("id, description, vehicle, invoices!inner(payment_type)"))
        .isNull(QStringLiteral("vehicle_identity_id"))
        .eq(QStringLiteral("invoices.payment_type"), QStringLiteral("credit"))
        .order(QStringLiteral("created_at"), RestOrder::desc())
        .limit(kLegacyLineCandidates);
    const Json lines = co_await lineQuery.execute();

    LegacyInvoiceLinkResult result;
    Json assign = Json::array();
    static const EncryptedFieldSchema schema = EncryptedFieldSchema::text({"description"});
    for (const Json& line : lines.is_array() ? lines : Json::array()) {
        // A description that does not open is searched as it is stored.
        const Json opened = fields.decryptRecordFieldsNow(line, schema);
        const JsonReader columns(line);
        const std::optional<QString> vehicle = columns.nonEmptyText("vehicle");
        const QStringList plates = extractPlatesWithFallback(JsonReader(opened).textOr("description"), vehicle);
        // A line naming the target and a second plate fails this comparison and falls through to
        // the ambiguous count; one naming only other plates changes neither number.
        if (unique && plates == QStringList{target}) {
            if (const QString id = columns.textOr("id"); !id.isEmpty())
                assign.push_back(id.toStdString());
            continue;
        }
        if (plates.contains(target))
            ++result.ambiguous;
    }
    if (!assign.empty()) {
        // The backend ties only the caller's untied lines of incoming invoices.
        const int count = int(assign.size());
        // The array of ids is moved into the request here, so its size has to be taken beforehand.
        RestQuery link = client.rpc(QStringLiteral("link_legacy_invoice_lines"),
            Json{{"p_truck_id", truckId.toStdString()}, {"p_line_ids", std::move(assign)}});
        co_await link.execute();
        invoices.clearVehicleCostCache();
        result.linked = count;
    }
    co_return result;
}

const FutureProviderFamily<LegacyInvoiceLinkResult, LegacyInvoiceLinkKey> legacyInvoiceLineLinkProvider{
    "legacyInvoiceLineLink", ProviderScope::account,
    [](Ref ref, const LegacyInvoiceLinkKey& key) {
        return linkLegacyInvoiceLines(ref.watch(backendClientProvider), ref.watch(fieldEncryptionProvider),
            ref.watch(invoiceRepositoryProvider), key.plate, key.truckId);
    },
    Retention::keepFor(std::chrono::minutes(5))};

} // namespace quorvane
