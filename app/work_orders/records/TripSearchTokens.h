#pragma once

// The blind index of the work-order search over the fields stored encrypted. Each work order
// carries the keyed tokens of the three-unit pieces of exactly the texts the search compares there
// (encryptedFieldSearchForms); a search sends the tokens of its own pieces, and the backend leaves
// out the rows whose tokens lack one of them: those cannot match. The client still decides for
// every row that comes. The tokens are computed from the same table row the search reads.

#include "core/encryption/SearchTokenKey.h"
#include "core/runtime/Json.h"
#include "work_orders/api/TripTableRow.h"
#include "work_orders/api/WorkOrderListQuery.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

namespace quorvane {


// The columns of trips the tokens are made of: the backend forgets a work order's tokens when a
// write changes one of them, and stores new ones only while the row still holds what they were
// computed from.
inline constexpr std::array<const char*, 9> kSearchTokenSourceColumns{"customer_name", "supplier_name",
    "contractor_name", "is_forwarder", "pricing_configuration", "driver_name", "additional_comments",
    "truck_plate_number", "trailer_plate_number"};

// The row's tokens, sorted and distinct. The row is built without the company's name (the name
// shown for a work order without a second party), which the search checks on its own.
std::vector<qint32> tripRowSearchTokens(const TripTableRow& row, SearchTokenHasher& hasher);

// What a search asks of a row's tokens; none where that form narrows nothing (shorter than a
// piece, or, for the text, a part of the company's name, which rows show without storing it).
struct SearchQueryTokens {
    std::optional<std::vector<qint32>> text;
    std::optional<std::vector<qint32>> plate;
};
SearchQueryTokens searchQueryTokens(const QString& trimmedQuery, const std::optional<QString>& fallbackName,
    SearchTokenHasher& hasher);

// The id and the source columns of a stored trips row (envelopes as stored): what a store of its
// tokens is guarded by.
Json searchTokenSourceValues(const Json& stored);

// Whether every text source column of a decrypted trips row was read: an envelope left in place
// (another key, a damaged one) would give tokens of the envelope, which no later change of the row
// would make the backend forget.
bool searchTokenSourcesDecrypted(const Json& plain);

// Tokens as a JSON array of integers, for a write or a call.
Json searchTokensJson(const std::vector<qint32>& tokens);

// The row a store of a work order's tokens sends: its id and source values as stored, with the
// tokens of its decrypted values; none when a source did not decrypt (it stays without tokens).
std::optional<Json> searchTokenRow(const Json& stored, const Json& plain, SearchTokenHasher& hasher);

// The exact-value tokens of the table's cells that are stored encrypted or worked out of
// encrypted columns (customer, supplier, trailer, price, carrier price): 64 bits of the keyed
// hash of the whole text a cell shows, one kind per column. The list compares them for the
// table's filters on those columns.
// The truck's cell has a token too, for the options of its filter (which itself compares plate keys).
inline const QStringList kTokenCellColumns{u"customer"_qs, u"supplier"_qs, u"truck"_qs, u"trailer"_qs, u"price"_qs,
    u"carrierPrice"_qs};
// The columns of trips the cells are made of: the backend forgets a work order's cell tokens when
// a write changes one of them.
inline constexpr std::array<const char*, 9> kCellTokenSourceColumns{"customer_name", "supplier_name",
    "contractor_name", "is_forwarder", "pricing_configuration", "client_price", "supplier_price",
    "truck_plate_number", "trailer_plate_number"};

qint64 cellValueToken(SearchTokenHasher& hasher, const QString& column, QStringView cellText);

// The row a store of a work order's cell tokens sends: its id and source values as stored, and
// the tokens of the cells of its decrypted values ("customer" null where the cell shows the
// company's own name); none when a source did not decrypt.
std::optional<Json> cellTokenRow(const Json& stored, const Json& plain, SearchTokenHasher& hasher);

// The list procedure's arguments of the table's filters on those cells: the tokens of each
// filter's texts, and whether the customer's texts hold the name the company's own work orders
// show (`fallbackName` as the rows show it). An empty object without such a filter.
Json cellFilterTokenArguments(const WorkOrderTableFilters& filters, const std::optional<QString>& fallbackName,
    SearchTokenHasher& hasher);

} // namespace quorvane
