#pragma once

// What a work-order card of the narrow list shows of its work order: the route's two ends and the
// stops between, the short place of a stop, its date line, the stop progress with its colour, the
// party line of the summary and the profit of a forwarded order.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// Positions in `activities`: the first loading stop (else the first stop) and the last unloading
// stop (else the last stop); none without stops. Other stops: every stop but those two.
std::optional<qsizetype> workOrderOrigin(const Trip& trip);
std::optional<qsizetype> workOrderDestination(const Trip& trip);
QList<qsizetype> workOrderOtherStops(const Trip& trip);

// The address's last two comma parts, trimmed ("1000 Sofia, Bulgaria"); a single part whole.
QString shortStopPlace(const QString& address);
// "d MMM, HH:mm" of the stop's own clock, then on a second line its zone for the time it describes
// (a slot's end) when the stop has a time type and a zone.
QString stopDateLine(const TripActivity& stop, Language language);

enum class CardProgressTone { done, mostly, started, notStarted };
struct CardStopProgress {
    int done = 0;
    int total = 0;
    double ratio = 0;
    CardProgressTone tone = CardProgressTone::notStarted;
    QString text;
};
CardStopProgress workOrderCardProgress(const Trip& trip, Language language);

// "Supplier: <supplier or contractor>", else "Carrier: <customer>", else none.
std::optional<QString> workOrderCardPartyLine(const Trip& trip, Language language);
// A forwarded order with a supplier price or a carrier cost: the profit with two decimals, a
// blank and the currency ("-2.35 EUR"); otherwise none.
std::optional<QString> workOrderCardProfit(const Trip& trip);

} // namespace quorvane
