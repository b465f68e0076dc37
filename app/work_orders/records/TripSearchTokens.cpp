/*
 * Turns decrypted work-order rows, searches and filters into keyed tokens that can be compared
 * without their texts. The row side builds a TripTableRow from the decrypted values and hashes its
 * search forms or its cells; the query side hashes the query's or the filter's texts through the
 * same hasher and kinds, so equal texts meet as equal tokens. Rows are built here without the
 * fallback name, so the query side has to deal with that name apart. The row builders take two
 * views of one row: `stored` supplies the guard values, `plain` the texts to hash.
 */
#include "work_orders/records/TripSearchTokens.h"

#include "core/encryption/EncryptionService.h"
#include "core/encryption/SearchTokenKey.h"
#include "core/util/PlateNumbers.h"
#include "work_orders/records/TripDerivedValues.h"

#include <algorithm>

namespace quorvane {

namespace {

// Whether none of `columns` of a decrypted row is still an envelope (one left in place would give
// the tokens of the envelope).
template <std::size_t N>
bool columnsDecrypted(const Json& plain, const std::array<const char*, N>& columns)
{
    return std::none_of(columns.begin(), columns.end(), [&](const char* column) {
        const auto found = plain.find(column);
        // A missing column, a null or a boolean such as is_forwarder cannot hold an envelope, so
        // it counts as read.
        if (found == plain.end() || !found->is_string())
            return false;
        const std::string& text = found->get_ref<const std::string&>();
        return isEncryptedEnvelope(QByteArrayView(text.data(), qsizetype(text.size())));
    });
}

} // namespace

std::vector<qint32> tripRowSearchTokens(const TripTableRow& row, SearchTokenHasher& hasher)
{
    const EncryptedSearchForms forms = encryptedFieldSearchForms(row);
    return textAndPlateTokens(hasher, forms.lowered, forms.plates);
}

SearchQueryTokens searchQueryTokens(const QString& trimmedQuery, const std::optional<QString>& fallbackName,
    SearchTokenHasher& hasher)
{
    // The forms the search itself compares: the query lowered, and the query as a plate.
    const QString lowered = trimmedQuery.toLower();
    SearchQueryTokens out;
    // With the fallback name "Own Fleet", the query "fleet" may match a row by a name its tokens
    // lack. Asking for text tokens would lose that row, so `text` stays unset.
    if (!searchLoweredForm(firstNonBlankText({fallbackName})).contains(lowered))
        out.text = queryPieceTokens(hasher, kTextSearchTokenKind, lowered);
    out.plate = queryPieceTokens(hasher, kPlateSearchTokenKind, normalizePlateNumber(trimmedQuery));
    return out;
}

Json searchTokenSourceValues(const Json& stored)
{
    // A column absent from the row is written as null, so the guard has the same keys for each
    // row.
    Json row = Json::object();
    row["id"] = stored.value("id", Json());
    for (const char* column : kSearchTokenSourceColumns)
        row[column] = stored.value(column, Json());
    return row;
}

bool searchTokenSourcesDecrypted(const Json& plain)
{
    return columnsDecrypted(plain, kSearchTokenSourceColumns);
}

Json searchTokensJson(const std::vector<qint32>& tokens)
{
    Json out = Json::array();
    for (const qint32 token : tokens)
        out.push_back(token);
    return out;
}

std::optional<Json> searchTokenRow(const Json& stored, const Json& plain, SearchTokenHasher& hasher)
{
    if (!searchTokenSourcesDecrypted(plain))
        return std::nullopt;
    // The guard values come from `stored`, not `plain`: they must equal what the table holds, and
    // no decrypted text may go out beside the tokens.
    Json row = searchTokenSourceValues(stored);
    row["tokens"] = searchTokensJson(tripRowSearchTokens(TripTableRow::fromListRow(std::nullopt, plain), hasher));
    return row;
}

namespace {

// Two kinds a column: each gives 32 bits of the token.
std::pair<char, char> cellTokenKinds(const QString& column)
{
    // The letters go into the hash, so one text in two columns gives two tokens. Changing a letter
    // would part new filter tokens from the ones already stored.
    if (column == u"customer"_qs) return {'c', 'C'};
    if (column == u"supplier"_qs) return {'s', 'S'};
    if (column == u"truck"_qs) return {'k', 'K'};
    if (column == u"trailer"_qs) return {'r', 'R'};
    if (column == u"price"_qs) return {'m', 'M'};
    return {'n', 'N'};
}

} // namespace

qint64 cellValueToken(SearchTokenHasher& hasher, const QString& column, QStringView cellText)
{
    const auto [high, low] = cellTokenKinds(column);
    return wholeTextToken(hasher, high, low, cellText);
}

std::optional<Json> cellTokenRow(const Json& stored, const Json& plain, SearchTokenHasher& hasher)
{
    if (!stored.is_object() || !plain.is_object() || !columnsDecrypted(plain, kCellTokenSourceColumns))
        return std::nullopt;
    Json row = Json::object();
    row["id"] = stored.value("id", Json());
    for (const char* column : kCellTokenSourceColumns)
        row[column] = stored.value(column, Json());
    // Built without the company's name: the customer's cell of the company's own work orders is
    // that name, which the filter checks on its own.
    const TripTableRow cells = TripTableRow::fromListRow(std::nullopt, plain);
    for (const QString& column : kTokenCellColumns) {
        // The column's key in the row is snake case, unlike its name in the table; the other five
        // names serve as they are.
        const std::string key = column == u"carrierPrice"_qs ? std::string("carrier_price") : column.toStdString();
        if (column == u"customer"_qs && !cells.isForwarder)
            row[key] = nullptr;
        else
            row[key] = cellValueToken(hasher, column, cells.cellText(column).value_or(QString()));
    }
    return row;
}

Json cellFilterTokenArguments(const WorkOrderTableFilters& filters, const std::optional<QString>& fallbackName,
    SearchTokenHasher& hasher)
{
    Json args = Json::object();
    for (const QString& column : kTokenCellColumns) {
        if (!isListProcedureTokenFilter(column))
            continue; // the truck is filtered by its plate keys
        const QSet<QString>* values = filters.filterOf(column);
        if (!values || values->isEmpty())
            continue;
        // A QSet has no fixed iteration order, hence the sorted copy.
        QStringList sorted(values->begin(), values->end());
        sorted.sort(); // the same arguments for the same filter
        Json tokens = Json::array();
        for (const QString& value : sorted)
            tokens.push_back(cellValueToken(hasher, column, value));
        if (column == u"customer"_qs) {
            args["p_customer_tokens"] = std::move(tokens);
            // The company's own orders store null for the customer token, so this flag is what
            // lets them match when their shown name is picked.
            args["p_customer_company"] = values->contains(firstNonBlankText({fallbackName}));
        } else if (column == u"carrierPrice"_qs) {
            args["p_carrier_price_tokens"] = std::move(tokens);
        } else {
            args["p_" + column.toStdString() + "_tokens"] = std::move(tokens);
        }
    }
    return args;
}

} // namespace quorvane
