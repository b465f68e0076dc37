#pragma once

// Older supplier invoice lines name their vehicle only in free text. When a truck's history is
// shown, the lines that name its plate and no other, while no other vehicle of the company has
// that plate, are tied to the truck; the lines that name it but cannot be tied safely are counted.

#include "core/runtime/FutureProvider.h"

#include <QHashFunctions>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class FieldEncryption;
class InvoiceRepository;

struct LegacyInvoiceLinkResult {
    int linked = 0;
    int ambiguous = 0;
    friend bool operator==(const LegacyInvoiceLinkResult&, const LegacyInvoiceLinkResult&) = default;
};

struct LegacyInvoiceLinkKey {
    QString plate;
    QString truckId;
    friend bool operator==(const LegacyInvoiceLinkKey&, const LegacyInvoiceLinkKey&) = default;
};
size_t qHash(const LegacyInvoiceLinkKey& key, size_t seed = 0);

inline constexpr qint64 kLegacyLineCandidates = 200;

// One run over the 200 newest unassigned lines of incoming invoices the caller may read. The lines
// tied are written in one request and the vehicle cost pages forgotten. Nothing is read for a
// truck without a vehicle identity or company.
QCoro::Task<LegacyInvoiceLinkResult> linkLegacyInvoiceLines(BackendClient& client, const FieldEncryption& fields,
    InvoiceRepository& invoices, QString plate, QString truckId);

// The run per (plate, truck), kept five minutes after it was last watched.
extern const FutureProviderFamily<LegacyInvoiceLinkResult, LegacyInvoiceLinkKey> legacyInvoiceLineLinkProvider;

} // namespace quorvane
