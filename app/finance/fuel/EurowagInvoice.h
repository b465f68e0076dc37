#pragma once

// One reviewed Eurowag package as the one incoming invoice of its provider: a line per source
// transaction with its exact net and VAT, the notes that let a stored invoice be recognised,
// resumed and reconciled, and the provider settlement entry that the cover statement allows.
// Nothing here reaches the backend.

#include "documents/api/AttachmentFiles.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/fuel/EurowagRecords.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace quorvane {

// The provider every package's invoice is booked to.
inline constexpr char kEurowagSupplierName[] = "W.A.G. Issuing Services, a.s.";

// The review's decision for one source plate: a company truck, the plate as printed, or
// company / shared costs that belong to no vehicle.
struct EurowagTruckAssignment {
    std::optional<QString> plate;
    std::optional<QString> vehicleIdentityId;
    bool shared = false;
    friend bool operator==(const EurowagTruckAssignment&, const EurowagTruckAssignment&) = default;
};
// By normalised source plate; the empty key holds the lines without a plate.
using EurowagAssignments = QMap<QString, EurowagTruckAssignment>;

// The line's item type: "Fuel", "Ad Blue", "Road Taxes", "Other".
QString eurowagItemType(EurowagImportCategory category);

// The unsaved incoming invoice of the draft. EurowagImportError "Invalid Eurowag package." without
// lines or cover reference, "Source transaction totals do not match the package." when the lines do
// not sum to the package, "Every source truck must be reviewed." for a plate without a decision.
Invoice composeEurowagInvoice(const EurowagImportDraft& draft, const EurowagAssignments& assignments);

// The supporting PDFs: the attachments named like one of the source documents, in package order.
QList<NamedFileBytes> eurowagSupportingFiles(const EurowagImportDraft& draft);
// The cover sheet: the first attachment that is no source document.
std::optional<NamedFileBytes> eurowagCoverFile(const EurowagImportDraft& draft);

// --- the provider settlement entry ---

// The version-5 UUID (URL namespace) of "quorvane:<invoice id>:eurowag-provider-reconciliation:<cover>":
// the same invoice and cover give the same request id on every attempt.
QString eurowagReconciliationRequestId(const QString& invoiceId, const QString& coverReference);
// "EUROWAG_PROVIDER_RECONCILIATION:<cover reference>"
QString eurowagReconciliationReference(const EurowagImportDraft& draft);
QString eurowagReconciliationNote(const EurowagImportDraft& draft);
// The supplier tax number (blanks removed, upper case) when the draft has one, else the name.
bool matchesEurowagIssuer(const Invoice& invoice, const EurowagImportDraft& draft);
// A settlement above 0, the import's marker, number, credit and not pro forma, received / overdue
// / paid, the issuer, EUR and the total to the cent: the stored invoice is still the import.
bool canRecordProviderReconciliation(const Invoice& invoice, const EurowagImportDraft& draft);

} // namespace quorvane
