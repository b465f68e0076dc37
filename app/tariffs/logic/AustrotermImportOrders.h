#pragma once

// The work orders to be created from an Austroterm order table: source rows grouped by order
// number, unloading stops by address, readiness, delivery dates read from the delivery texts,
// the price suggested by the Austroterm tariff, and orders combined and split again.

#include "tariffs/logic/AustrotermSourceRows.h"
#include "tariffs/logic/AustrotermTariffs.h"
#include "tariffs/logic/BaumitImportOrders.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace quorvane {

// The vehicle and driver fields come with ImportedOrderBase.
struct ImportedAustrotermOrder : ImportedOrderBase {
    explicit ImportedAustrotermOrder(QList<AustrotermSourceRow> rows = {});

    QString key;
    QList<AustrotermSourceRow> rows;
    QList<ImportedAustrotermOrder> combinedFrom;
    bool selected = true;
    std::optional<AustrotermOrigin> factory;
    std::optional<QDate> loadingDate;
    bool forwarding = true;
    std::optional<QString> carrierId;
    QString carrierName;
    QString carrierText;
    // Euro cents, so that sums and differences are exact.
    std::optional<qint64> revenueCents;
    std::optional<qint64> carrierPriceCents;
    QString revenueText;
    QString carrierPriceText;
    bool manualPrice = false;
    // The company's default terms and the factory's last loading comment.
    std::optional<QString> defaultComment;
    std::optional<QString> loadingComment;
    // Set once both comments were read for the order's factory; a new factory reads them again.
    bool commentsLoaded = false;
    std::optional<QString> tariffOverride;
    bool allowDuplicate = false;
    QList<ImportDuplicateCandidate> duplicates;
    bool saveUncertain = false;
    std::optional<QString> savedId;
    std::optional<QString> savedNumber;
    // Saved, but the carrier's saved trucks, trailers and drivers did not learn its vehicle.
    bool carrierHistoryFailed = false;
    std::optional<QString> reviewIssue;
    // Stops of the saved work order that still need a date or an address.
    int unresolvedRows = 0;

    bool isEditable() const { return !savedId && !saveUncertain; }
};

struct AustrotermTariffMatch {
    std::optional<QString> destinationName;
    // 0: 40 m³ below 70 m³, 1: 80 m³ from 70 m³, 2: two addresses.
    std::optional<int> column;
    std::optional<qint64> priceCents;
    friend bool operator==(const AustrotermTariffMatch&, const AustrotermTariffMatch&) = default;
};

// One order an order number (normalised), in the order the numbers first appear; a row without
// a number is an order of its own.
QList<ImportedAustrotermOrder> groupSourceRowsIntoOrders(const QList<AustrotermSourceRow>& rows);
QStringList orderNumbersOf(const ImportedAustrotermOrder& order);
double totalVolumeOf(const ImportedAustrotermOrder& order);
QString austrotermAddressKey(const AustrotermSourceRow& row);
// The unloading stops: rows of one address key, in first-appearance order.
QList<std::pair<QString, QList<AustrotermSourceRow>>> addressGroupsOf(const ImportedAustrotermOrder& order);
bool isAustrotermSourceRowValid(const AustrotermSourceRow& row);
bool isImportedOrderReady(const ImportedAustrotermOrder& order);
std::optional<QDate> parseDeliveryDateFromText(const AustrotermSourceRow& row, const QDate& loadingDate);
// A missing loading date becomes `today`; each row without a delivery date takes the one its
// text names, else `today`. Saved or uncertain orders are left alone.
void fillStopDeliveryDates(ImportedAustrotermOrder& order, const QDate& today);
// The catalogue with the destinations of each name key, built once for many look-ups.
struct AustrotermTariffIndex {
    QList<AustrotermDestination> destinations;
    QHash<QString, QList<qsizetype>> byKey;
};
AustrotermTariffIndex buildAustrotermTariffIndex(QList<AustrotermDestination> catalogue);

AustrotermTariffMatch lookupAustrotermTariff(const AustrotermTariffIndex& catalogue, int addressCount,
    const QString& placeName, const std::optional<QDate>& loadingDate, std::optional<AustrotermOrigin> factory,
    const std::optional<QString>& tariffOverride, std::optional<double> totalVolume);
// The tariff of the order; unless typed by hand, it becomes the order's revenue.
AustrotermTariffMatch refreshOrderTariff(const AustrotermTariffIndex& catalogue, ImportedAustrotermOrder& order);
// ArgumentError "incompatible-austroterm-orders" unless two or more editable orders of one factory
// and loading day.
ImportedAustrotermOrder combineImportedOrders(const QList<ImportedAustrotermOrder>& orders);

// A typed amount in euro cents (spaces dropped, comma as decimal point); none unless at least 0.
std::optional<qint64> austrotermAmountCents(const QString& text);
// The row at `position` moved one place up (step -1) or down (+1); false when it cannot move.
bool moveAustrotermRow(ImportedAustrotermOrder& order, qsizetype position, int step);
// The corrected row in place of the row with its index; the order keeps its grouping.
void replaceAustrotermRow(ImportedAustrotermOrder& order, const AustrotermSourceRow& row);
// Own transport takes no carrier: leaving forwarding drops the carrier, its price and its driver.
void setAustrotermForwarding(ImportedAustrotermOrder& order, bool forwarding);

} // namespace quorvane
