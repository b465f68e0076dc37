#include "work_orders/records/TripSearchTokens.h"

#include "core/encryption/EncryptionService.h"
#include "core/encryption/SearchTokenKey.h"
#include "core/util/PlateNumbers.h"
#include "work_orders/records/TripDerivedValues.h"

#include <algorithm>

namespace quorvane {

namespace {

void sortDistinct(std::vector<qint32>& tokens)
{
    std::sort(tokens.begin(), tokens.end());
    tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
}

std::optional<std::vector<qint32>> queryFormTokens(SearchTokenHasher& hasher, char kind, QStringView form)
{
    if (form.size() < kSearchTokenPieceUnits)
        return std::nullopt;
    std::vector<qint32> tokens;
    appendPieceTokens(hasher, kind, form, tokens);
    sortDistinct(tokens);
    return tokens;
}

} // namespace

void appendPieceTokens(SearchTokenHasher& hasher, char kind, QStringView form, std::vector<qint32>& out)
{
    for (qsizetype at = 0; at + kSearchTokenPieceUnits <= form.size(); ++at)
        out.push_back(hasher.token(kind, form.mid(at, kSearchTokenPieceUnits)));
}

std::vector<qint32> tripRowSearchTokens(const TripTableRow& row, SearchTokenHasher& hasher)
{
    const EncryptedSearchForms forms = encryptedFieldSearchForms(row);
    std::vector<qint32> tokens;
    for (const QString& text : forms.lowered)
        appendPieceTokens(hasher, kTextSearchTokenKind, text, tokens);
    for (const QString& plate : forms.plates)
        appendPieceTokens(hasher, kPlateSearchTokenKind, plate, tokens);
    sortDistinct(tokens);
    return tokens;
}

SearchQueryTokens searchQueryTokens(const QString& trimmedQuery, const std::optional<QString>& fallbackName,
    SearchTokenHasher& hasher)
{
    // The forms the search itself compares: the query lowered, and the query as a plate.
    const QString lowered = trimmedQuery.toLower();
    SearchQueryTokens out;
    if (!searchLoweredForm(firstNonBlankText({fallbackName})).contains(lowered))
        out.text = queryFormTokens(hasher, kTextSearchTokenKind, lowered);
    out.plate = queryFormTokens(hasher, kPlateSearchTokenKind, normalizePlateNumber(trimmedQuery));
    return out;
}

Json searchTokenSourceValues(const Json& stored)
{
    Json row = Json::object();
    row["id"] = stored.value("id", Json());
    for (const char* column : kSearchTokenSourceColumns)
        row[column] = stored.value(column, Json());
    return row;
}

bool searchTokenSourcesDecrypted(const Json& plain)
{
    return std::none_of(kSearchTokenSourceColumns.begin(), kSearchTokenSourceColumns.end(), [&](const char* column) {
        const auto found = plain.find(column);
        if (found == plain.end() || !found->is_string())
            return false;
        const std::string& text = found->get_ref<const std::string&>();
        return isEncryptedEnvelope(QByteArrayView(text.data(), qsizetype(text.size())));
    });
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
    Json row = searchTokenSourceValues(stored);
    row["tokens"] = searchTokensJson(tripRowSearchTokens(TripTableRow::fromListRow(std::nullopt, plain), hasher));
    return row;
}

} // namespace quorvane
