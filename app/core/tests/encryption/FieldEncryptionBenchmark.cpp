// The record layer's cost over the bare cipher: the sensitive fields of 10,000 work-order rows
// encrypted into envelopes and decrypted back, against AES-256-GCM of the same bytes through
// OpenSSL with one context per key (nonce, encrypt, tag; decrypt, verify).

#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "work_orders/records/TripRows.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <benchmark/benchmark.h>

#include <vector>

using namespace quorvane;

namespace {

constexpr int kRows = 10000;
// 32 bytes, as AES-256 requires; the service and the bare cipher both run under this key.
const QByteArray kKey(32, '\x42');

// The row number goes into several fields so that rows differ, while others, such as the driver's
// name, repeat in every row. The id's last group is padded to 12 digits: row 42 ends in
// "000000000042". A number of more than 12 digits would make the padding length wrap around.
Json workOrderRow(int i)
{
    const std::string n = std::to_string(i);
    Json goods = Json::array();
    goods.push_back({{"description", "Pallets " + n}, {"additionalInfo", "Handle with care, stack max 2 high"}});
    goods.push_back({{"description", "Cartons " + n}, {"additionalInfo", "Keep dry"}});
    return Json{{"id", "7d1e6a2c-0000-4000-8000-" + std::string(12 - n.size(), '0') + n},
        {"trip_number", "202501-" + n},
        {"status", "planned"},
        {"customer_name", "Transport Logistic OOD " + n},
        {"contractor_name", "Carrier Express EOOD"},
        {"contractor_phone", "+359888123" + n},
        {"contractor_email", "dispatch" + n + "@carrier.example.bg"},
        {"supplier_contractor_name", "Supplier Trade AD"},
        {"supplier_contractor_phone", "+359 2 981 1234"},
        {"supplier_contractor_email", "orders@supplier.example.com"},
        {"driver_name", "Ivan Petrov Georgiev"},
        {"driver_phone", "+359 877 555 " + n},
        {"additional_comments", "Unload at ramp 4, call the warehouse 30 minutes before arrival. Order " + n},
        {"truck_plate_number", "CB 1234 KX"},
        {"trailer_plate_number", "CB 5678 EE"},
        {"client_price", 1500.0 + i},
        {"supplier_price", 1200.5},
        {"forwarder_profit", 299.5 + i},
        {"goods", goods},
        {"created_at", "2025-01-01T08:00:00.000000Z"},
        {"updated_at", "2025-01-01T08:00:00.000000Z"}};
}

const std::vector<Json>& plainRows()
{
    // Built once, on the first call, and shared by all benchmarks, so callers must not count on a
    // copy of their own.
    static const std::vector<Json> rows = [] {
        std::vector<Json> out;
        out.reserve(kRows);
        for (int i = 0; i < kRows; ++i)
            out.push_back(workOrderRow(i));
        return out;
    }();
    return rows;
}

// The clear bytes that the record layer encrypts, field by field, in the same order.
const std::vector<QByteArray>& plainFields()
{
    // The order matters beyond the byte count: BM_CacheColdFill pairs these texts by index with
    // the result of envelopesOf(), which has to walk columns and goods in the same way.
    static const std::vector<QByteArray> fields = [] {
        const auto& schema = tripEncryptedFieldSchema();
        std::vector<QByteArray> out;
        for (const Json& row : plainRows()) {
            for (const auto& column : schema.topLevelFields())
                out.push_back(FieldEncryption::valueText(row[column]).toUtf8());
            for (const Json& item : row["goods"])
                out.push_back(FieldEncryption::valueText(item["additionalInfo"]).toUtf8());
        }
        return out;
    }();
    return fields;
}

// The key holder and record encryption every benchmark works with.
EncryptionService& service()
{
    static EncryptionService holder;
    return holder;
}

const FieldEncryption& fields()
{
    // service() finishes its construction before `encryption` does, so at exit it is destroyed
    // after it.
    static const FieldEncryption encryption(service());
    return encryption;
}

// The holder is shared, so each benchmark that uses it installs the key first and does not depend
// on which others ran, for instance under a filter.
void installKey()
{
    service().initialize(kKey, QStringLiteral("company"), QStringLiteral("user"));
}

// Prepares input for the decryption benchmarks, outside their timed loops. The key must be
// installed before the call.
std::vector<Json> encryptAll()
{
    const auto& schema = tripEncryptedFieldSchema();
    const auto columns = schema.topLevelFields();
    const auto nested = schema.nestedColumns();
    std::vector<Json> out;
    out.reserve(kRows);
    for (const Json& row : plainRows())
        out.push_back(fields().encryptFieldsNow(row, columns, nested));
    return out;
}

void BM_RecordLayerEncrypt(benchmark::State& state)
{
    installKey();
    // Schema and column lists are fetched once, outside the loop, so that only the work per row is
    // timed.
    const auto& schema = tripEncryptedFieldSchema();
    const auto columns = schema.topLevelFields();
    const auto nested = schema.nestedColumns();
    for (auto _ : state) {
        for (const Json& row : plainRows())
            benchmark::DoNotOptimize(fields().encryptFieldsNow(row, columns, nested));
    }
    // Items are rows, not fields, here and in the raw benchmarks, so their rates can be compared
    // directly.
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The same through the asynchronous interface the repositories call: one coroutine per row.
QCoro::Task<> encryptRowsAsync(const std::vector<Json>& rows, EncryptedColumns columns, NestedEncryptedColumns nested)
{
    for (const Json& row : rows)
        benchmark::DoNotOptimize(co_await fields().encryptRecordFields(row, columns, nested));
}

// Compared with BM_RecordLayerEncrypt, the difference is the cost of the coroutines. The task
// takes the rows by reference; plainRows() returns a static vector, which outlives it.
void BM_RecordLayerEncryptAsync(benchmark::State& state)
{
    installKey();
    const auto& schema = tripEncryptedFieldSchema();
    for (auto _ : state) {
        // Nothing in it suspends: the task has finished when the call returns.
        auto task = encryptRowsAsync(plainRows(), schema.topLevelFields(), schema.nestedColumns());
        benchmark::DoNotOptimize(task);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_RecordLayerDecrypt(benchmark::State& state)
{
    installKey();
    const std::vector<Json> encrypted = encryptAll();
    const auto& schema = tripEncryptedFieldSchema();
    for (auto _ : state) {
        // Rows arrive parsed from the wire and are decrypted in place; the copies stand for that.
        // They are kept and freed outside the timing, as the raw cipher's buffers are: freeing
        // 10,000 parsed rows is no part of decrypting them.
        state.PauseTiming();
        // Without this, later passes would find the plaintexts remembered by the first one and
        // skip the cipher.
        service().cache().clear();
        std::vector<Json> rows = encrypted;
        state.ResumeTiming();
        // Each row is moved in and the result assigned back to its place, so the loop adds no deep
        // copy of its own.
        for (Json& row : rows)
            row = fields().decryptRecordFieldsNow(std::move(row), schema);
        benchmark::DoNotOptimize(rows.data());
        state.PauseTiming();
        rows.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The envelopes of the encrypted rows, in the order the record layer meets them.
std::vector<QByteArray> envelopesOf(const std::vector<Json>& rows)
{
    const auto& schema = tripEncryptedFieldSchema();
    std::vector<QByteArray> out;
    // Same walk as in plainFields(): the top-level columns of a row, then its goods, so that equal
    // indexes mean the same field.
    for (const Json& row : rows) {
        for (const auto& column : schema.topLevelFields())
            out.push_back(QByteArray::fromStdString(row[column].get<std::string>()));
        for (const Json& item : row["goods"])
            out.push_back(QByteArray::fromStdString(item["additionalInfo"].get<std::string>()));
    }
    return out;
}

// The steps of a cold read on their own: the service's decryption of each envelope (envelope,
// Base64, cipher, UTF-8 check), without the cache or the rows.
void BM_ServiceDecrypt(benchmark::State& state)
{
    installKey();
    const std::vector<QByteArray> envelopes = envelopesOf(encryptAll());
    for (auto _ : state) {
        for (const QByteArray& envelope : envelopes)
            benchmark::DoNotOptimize(service().decryptUtf8(envelope));
    }
    // The loop runs over envelopes, several to a row, but the rate is still given in rows to match
    // the other benchmarks.
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The cache's part: each envelope looked up in vain, then remembered with its plaintext.
void BM_CacheColdFill(benchmark::State& state)
{
    installKey();
    const std::vector<QByteArray> envelopes = envelopesOf(encryptAll());
    const std::vector<QByteArray>& plaintexts = plainFields();
    // A reference to the service's own cache, the one the record layer's benchmark clears as well.
    CiphertextCache& cache = service().cache();
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass has to start empty, or the lookups would succeed from the second pass on.
        cache.clear();
        state.ResumeTiming();
        for (std::size_t i = 0; i < envelopes.size(); ++i) {
            // Built once per envelope and used for both the lookup and the insertion, so its cost
            // counts once.
            const CiphertextCache::EnvelopeKey key(envelopes[i]);
            benchmark::DoNotOptimize(cache.plaintextForUtf8(key));
            cache.rememberUtf8(plaintexts[i], key);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// A list read again: 200 rows whose fields the cache already knows (the list and detail views
// of the same rows), so no field goes through the cipher.
void BM_RecordLayerDecryptRepeated(benchmark::State& state)
{
    installKey();
    const std::vector<Json> all = encryptAll();
    // Rows 9,800 to 9,999 of the 10,000.
    const std::vector<Json> encrypted(all.end() - 200, all.end());
    const auto& schema = tripEncryptedFieldSchema();
    // An untimed pass that puts the fields of these rows into the cache. Unlike in
    // BM_RecordLayerDecrypt, the cache is not cleared afterwards.
    for (const Json& row : encrypted)
        benchmark::DoNotOptimize(fields().decryptRecordFieldsNow(row, schema));
    for (auto _ : state) {
        state.PauseTiming();
        // The timed loop moves the rows away, so every pass needs new copies, made while the clock
        // is stopped.
        std::vector<Json> rows = encrypted;
        state.ResumeTiming();
        for (Json& row : rows)
            benchmark::DoNotOptimize(fields().decryptRecordFieldsNow(std::move(row), schema));
    }
    // 200 rows per pass here, not kRows.
    state.SetItemsProcessed(state.iterations() * qint64(encrypted.size()));
}

// One field as the bare cipher leaves it: nonce, ciphertext and tag side by side, without Base64
// or JSON.
struct Sealed {
    unsigned char nonce[12];
    QByteArray ciphertext;
    unsigned char tag[16];
};

void BM_RawGcmEncrypt(benchmark::State& state)
{
    const auto& fields = plainFields();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // Sets cipher and key with no nonce yet, so the key is expanded once. The calls in the loop
    // pass null for both, which keeps them and changes only the nonce.
    EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(kKey.constData()), nullptr);
    Sealed out;
    for (auto _ : state) {
        for (const QByteArray& field : fields) {
            // A nonce must not repeat under one GCM key, so each field draws its own, and the
            // drawing is part of the measured cost.
            RAND_bytes(out.nonce, 12);
            EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, out.nonce);
            // GCM output is as long as its input, so the buffer needs no extra room and the final
            // call adds no bytes.
            out.ciphertext.resize(field.size());
            int len = 0;
            EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.ciphertext.data()), &len,
                reinterpret_cast<const unsigned char*>(field.constData()), int(field.size()));
            EVP_EncryptFinal_ex(ctx, nullptr, &len);
            // The tag can be read only after the final call has completed the encryption.
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, out.tag);
            benchmark::DoNotOptimize(out);
        }
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_RawGcmDecrypt(benchmark::State& state)
{
    const auto& fields = plainFields();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const auto* key = reinterpret_cast<const unsigned char*>(kKey.constData());
    // All fields are sealed before timing starts, each with its own nonce and tag, so the timed
    // loop only decrypts.
    std::vector<Sealed> sealed(fields.size());
    EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, nullptr);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        RAND_bytes(sealed[i].nonce, 12);
        EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, sealed[i].nonce);
        sealed[i].ciphertext.resize(fields[i].size());
        int len = 0;
        EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(sealed[i].ciphertext.data()), &len,
            reinterpret_cast<const unsigned char*>(fields[i].constData()), int(fields[i].size()));
        EVP_EncryptFinal_ex(ctx, nullptr, &len);
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, sealed[i].tag);
    }
    EVP_CIPHER_CTX_free(ctx);
    // A new context set up for decryption; as above, the key goes in once and the nonce per field.
    ctx = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, nullptr);
    QByteArray clear;
    for (auto _ : state) {
        for (Sealed& s : sealed) {
            EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, s.nonce);
            clear.resize(s.ciphertext.size());
            int len = 0;
            EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(clear.data()), &len,
                reinterpret_cast<const unsigned char*>(s.ciphertext.constData()), int(s.ciphertext.size()));
            // The expected tag has to be set before the final call, which compares it. The update
            // above has already written the clear bytes, so they count as verified only once that
            // call returns 1.
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, s.tag);
            if (EVP_DecryptFinal_ex(ctx, nullptr, &len) != 1)
                state.SkipWithError("authentication failed");
            benchmark::DoNotOptimize(clear);
        }
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

// Each group starts with the bare cipher as the baseline, followed by the layers built on it.
// Times are in milliseconds per pass over all 10,000 rows, or over 200 for the repeated read.
BENCHMARK(BM_RawGcmEncrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordLayerEncrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordLayerEncryptAsync)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawGcmDecrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServiceDecrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheColdFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordLayerDecrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordLayerDecryptRepeated)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
