// The customer search: its pages through the search tokens, the reads by id, and the tokens kept
// with each save and filled in for the customers that have none.

#include "domain/customers/CustomersRepository.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/encryption/SearchTokenKey.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/OwnerGone.h"
#include "domain/customers/CustomerAccessScope.h"
#include "domain/customers/CustomerRows.h"
#include "domain/customers/CustomerSearch.h"
#include "domain/customers/CustomersRepositoryInternal.h"

#include <QHash>

#include <algorithm>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;
using customers_repository_detail::customerText;

namespace {

// Brings each customer's label assignments and their labels along in the same read, so no further
// request per customer is needed.
const QString kSearchSelect = u"*,customer_label_assignments(label_id,customer_labels(*))"_s;
// The columns a customer's tokens are made of, as the backend compares them.
constexpr const char* kSourceColumns[] = {"name", "email", "phone_number", "vat_number", "responsible_person", "address", "iban", "eik"};
// Candidates asked of the backend at a time: at first a page's worth and a little more, more
// after a batch of which few matched. The ids go into one read, so the batch stays short enough
// for its address.
constexpr int kFirstCandidates = 100;
constexpr int kMostCandidates = 400;
// Candidates one page reads at most: a text the tokens cannot narrow (shorter than a piece) that
// few customers hold ends its page there, and the next page goes on after the last one read.
constexpr int kPageCandidates = 1200;

// The stored texts of the searched columns of a row, every column present (null when none).
Json sourceOf(const Json& row)
{
    Json source = Json::object();
    for (const char* column : kSourceColumns) {
        const auto it = row.find(column);
        source[column] = it == row.end() ? Json() : *it;
    }
    return source;
}

// The customers a candidates procedure names, as rows with their ids; empty when it names none.
QCoro::Task<Json> askCandidates(BackendClient& client, const CustomerAccessScope& scope, QString procedure, Json args)
{
    // `scope` is a reference used after the wait, so the caller must keep it alive until the task
    // ends; the callers here hold it in their own frames. The account is checked before the
    // candidates are handed on.
    const RestQuery asking = client.rpc(procedure, std::move(args));
    auto asked = asking.execute();
    Json candidates = co_await std::move(asked);
    scope.verifyUnchanged();
    co_return candidates.is_array() ? std::move(candidates) : Json::array();
}

// Keeps the backend's order, which matchCandidates later sorts by. A candidate without a text id
// gives an empty entry, which customersByIds drops.
QList<QString> namedCustomerIds(const Json& candidates)
{
    QList<QString> ids;
    for (const Json& candidate : candidates)
        ids.append(customerText(candidate, "id"));
    return ids;
}

// The backend procedures and reads below are all asked for one company, so a scope that knows none
// ends the call here.
QString requireCompany(const CustomerAccessScope& scope)
{
    if (!scope.companyId())
        throw StateError(u"Customer access requires a company"_s);
    return *scope.companyId();
}

} // namespace

// The customers come back slice by slice, in the order of the backend's answers and not of `ids`.
// Callers that need an order restore it themselves: matchCandidates sorts, and searchCustomers
// looks each one up by id.
QCoro::Task<QList<Customer>> CustomersRepository::customersByIds(QList<QString> ids, bool withMerged)
{
    // Empty ids are dropped first. If none remain, the answer is an empty list before the key or
    // the account is even asked for.
    ids.removeAll(QString());
    QList<Customer> out;
    if (ids.isEmpty())
        co_return out;
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    auto contextTask = customerAccessContext();
    const CustomerAccessScope scope = co_await std::move(contextTask);
    const QString companyId = requireCompany(scope);
    // Long lists are split to keep each request's address short: 900 ids become reads of 400, 400
    // and 100. The scope is checked after each read and before its rows are decrypted.
    for (qsizetype from = 0; from < ids.size(); from += kMostCandidates) {
        QList<RestValue> values;
        for (const QString& id : ids.mid(from, kMostCandidates))
            values.append(RestValue(id));
        RestQuery query = client.from(customers_repository_detail::kCustomers);
        query.select(kSearchSelect).eq(u"company_id"_s, companyId).in(u"id"_s, values);
        if (withMerged)
            query.anyOf({RestCondition::eq(u"is_deleted"_s, false), RestCondition::notNull(u"merged_into_customer_id"_s)});
        else
            query.eq(u"is_deleted"_s, false);
        auto reading = query.execute();
        Json rows = co_await std::move(reading);
        scope.verifyUnchanged();
        if (!rows.is_array())
            continue;
        for (Json& row : rows)
            out.append(decryptCustomer(encryption, std::move(row)));
    }
    co_return out;
}

// Turns the keys into tokens under the company's key, lets the backend name the customers, then
// reads them and puts them back in the order they were named. It does not decide the match itself;
// the caller's matcher does that on the result.
QCoro::Task<QList<Customer>> CustomersRepository::matchCandidates(CustomerMatchKeys keys, bool withMerged)
{
    QList<Customer> out;
    if (keys.isEmpty())
        co_return out;
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    auto contextTask = customerAccessContext();
    const CustomerAccessScope scope = co_await std::move(contextTask);
    const QString companyId = requireCompany(scope);
    const std::optional<QByteArray> key = companySearchTokenKey(encryption.service(), companyId);
    if (!key)
        throw StateError(u"Encryption is not initialized for customer access"_s);
    SearchTokenHasher hasher(*key);
    const std::vector<qint32> tokens = customerMatchQueryTokens(keys, hasher);
    // Keys can be present and still yield no tokens. That is answered as no candidates, without
    // asking the backend.
    if (tokens.empty())
        co_return out;
    Json args = Json::object();
    args["p_company_id"] = companyId.toStdString();
    args["p_keys"] = searchTokensJson(tokens);
    args["p_with_merged"] = withMerged;
    auto asked = askCandidates(client, scope, u"match_customer_candidates"_s, std::move(args));
    const QList<QString> ids = namedCustomerIds(co_await std::move(asked));
    if (ids.isEmpty())
        co_return out;
    // The customers are read through the repository, which may have ended with its account.
    if (!alive)
        throw OwnerGoneError();
    // Remembers each id's place in the backend's answer. It serves both as the filter for the full
    // load and as the sort key for the result.
    QHash<QString, qsizetype> positions;
    for (qsizetype i = 0; i < ids.size(); ++i)
        positions.insert(ids[i], i);
    QList<Customer> read;
    // With 1,000 ids or fewer they are read by id, which takes at most three requests. From 1,001
    // on the whole list is loaded and the customers that were not named are removed.
    if (ids.size() > kCustomerPageSize) {
        // Many customers still without tokens (before the fill-in): their pages cost less than
        // reads by id.
        auto loading = loadCustomers(withMerged);
        read = co_await std::move(loading);
        read.removeIf([&](const Customer& c) { return !positions.contains(c.id); });
    } else {
        auto reading = customersByIds(ids, withMerged);
        read = co_await std::move(reading);
    }
    // Neither read promises the order of the candidates, so it is restored here from the
    // remembered places.
    std::sort(read.begin(), read.end(),
        [&](const Customer& a, const Customer& b) { return positions.value(a.id) < positions.value(b.id); });
    co_return read;
}

// Alternates between asking for a batch of candidates and reading and testing them, until the page
// is full, the candidates run out or the reading cap is reached. `page.next` is set in the first
// and last of these cases, so an unset cursor means the search is finished.
QCoro::Task<CustomerPage> CustomersRepository::searchCustomers(CustomerSearch search,
    std::optional<CustomerPageCursor> after, int limit)
{
    CustomerPage page;
    if (limit <= 0)
        co_return page;
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    auto contextTask = customerAccessContext();
    const CustomerAccessScope scope = co_await std::move(contextTask);
    const QString companyId = requireCompany(scope);
    const QString text = search.text.trimmed();
    // A rule supplied by the search replaces the standard text match. The default keeps its own
    // copy of the trimmed text.
    std::function<bool(const Customer&)> matches = search.matches;
    if (!matches)
        matches = [text](const Customer& customer) { return customerMatchesSearch(customer, text); };

    // These stay null when there is no text or when it cannot be narrowed by tokens. The
    // candidates are then not limited by tokens, and `matches` alone decides.
    Json tokens, nameTokens;
    if (!text.isEmpty()) {
        const std::optional<QByteArray> key = companySearchTokenKey(encryption.service(), companyId);
        if (!key)
            throw StateError(u"Encryption is not initialized for customer access"_s);
        SearchTokenHasher hasher(*key);
        const std::optional<std::vector<qint32>> textTokens = customerQueryTokens(hasher, text);
        std::optional<std::vector<qint32>> latinTokens;
        // When a Latin name form is given, both it and the text must yield tokens. If either
        // cannot, neither set is sent, because narrowing by just one could leave out customers
        // that match through the other.
        bool narrows = textTokens.has_value();
        if (!search.latinNameForm.isEmpty()) {
            latinTokens = customerLatinNameQueryTokens(hasher, search.latinNameForm);
            narrows = narrows && latinTokens.has_value();
        }
        if (narrows) {
            tokens = searchTokensJson(textTokens);
            nameTokens = searchTokensJson(latinTokens);
        }
    }

    std::optional<CustomerPageCursor> cursor = std::move(after);
    int candidatesRead = 0;
    // One more than the page holds is asked for, so that a further match can show there is a next
    // page. With a text the first batch is at most 100: a limit of 50 asks for 51, a limit of 300
    // for 100. Without a text the limit of 300 asks for 301, up to a ceiling of 400.
    int batch = std::clamp(limit + 1, 1, kFirstCandidates);
    if (text.isEmpty())
        batch = std::min(limit + 1, kMostCandidates);
    for (;;) {
        Json args = Json::object();
        args["p_company_id"] = companyId.toStdString();
        args["p_tokens"] = tokens;
        args["p_name_tokens"] = nameTokens;
        args["p_ascending"] = search.order == CustomerListOrder::nameAscending;
        args["p_after_name"] = cursor ? Json(cursor->name.toStdString()) : Json();
        args["p_after_id"] = cursor ? Json(cursor->id.toStdString()) : Json();
        args["p_limit"] = batch;
        auto asked = askCandidates(client, scope, u"search_customer_candidates"_s, std::move(args));
        const Json candidates = co_await std::move(asked);
        if (candidates.empty())
            co_return page;
        // customersByIds uses the repository's members, so the ticket is checked after the wait
        // and right before that call.
        if (!alive)
            throw OwnerGoneError();
        auto reading = customersByIds(namedCustomerIds(candidates));
        const QList<Customer> read = co_await std::move(reading);
        // The pointers refer into `read`, which is const and lives until the end of this round.
        // Changing or releasing it earlier would leave them dangling.
        QHash<QString, const Customer*> byId;
        for (const Customer& customer : read)
            byId.insert(customer.id, &customer);
        int matched = 0;
        // Walks the candidates and not the customers read, because the candidates carry the list's
        // order and the cursor positions.
        for (const Json& candidate : candidates) {
            const QString id = customerText(candidate, "id");
            const CustomerPageCursor here{customerText(candidate, "name"), id};
            const Customer* customer = byId.value(id);
            // A customer deleted since it was named is passed over.
            if (customer && matches(*customer)) {
                // The match that no longer fits is not taken, and the cursor still names the
                // candidate before it. With a limit of 2 and matches A, B, C, the page holds A and
                // B, `next` points at B, and the following page starts with C.
                if (page.customers.size() == limit) {
                    page.next = cursor;
                    co_return page;
                }
                page.customers.append(*customer);
                ++matched;
            }
            // Moves on past candidates that did not match or were deleted too, so the next batch
            // or page does not read them again.
            cursor = here;
        }
        // Fewer candidates than asked for means the list has ended, so no next cursor is set.
        if (int(candidates.size()) < batch)
            co_return page;
        candidatesRead += int(candidates.size());
        // Tested after a whole batch, so the total can pass 1,200. With a limit of 50 and no
        // matches at all, the batches are 51, 204, 400, 400 and 400, and the page ends after 1,455
        // candidates. A batch grows when under a quarter of it matched: 12 of 51 makes it grow, 13
        // does not.
        if (candidatesRead >= kPageCandidates) {
            page.next = cursor;
            co_return page;
        }
        // Few of the candidates matched: the text narrows little, so ask for more at a time.
        if (matched * 4 < int(candidates.size()))
            batch = std::min(batch * 4, kMostCandidates);
    }
}

Json customerSearchTokenRows(const FieldEncryption& encryption, const QByteArray& tokenKey, const Json& rows)
{
    // Made anew in each call, so slices handled on different worker threads do not share a hasher.
    SearchTokenHasher hasher(tokenKey);
    Json made = Json::array();
    for (const Json& row : rows) {
        // Fill-in rows bring their texts under "source"; stored rows have them as plain columns.
        // The texts are kept as stored, beside the decrypted copy, because the entry may have to
        // send them back for comparison.
        Json source = row.contains("source") ? row["source"] : sourceOf(row);
        Json plain = encryption.decryptRecordFieldsNow(source, customerEncryptedFieldSchema());
        plain["id"] = row.value("id", Json());
        // A missing, null or otherwise non-text email becomes empty text before the record is
        // built from the row.
        if (!plain["email"].is_string())
            plain["email"] = "";
        const Customer customer = records::fromJson<Customer>(plain);
        Json entry = Json::object();
        entry["id"] = row.value("id", Json());
        // A row read for the fill-in carries the digest of its texts, which the store compares
        // in their place; a stored row sends its texts.
        if (const auto key = row.find("source_key"); key != row.end() && key->is_string())
            entry["source_key"] = *key;
        else
            entry["source"] = std::move(source);
        entry["tokens"] = searchTokensJson(customerSearchTokens(customer, hasher));
        made.push_back(std::move(entry));
    }
    return made;
}

// Used after a save, with the tokens made on the calling thread. A missing key or an empty list
// gives 0 rather than an error, but a scope without a company still throws.
QCoro::Task<int> CustomersRepository::storeSearchTokens(BackendClient& client, FieldEncryption& encryption,
    const CustomerAccessScope& scope, const Json& rows)
{
    const QString companyId = requireCompany(scope);
    const std::optional<QByteArray> key = companySearchTokenKey(encryption.service(), companyId);
    if (!key || !rows.is_array() || rows.empty())
        co_return 0;
    // The key's epoch is noted before decrypting and compared afterwards, before anything is sent.
    const std::int64_t epoch = encryption.service().keyEpoch();
    Json made = customerSearchTokenRows(encryption, *key, rows);
    // Texts decrypted while the key changed would give the tokens of what did not decrypt.
    encryption.service().checkKeyEpoch(epoch);
    auto storing = storeSearchTokenRows(client, scope, std::move(made));
    co_return co_await std::move(storing);
}

// Takes the scope and the rows by value, so they live in its own frame while it waits. The scope
// check follows the write: when it throws, the backend may already have stored the tokens. An
// answer that is not an integer counts as 0.
QCoro::Task<int> CustomersRepository::storeSearchTokenRows(BackendClient& client, CustomerAccessScope scope, Json made)
{
    Json args = Json::object();
    args["p_company_id"] = requireCompany(scope).toStdString();
    args["p_rows"] = std::move(made);
    const RestQuery storing = client.rpc(u"set_customer_search_tokens"_s, std::move(args));
    auto written = storing.execute();
    const Json count = co_await std::move(written);
    scope.verifyUnchanged();
    co_return count.is_number_integer() ? count.get<int>() : 0;
}

// Splits the work of storeSearchTokens: the workers decrypt and make the tokens, then the rows go
// out in one request. The key is copied into the worker function, but the encryption is only
// referenced and must outlive the run.
QCoro::Task<int> CustomersRepository::storeSearchTokensOnWorkers(BackendClient& client, FieldEncryption& encryption,
    SearchTokenFillRuns& runs, CustomerAccessScope scope, Json sources)
{
    const QString companyId = requireCompany(scope);
    const std::optional<QByteArray> key = companySearchTokenKey(encryption.service(), companyId);
    if (!key)
        co_return 0;
    const std::int64_t epoch = encryption.service().keyEpoch();
    const FieldEncryption& reading = encryption;
    auto making = runs.makeOnWorkers(std::move(sources),
        [&reading, key = *key](const Json& slice) { return customerSearchTokenRows(reading, key, slice); });
    Json made = co_await std::move(making);
    // The workers may have decrypted while the key changed, so the epoch is compared once they are
    // done and before their rows are stored.
    encryption.service().checkKeyEpoch(epoch);
    if (made.empty())
        co_return 0;
    auto storing = storeSearchTokenRows(client, std::move(scope), std::move(made));
    co_return co_await std::move(storing);
}

QCoro::Task<void> CustomersRepository::rememberSearchTokens(BackendClient& client, FieldEncryption& encryption,
    const CustomerAccessScope& scope, Json storedRow)
{
    // storeSearchTokens takes the rows by reference, so the one-row array stays in this frame
    // until its task has finished.
    Json rows = Json::array();
    rows.push_back(std::move(storedRow));
    try {
        auto storing = storeSearchTokens(client, encryption, scope, rows);
        co_await std::move(storing);
    } catch (const std::exception&) {
        // The customer keeps no tokens: its search reads it until the fill-in gives it some.
    }
}

// Reads one page and returns it with a `store` function that does the writing later. Passing
// `lastId` back as `afterId` continues with the following page, and an empty `afterId` starts from
// the beginning.
QCoro::Task<SearchTokenFillRead> CustomersRepository::readSearchTokenFill(SearchTokenFillRuns& runs, QString afterId, int limit)
{
    SearchTokenFillRead step;
    BackendClient& client = m_client;
    FieldEncryption& encryption = m_encryption;
    auto contextTask = customerAccessContext();
    const CustomerAccessScope scope = co_await std::move(contextTask);
    const QString companyId = requireCompany(scope);
    Json args = Json::object();
    args["p_company_id"] = companyId.toStdString();
    args["p_after_id"] = afterId.isEmpty() ? Json() : Json(afterId.toStdString());
    args["p_limit"] = limit;
    const RestQuery reading = client.rpc(u"get_customer_search_token_sources"_s, std::move(args));
    auto read = reading.execute();
    Json sources = co_await std::move(read);
    scope.verifyUnchanged();
    if (!sources.is_array() || sources.empty())
        co_return step;
    // The count and the last id are taken now, because the next step moves the sources into the
    // store function.
    step.read = int(sources.size());
    step.lastId = customerText(sources.back(), "id");
    // The store may come after the repository ended: it holds the client and the encryption alone.
    step.store = [&client, &encryption, &runs, scope, sources = std::move(sources)]() mutable {
        return storeSearchTokensOnWorkers(client, encryption, runs, scope, std::move(sources));
    };
    co_return step;
}

QCoro::Task<qint64> CustomersRepository::countCustomersWithoutSearchTokens()
{
    BackendClient& client = m_client;
    auto contextTask = customerAccessContext();
    const CustomerAccessScope scope = co_await std::move(contextTask);
    Json args = Json::object();
    args["p_company_id"] = requireCompany(scope).toStdString();
    const RestQuery counting = client.rpc(u"count_customers_without_search_tokens"_s, std::move(args));
    auto counted = counting.execute();
    const Json left = co_await std::move(counted);
    scope.verifyUnchanged();
    // An answer that is not an integer is reported as 0, the same as when no customers are left to
    // fill in.
    co_return left.is_number_integer() ? left.get<qint64>() : 0;
}

} // namespace quorvane
