#pragma once

// One shown work order of the table: the texts of its cells and the values it is sorted, filtered
// and searched by. Built from a Trip, or from a row of a list read (decrypted first).

#include "core/runtime/Json.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/WorkOrderListQuery.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace quorvane {

struct TripTableRow {
    QString id;
    QString tripNumber;
    QString status;
    QString customerName;
    QString supplierName;
    std::optional<QString> truckPlate;
    std::optional<QString> trailerPlate;
    QString route;
    QString loadingDateText;
    QString loadingDateSort;
    QString deliveryDateText;
    QString deliveryDateSort;
    int completedStops = 0;
    int totalStops = 0;
    std::optional<double> distanceMeters;
    std::optional<qint64> totalDuration;
    double revenue = 0;
    double carrierPrice = 0;
    QString currency;
    double profit = 0;
    bool hasPdf = false;
    bool isForwarder = false;
    Instant createdAt;
    Instant updatedAt;
    std::optional<QString> driverId;
    std::optional<QString> driverName;
    std::optional<QString> additionalComments;
    QList<QString> tags;
    QString stopSearchText;

    static TripTableRow fromTrip(const std::optional<QString>& fallbackName, const Trip& trip);
    // A row of the list-page procedure or a direct read of trips, its envelopes decrypted
    // (decryptTripRowNow), whichever read it came from.
    static TripTableRow fromListRow(const std::optional<QString>& fallbackName, const Json& row);

    std::optional<QString> cellText(const QString& column) const;
    std::optional<QString> sortText(const QString& column) const;
    // The cell of a date column ("loadingDate", "deliveryDate") with its month named in `locale`:
    // the stored cell text is written once, in the locale the row was read in, and is what the
    // filters and the search compare, so a screen in another language writes its own.
    QString dayMonthIn(const QString& column, const QLocale& locale) const;
};

// "-" for 0; "€12.50" for euros; "12.50 BGN" otherwise.
QString formatTableMoney(const QString& currency, double amount);

QList<TripTableRow> evaluateWorkOrderRows(const QList<TripTableRow>& rows, const WorkOrderListQuery& query);
// The same as positions in `rows`, for a caller that takes only some of them (a page).
std::vector<qsizetype> evaluateWorkOrderRowPositions(const QList<TripTableRow>& rows, const WorkOrderListQuery& query);
bool rowMatchesSearch(const TripTableRow& row, const QString& text, const QString& lowered);
// The part of the search over the fields stored encrypted (truck and trailer plates, the party
// names, driver name, comments), one answer per row: the rest of the rules needs no key and is
// evaluated where the rows are stored.
std::vector<bool> rowsMatchingSearchInEncryptedFields(const QList<TripTableRow>& rows, const QString& trimmedQuery);
// The texts that half compares, in the form it compares them: the party names, driver name and
// comments lowered as the search lowers them (searchLoweredForm), the plates as normalised plates.
// A row matches there only when one of these contains the query's lowered or plate form.
struct EncryptedSearchForms {
    QStringList lowered;
    QStringList plates;
};
EncryptedSearchForms encryptedFieldSearchForms(const TripTableRow& row);
// `field` lowered code unit by code unit, as the search compares it with the lowered query.
QString searchLoweredForm(QStringView field);
bool rowMatchesColumnFilters(const TripTableRow& row, const QList<std::pair<QString, QSet<QString>>>& filters);
bool rangeValueAccepts(const QString& value, Instant date);
int compareTripTableRows(const TripTableRow& a, const TripTableRow& b, const WorkOrderListQuery& query);
int statusSortRank(const QString& status);
QSet<QString> collectInvoicedTripIds(const QString& companyId, const Json& invoiceRows);
// Column id -> the distinct cell texts of the rows, sorted case-insensitively.
QList<std::pair<QString, QStringList>> columnFilterOptions(const QList<TripTableRow>& rows);
// The same lists of the distinct cell texts of each column, given the texts.
QList<std::pair<QString, QStringList>> columnFilterOptions(const QHash<QString, QSet<QString>>& cells);

} // namespace quorvane
