#pragma once

// The work orders to be created from a Baumit order table: the source rows of one loading date,
// plant and transport group make one order with one unloading stop a row, priced from the tariff.

#include "tariffs/logic/BaumitMatcher.h"
#include "tariffs/logic/BaumitSourceRows.h"

#ifndef Q_MOC_RUN
#include "work_orders/api/ImportedOrderVehiclePanel.h"
#endif

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// An existing work order that looks like an imported one.
struct ImportDuplicateCandidate {
    QString id;
    QString tripNumber;
    friend bool operator==(const ImportDuplicateCandidate&, const ImportDuplicateCandidate&) = default;
};

struct BaumitSaveOutcome {
    std::optional<QString> workOrderId;
    std::optional<QString> tripNumber;
    std::optional<QString> error;
    int unresolvedCities = 0;
    bool historyFailed = false;
};

// The vehicle and driver fields come with ImportedOrderBase.
struct ImportedBaumitOrder : ImportedOrderBase {
    explicit ImportedBaumitOrder(QList<BaumitSourceRow> rows);

    // Also the request id of its save and the namespace of its stop ids.
    QString key;
    QList<BaumitSourceRow> sourceRows;
    // Raised whenever the values are replaced from outside the card, so its fields are rebuilt.
    int revision = 0;
    bool selected = true;
    bool forwarder = true;
    std::optional<QString> carrierId;
    std::optional<QString> carrierName;
    QString carrierText;
    bool rowsDiffer = false;
    bool vehicleConfirmed = false;
    // Euro cents, so that sums and differences are exact.
    std::optional<qint64> baumitPriceCents;
    std::optional<qint64> carrierPriceCents;
    QString baumitPriceText;
    QString carrierPriceText;
    std::optional<BaumitDestinationQuote> tariffQuote;
    // The terms comment (HTML or plain text) and the loading stop's comment.
    std::optional<QString> additionalComments;
    std::optional<QString> loadingComment;
    bool commentsLoaded = false;
    bool allowDuplicate = false;
    QList<ImportDuplicateCandidate> duplicates;
    std::optional<BaumitSaveOutcome> saveOutcome;
    bool submitted = false;

    QString groupKey() const { return sourceRows.isEmpty() ? QString() : sourceRows.first().groupKey(); }
    QString transportGroup() const;
    // "тр. ед. " and the transport group.
    QString goodsDescription() const;
    bool isReady() const;
    bool isSaved() const { return saveOutcome && saveOutcome->workOrderId.has_value(); }
    bool isLocked() const { return isSaved() || submitted; }
    bool isPendingSave() const { return selected && !isSaved(); }
};

// Blank text: valid without a value or with one of at least 0; typed text: valid when it read as
// an amount of at least 0.
bool isValidOptionalAmount(const QString& text, const std::optional<qint64>& cents);

// A typed Baumit amount in cents: trimmed, comma read as decimal point; none unless it reads as a
// finite number (negative amounts read, so that the field can say they are not allowed).
std::optional<qint64> baumitAmountCents(const QString& text);
// Own transport drops the carrier, its price and its driver; the Baumit price stays.
void setForwarderMode(ImportedBaumitOrder& order, bool forwarder);

// One order a group key, in the order the keys first appear.
QList<ImportedBaumitOrder> groupBaumitRowsIntoOrders(const QList<BaumitSourceRow>& rows);
// After source rows changed: locked orders kept in front, the other rows grouped anew, each new
// order merged into the earlier one it continues (keeping what the user entered), and the orders
// of the changed keys repriced when a matcher is given.
QList<ImportedBaumitOrder> regroupBaumitOrders(const QList<ImportedBaumitOrder>& previous,
    const QList<BaumitSourceRow>& rows, const QSet<QString>& changedKeys, const BaumitDestinationMatcher* matcher);
// Quoted for its final city, loading day, plant and number of stops; locked orders are left alone.
void repriceBaumitOrder(const BaumitDestinationMatcher& matcher, ImportedBaumitOrder& order);
// Overwrites the Baumit price (typed or not) with the quote's total and surcharge.
void applyBaumitQuote(ImportedBaumitOrder& order, const BaumitDestinationQuote& quote);
// The unloading stop at `position` of `orders[orderIndex]` moved by `step` (-1 or +1), in the
// order and in the table's rows alike, and the order repriced for its new final city; false when
// it cannot move (locked order, first stop up, last stop down).
bool moveBaumitStop(QList<BaumitSourceRow>& rows, QList<ImportedBaumitOrder>& orders, qsizetype orderIndex,
    qsizetype position, int step, const BaumitDestinationMatcher* matcher);
// The corrected row in place of the table's row with its index, and the orders grouped anew; the
// orders of the old and the new group key are repriced when a matcher is given.
void replaceBaumitSourceRow(QList<BaumitSourceRow>& rows, QList<ImportedBaumitOrder>& orders, const BaumitSourceRow& row,
    const BaumitDestinationMatcher* matcher);
// An existing work order of a loading day, as the backend lists them for the duplicate check
// (descriptions already decrypted).
struct BaumitImportCandidate {
    QString id;
    QString tripNumber;
    QString requestId;
    QString loadingDate;
    std::optional<QString> plant;
    QString loadingAddress;
    std::optional<QString> transportGroup;
    QStringList descriptions;
};
// The candidates under each group key they match (the stored transport group and every "тр. ед."
// mark of the descriptions); an order's own earlier save is never its duplicate. Then each
// order's duplicates are those under its key.
void assignBaumitDuplicates(QList<ImportedBaumitOrder>& orders, const QList<BaumitImportCandidate>& candidates);

} // namespace quorvane
