#pragma once

// Invoice lines made from transport work orders: one line per work order, its text built from the
// work-order number, the route, the first loading day, the truck and the goods' comments, its
// price from the work order's calculated total in the invoice's currency, the tolls in its notes.
// Stateless and widget-free: the editor reads the account's line settings once per batch and
// hands them in.

#include "domain/catalogue/FinanceEnums.h"
#include "domain/catalogue/FinanceRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "finance/api/InvoiceService.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// The last meaningful piece of an address: the town without its postal code, the country
// ("Bulgaria", "България", "BG") dropped at the end.
QString routePlaceName(const QString& address);
// The loading and unloading places of the work order's stops in the user's order (all stops when
// there are none) joined with " - "; one place when they are all the same; "No route" ("Без
// маршрут" on a Bulgarian document) without any.
QString describeWorkOrderRoute(const Trip& workOrder, const QString& documentLanguage = QString());
// The time of the first loading stop in the user's order; none without one or without its time.
std::optional<Instant> workOrderFirstLoadingDate(const Trip& workOrder);

// The client's work orders of a period: those whose first loading day lies between `first` and
// `last` (both included) and that the client ordered, or carried for it as their supplier
// (matched by id, else by normalised company name); cancelled ones left out; earliest first.
QList<Trip> clientWorkOrdersForPeriod(const QList<Trip>& workOrders, const QString& clientId, const QString& clientName,
    QDate first, QDate last);

class TripInvoiceDraftBuilder {
public:
    // "dd.MM.yyyy" of the first loading day.
    static std::optional<QString> formatFirstLoadingDate(const Trip& workOrder);
    // The goods' own comments, trimmed, each once, joined with " / ".
    static std::optional<QString> loadCommentText(const Trip& workOrder);
    // "Tolls: 123.45 EUR (DE: 100.00 EUR, AT: 23.45 EUR)" over the stops with a toll to the next.
    static std::optional<QString> tollsNote(const Trip& workOrder);
    // The default transport text, ": ", then number | route | date | plate | load comment.
    static QString describeWorkOrderLine(const Trip& workOrder, const WorkOrderLineOptions& options);
    // The transport line of a work order, priced in `invoiceCurrency` through the fixed euro rates
    // from the work order's own pricing currency.
    static LineItemDraft buildWorkOrderLine(const Trip& workOrder, const WorkOrderLineOptions& options,
        PaymentType paymentType, const QString& invoiceCurrency);
    // A line nobody has touched yet: no vehicle, category, text or work order; one at price 0.
    static bool isReplaceableBlankLine(const LineItemDraft& draft);
    // Adds a line for each work order no line names yet, in the first untouched blank line's
    // place (taking its position) or at the end; a work order given twice gets one line.
    static QList<LineItemDraft> mergeWorkOrderLines(const QList<LineItemDraft>& lines, const QList<Trip>& workOrders,
        const WorkOrderLineOptions& options, PaymentType paymentType, const QString& invoiceCurrency);
};

} // namespace quorvane
