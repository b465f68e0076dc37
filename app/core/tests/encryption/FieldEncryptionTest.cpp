/*
 * Takes JSON rows through record encryption and back: the columns a schema lists become envelopes
 * on writing, and reading turns them into texts and numbers again. Most tests install a key,
 * encrypt a row, empty the ciphertext cache so that the cipher has to run, then decrypt and
 * compare. Key and cache belong to the service that the field encryption works through, so
 * clearing the service changes what the next read returns. The later tests send many rows down the
 * same path from several threads, once with the key dropped while they run.
 */
#include "EncryptionTestKeys.h"

#include "core/runtime/AppErrors.h"
#include "core/encryption/EncryptedNumberConverter.h"
#include "core/encryption/EncryptedStringConverter.h"
#include "core/encryption/FieldEncryption.h"
#include "domain/fleet/FleetRows.h"
#include "domain/workers/Worker.h"
#include "testing/RunTask.h"
#include "work_orders/records/TripRows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace quorvane;
using quorvane::testing::runTask;
using quorvane::testing::testKey;

namespace {

class FieldEncryptionTest : public ::testing::Test {
protected:
    // Must stay declared before `fields`, which is built from it: members are constructed in this
    // order and destroyed in reverse.
    EncryptionService service;
    FieldEncryption fields{service};

    // Not called by the fixture itself, so a test starts without a key. It may be called again to
    // put this company's key back after another one was loaded.
    void install() { service.initialize(testKey(), u"company"_qs, u"user"_qs); }
    // Needs a JSON string: get<std::string>() throws on a number or null, so a price that was left
    // unencrypted fails the test here.
    QString plaintextOf(const Json& value) { return service.decryptNow(QString::fromStdString(value.get<std::string>())); }
    // Passes the nested columns as well; the tests that call encryptRecordFields directly leave
    // them out and cover top-level fields only.
    Json encrypt(const Json& row, const EncryptedFieldSchema& schema)
    {
        return runTask(fields.encryptRecordFields(row, schema.topLevelFields(), schema.nestedColumns()));
    }
};

TEST_F(FieldEncryptionTest, RowWithoutListedValuesNeedsNoKey)
{
    // A null phone gives nothing to encrypt, so the call succeeds without a key. The next test
    // puts a text in the same column and the write throws.
    const Json row = {{"id", "w1"}, {"phone", nullptr}};
    EXPECT_EQ(runTask(fields.encryptRecordFields(row, workerEncryptedFieldSchema().topLevelFields())), row);
}

TEST_F(FieldEncryptionTest, WithoutKeyWritingFailsAndReadingLeavesEnvelopes)
{
    const Json row = {{"id", "w1"}, {"phone", "+359 888"}};
    try {
        runTask(fields.encryptRecordFields(row, workerEncryptedFieldSchema().topLevelFields()));
        // Reached only when the write returned normally, which would mean that a row had passed
        // without being encrypted.
        FAIL() << "no failure";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), u"Encryption is not ready. Please retry the save."_qs);
    }
    install();
    const Json encrypted = encrypt(row, workerEncryptedFieldSchema());
    // Reading is more lenient than writing: with the key gone it does not throw but hands the row
    // back with its envelope untouched.
    service.clear();
    EXPECT_EQ(runTask(fields.decryptRecordFields(encrypted, workerEncryptedFieldSchema())), encrypted);
}

TEST_F(FieldEncryptionTest, TripRowRoundTripsWithNumbersAndNestedGoods)
{
    install();
    // One row with the cases that differ: a float, an integer, a null, an unlisted column, and
    // goods where one item lacks the listed field and another is null.
    const Json row = {{"id", "t1"}, {"customer_name", "Acme"}, {"client_price", 1500.0}, {"supplier_price", 900},
        {"forwarder_profit", nullptr}, {"trip_number", "202501-00001"},
        {"goods", Json::array({{{"additionalInfo", "fragile"}}, {{"additionalInfo", "top"}}, {{"weight", 5}}, nullptr})}};
    const Json encrypted = encrypt(row, tripEncryptedFieldSchema());
    // A number is encrypted as its JSON text, so 1500.0 keeps its fraction and 900 has none. Both
    // still read back as doubles below.
    EXPECT_EQ(plaintextOf(encrypted["client_price"]), u"1500.0"_qs);
    EXPECT_EQ(plaintextOf(encrypted["supplier_price"]), u"900"_qs);
    EXPECT_TRUE(encrypted["forwarder_profit"].is_null());
    EXPECT_EQ(encrypted["trip_number"], "202501-00001");
    EXPECT_EQ(plaintextOf(encrypted["goods"][0]["additionalInfo"]), u"fragile"_qs);
    // Items with nothing to encrypt keep their content and their place in the array, so the
    // indexes of the others do not shift.
    EXPECT_EQ(encrypted["goods"][2], row["goods"][2]);
    EXPECT_TRUE(encrypted["goods"][3].is_null());

    // plaintextOf has already decrypted some of these envelopes; with the cache emptied, the read
    // below cannot be answered from what that left behind.
    service.cache().clear();
    const Json decrypted = runTask(fields.decryptRecordFields(encrypted, tripEncryptedFieldSchema()));
    EXPECT_EQ(decrypted["customer_name"], "Acme");
    // The type is checked apart from the value, because a JSON integer 1500 would pass the
    // comparison on the next line too.
    EXPECT_TRUE(decrypted["client_price"].is_number_float());
    EXPECT_EQ(decrypted["client_price"].get<double>(), 1500.0);
    EXPECT_EQ(decrypted["supplier_price"].get<double>(), 900.0);
    ASSERT_EQ(decrypted["goods"].size(), 4u);
    EXPECT_EQ(decrypted["goods"][0]["additionalInfo"], "fragile");
    EXPECT_EQ(decrypted["goods"][1]["additionalInfo"], "top");
    EXPECT_TRUE(decrypted["goods"][3].is_null());
}

TEST_F(FieldEncryptionTest, NumberColumnsReadPlainTextsAndUnparsablePlaintextsAsZero)
{
    install();
    // A plain "12.5" is parsed, while a plain "n/a" and an envelope holding "not a number" both
    // give 0.0. An envelope that cannot be decrypted is another matter: it stays as stored.
    const Json row = {{"client_price", "12.5"}, {"supplier_price", "n/a"},
        {"forwarder_profit", service.encryptNow(u"not a number"_qs).toStdString()}};
    const Json decrypted = runTask(fields.decryptRecordFields(row, tripEncryptedFieldSchema()));
    EXPECT_EQ(decrypted["client_price"].get<double>(), 12.5);
    EXPECT_EQ(decrypted["supplier_price"].get<double>(), 0.0);
    EXPECT_EQ(decrypted["forwarder_profit"].get<double>(), 0.0);
}

// Number columns are read from the row's UTF-8 bytes; they must come out as the text's own
// reading does, stored plain or encrypted alike.
TEST_F(FieldEncryptionTest, NumberColumnsReadAsTheirTextReadsThemPlainOrEncrypted)
{
    install();
    const QString nbsp(QChar(0x00A0));
    // The last three texts sit at the length limit: 62 digits, a plus sign with 63 digits (64
    // characters), and 64 digits. The no-break space and U+0661 take two bytes each in UTF-8 and
    // U+FEFF takes three, so a reader that works on bytes must treat them as the text reader does.
    const QString texts[] = {u"12.5"_qs, u"  \t+7 \r\n"_qs, u"-0.25"_qs, u"1e3"_qs, u"+"_qs, u""_qs, u" "_qs, u"++1"_qs,
        u"1,5"_qs, u"12.5x"_qs, nbsp + u"42"_qs + nbsp, QChar(0xFEFF) + u"3"_qs, u"\u0661"_qs,
        QString(62, u'1'), u"+"_qs + QString(63, u'1'), QString(64, u'1')};
    for (const QString& text : texts) {
        // Taken from the text reader itself, so the loop proves that both readers agree, not that
        // either is right. No value counts as 0.0, which is what a number column shows for it.
        const std::optional<double> expected = parseRealText(text);
        for (const bool encrypted : {false, true}) {
            const std::string stored = (encrypted ? service.encryptNow(text) : text).toStdString();
            const Json decrypted = runTask(fields.decryptRecordFields(Json{{"client_price", stored}},
                tripEncryptedFieldSchema()));
            EXPECT_EQ(decrypted["client_price"], Json(expected.value_or(0.0))) << text.toStdString() << encrypted;
        }
    }
    // Fixed answers to back up the loop: no-break spaces are trimmed, 63 digits are still read,
    // and 64 give no value.
    EXPECT_EQ(parseRealText(nbsp + u"42"_qs + nbsp), 42.0);
    EXPECT_EQ(parseRealText(QString(63, u'1')), std::stod(std::string(63, '1')));
    EXPECT_EQ(parseRealText(QString(64, u'1')), std::nullopt);
}

TEST_F(FieldEncryptionTest, UndecryptableValuesStayWhileOthersAreDecrypted)
{
    install();
    // Makes an envelope under another key, then installs the first key again. That has to happen
    // before the row is built, since job_title must be encrypted with the key that will read it.
    const QString foreign = [&] {
        service.initialize(testKey(0x33), u"other"_qs, u"user"_qs);
        QString envelope = service.encryptNow(u"theirs"_qs);
        install();
        return envelope;
    }();
    const Json row = {{"phone", "{looks like json"}, {"email", foreign.toStdString()},
        {"job_title", service.encryptNow(u"Driver"_qs).toStdString()}};
    const Json decrypted = runTask(fields.decryptRecordFields(row, workerEncryptedFieldSchema()));
    EXPECT_EQ(decrypted["phone"], "{looks like json");
    EXPECT_EQ(decrypted["email"], row["email"]);
    EXPECT_EQ(decrypted["job_title"], "Driver");
}

TEST_F(FieldEncryptionTest, AnEnvelopeGivenForWritingIsEncryptedAgainFromItsPlaintext)
{
    install();
    const QString first = service.encryptNow(u"LZ123"_qs);
    const Json encrypted = encrypt(Json{{"vin", first.toStdString()}}, truckEncryptedFieldSchema());
    // A new envelope shows that the value was not just passed through. The next check shows that
    // it was not wrapped twice, as decrypting once would then give the first envelope instead of
    // "LZ123".
    EXPECT_NE(QString::fromStdString(encrypted["vin"].get<std::string>()), first);
    EXPECT_EQ(plaintextOf(encrypted["vin"]), u"LZ123"_qs);
}

// Records are built from decrypted rows and written through the record encryption, so their
// converters hold plaintexts and never touch the cipher or the cache.
TEST_F(FieldEncryptionTest, ConvertersReadDecryptedRowsAsTheyAre)
{
    install();
    const EncryptedFieldSchema schema{{"email"}, {"client_price"}, {}, {}};
    const Json encrypted = encrypt(Json{{"email", "a@b.bg"}, {"client_price", 1500.0}}, schema);
    const Json decrypted = runTask(fields.decryptRecordFields(encrypted, schema));
    EXPECT_EQ(EncryptedStringConverter::fromJson(decrypted["email"]), u"a@b.bg"_qs);
    EXPECT_EQ(EncryptedNumberConverter::fromJson(decrypted["client_price"]), 1500.0);
    EXPECT_EQ(EncryptedStringConverter::toJson(u"a@b.bg"_qs), "a@b.bg");
    EXPECT_EQ(EncryptedNumberConverter::toJson(1500.0), Json(1500.0));

    // An envelope that did not decrypt stays as stored: a text as it is, no number.
    const std::string envelope = encrypted["email"].get<std::string>();
    EXPECT_EQ(EncryptedStringConverter::fromJson(encrypted["email"]), QString::fromStdString(envelope));
    EXPECT_EQ(EncryptedNumberConverter::fromJson(encrypted["client_price"]), std::nullopt);

    // A number in a text column is read as its text, while null stays apart as no value.
    EXPECT_EQ(EncryptedStringConverter::fromJson(Json(42)), u"42"_qs);
    EXPECT_EQ(EncryptedStringConverter::fromJson(Json(nullptr)), std::nullopt);
    EXPECT_EQ(EncryptedStringConverter::toJson(std::nullopt), Json(nullptr));
    EXPECT_EQ(EncryptedNumberConverter::fromJson(Json("7.25")), 7.25);
    // Unlike record decryption, which turns unparsable text into 0.0, the converter reports that
    // there is no number.
    EXPECT_EQ(EncryptedNumberConverter::fromJson(Json("seven")), std::nullopt);
    EXPECT_EQ(EncryptedNumberConverter::fromJson(Json(true)), std::nullopt);
    EXPECT_EQ(EncryptedNumberConverter::toJson(std::nullopt), Json(nullptr));
    EXPECT_EQ(EncryptedNumberConverter::toJson(3.5), Json(3.5));
}

// Each holder has its own key, epoch and cache: what one decrypted is not known to another, and
// clearing one leaves the other's key and cache alone.
TEST_F(FieldEncryptionTest, TwoHoldersKeepTheirKeysAndCachesApart)
{
    install();
    EncryptionService otherService;
    FieldEncryption other(otherService);
    otherService.initialize(testKey(0x33), u"company-b"_qs, u"user-b"_qs);
    const Json mine = encrypt(Json{{"phone", "+359 888"}}, workerEncryptedFieldSchema());
    // Decrypting the single phone value leaves one entry in this holder's cache, which the size
    // check below counts.
    ASSERT_EQ(runTask(fields.decryptRecordFields(mine, workerEncryptedFieldSchema()))["phone"], "+359 888");
    EXPECT_EQ(service.cache().size(), 1u);
    // The other key cannot open the envelope, so the whole row comes back unchanged and the
    // failure adds nothing to that holder's cache.
    EXPECT_EQ(runTask(other.decryptRecordFields(mine, workerEncryptedFieldSchema())), mine);
    EXPECT_EQ(otherService.cache().size(), 0u);

    // Read before the clear, so that the comparison at the end would notice if clearing one holder
    // moved the other's epoch.
    const std::int64_t otherEpoch = otherService.keyEpoch();
    service.clear();
    EXPECT_EQ(service.cache().size(), 0u);
    EXPECT_TRUE(otherService.hasKey());
    EXPECT_EQ(otherService.keyEpoch(), otherEpoch);
}

TEST_F(FieldEncryptionTest, RowsListingTheirMembersInOtherOrdersDecryptAlike)
{
    install();
    const Json first = encrypt({{"customer_name", "Acme"}, {"driver_name", "Ivan"}, {"client_price", 10.5},
                                   {"goods", Json::array({{{"additionalInfo", "a"}}, {{"additionalInfo", "b"}}})}},
        tripEncryptedFieldSchema());
    // Differs from the first row in more than order: it has an id, a single goods item, and an
    // unlisted weight beside the listed text. The third row has just one listed column.
    const Json second = encrypt({{"client_price", 7.0}, {"goods", Json::array({{{"weight", 1}, {"additionalInfo", "c"}}})},
                                    {"driver_name", "Maria"}, {"id", "x"}, {"customer_name", "Beta"}},
        tripEncryptedFieldSchema());
    const Json third = encrypt({{"driver_name", "Petar"}}, tripEncryptedFieldSchema());
    // In the second round the full first row is read after the one-column third row, so anything
    // carried over from a row of another shape would show up as a wrong value.
    for (int round = 0; round < 2; ++round) {
        service.cache().clear();
        const Json a = fields.decryptRecordFieldsNow(first, tripEncryptedFieldSchema());
        const Json b = fields.decryptRecordFieldsNow(second, tripEncryptedFieldSchema());
        const Json c = fields.decryptRecordFieldsNow(third, tripEncryptedFieldSchema());
        EXPECT_EQ(a["customer_name"], "Acme");
        EXPECT_EQ(a["driver_name"], "Ivan");
        EXPECT_EQ(a["client_price"].get<double>(), 10.5);
        EXPECT_EQ(a["goods"][1]["additionalInfo"], "b");
        EXPECT_EQ(b["customer_name"], "Beta");
        EXPECT_EQ(b["driver_name"], "Maria");
        EXPECT_EQ(b["client_price"].get<double>(), 7.0);
        EXPECT_EQ(b["goods"][0]["additionalInfo"], "c");
        EXPECT_EQ(b["goods"][0]["weight"], 1);
        // Compares the whole row: listed columns that the row lacks must not be added to it.
        EXPECT_EQ(c, Json({{"driver_name", "Petar"}}));
    }
}

TEST_F(FieldEncryptionTest, AnEnvelopeTwiceInOneRowAndABrokenOneBesideIt)
{
    install();
    Json row = encrypt({{"customer_name", "Acme"}, {"supplier_price", 12.0}}, tripEncryptedFieldSchema());
    // Puts the very same envelope in two columns; both must receive the plaintext.
    row["driver_name"] = row["customer_name"];
    std::string broken = row["supplier_price"].get<std::string>();
    // Swaps one character for a different one: 'A' becomes 'B' and anything else becomes 'A', so
    // the envelope is sure to change while its length stays the same.
    broken[broken.size() - 12] = broken[broken.size() - 12] == 'A' ? 'B' : 'A';
    row["client_price"] = broken;
    service.cache().clear();
    const Json decrypted = fields.decryptRecordFieldsNow(row, tripEncryptedFieldSchema());
    EXPECT_EQ(decrypted["customer_name"], "Acme");
    EXPECT_EQ(decrypted["driver_name"], "Acme");
    EXPECT_EQ(decrypted["supplier_price"].get<double>(), 12.0);
    EXPECT_EQ(decrypted["client_price"], broken);
    // A failed envelope must leave no cache entry, or a later read could take that entry for its
    // plaintext.
    EXPECT_EQ(service.cache().plaintextFor(QString::fromStdString(broken)), std::nullopt);
}

TEST_F(FieldEncryptionTest, ValuesThatFailOnlyOnceDecipheredLeaveTheOthersTheirOwnPlaintexts)
{
    install();
    const auto& schema = tripEncryptedFieldSchema();
    Json row = encrypt({{"contractor_email", "dispatch@carrier.bg"}, {"customer_name", "Acme"}, {"supplier_price", 12.5}},
        schema);
    // Deciphered, then refused: clear bytes that are no UTF-8, and a tag that does not verify.
    const std::string notUtf8 = quorvane::testing::envelopeOfBytes(testKey(), "\xff\xfe\xfd").toStdString();
    // Starts from a copy of a good envelope, so the altered character is its only difference from
    // the one in customer_name.
    std::string forged = row["customer_name"].get<std::string>();
    forged[forged.size() - 5] = forged[forged.size() - 5] == 'A' ? 'B' : 'A';
    // Each in front of a value that decrypts, in the order the row is worked through.
    row["contractor_phone"] = notUtf8;
    row["supplier_contractor_name"] = forged;
    service.cache().clear();
    // The first pass starts with an empty cache. The second finds the good values there and must
    // refuse the two bad ones again, without shifting a plaintext into a neighbouring column.
    for (const char* pass : {"cold", "cached"}) {
        const Json decrypted = fields.decryptRecordFieldsNow(row, schema);
        EXPECT_EQ(decrypted["contractor_phone"], notUtf8) << pass;
        EXPECT_EQ(decrypted["contractor_email"], "dispatch@carrier.bg") << pass;
        EXPECT_EQ(decrypted["supplier_contractor_name"], forged) << pass;
        EXPECT_EQ(decrypted["customer_name"], "Acme") << pass;
        EXPECT_EQ(decrypted["supplier_price"].get<double>(), 12.5) << pass;
    }
    EXPECT_EQ(service.cache().plaintextFor(QString::fromStdString(notUtf8)), std::nullopt);
    EXPECT_EQ(service.cache().plaintextFor(QString::fromStdString(forged)), std::nullopt);
}

// Rows for the threaded tests: more fields than the cache holds, so that threads both find each
// other's entries and evict them.
std::vector<Json> manyTripRows(FieldEncryption& fields, int count)
{
    std::vector<Json> rows;
    const auto& schema = tripEncryptedFieldSchema();
    // All the values of a row are derived from its index, which lets isPlainRow work out the
    // expected content without keeping the original rows.
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        const Json row = {{"id", n}, {"customer_name", "Customer " + n}, {"client_price", 100.0 + i},
            {"goods", Json::array({{{"additionalInfo", "info " + n}}})}};
        rows.push_back(fields.encryptFieldsNow(row, schema.topLevelFields(), schema.nestedColumns()));
    }
    return rows;
}

// For i = 7 this expects "Customer 7", 107.0 and "info 7", so a value that slipped in from another
// row is noticed.
bool isPlainRow(const Json& row, int i)
{
    const std::string n = std::to_string(i);
    return row["customer_name"] == "Customer " + n && row["client_price"] == 100.0 + i
        && row["goods"][0]["additionalInfo"] == "info " + n;
}

TEST_F(FieldEncryptionTest, RowsAndValuesDecryptOnSeveralThreadsAtOnce)
{
    install();
    // Customer, price and goods text make three envelopes a row, 6000 in all.
    constexpr int kRows = 2000;
    const std::vector<Json> rows = manyTripRows(fields, kRows);
    service.cache().clear();
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // `t` is captured by value because the loop goes on changing it while the thread runs; the
        // rest is shared by reference and outlives the joins.
        threads.emplace_back([&, t] {
            // 7 and 2000 share no factor, so each thread visits every row exactly once. Thread 1,
            // for example, goes through 501, 508, 515 and so on.
            for (int i = 0; i < kRows; ++i) {
                // Each thread its own order.
                const int n = (i * 7 + t * 501) % kRows;
                if (!isPlainRow(fields.decryptRecordFieldsNow(rows[std::size_t(n)], tripEncryptedFieldSchema()), n))
                    ++wrong;
                // Reads the same envelope once more as a single value, so that row reads and value
                // reads compete for one cache.
                const QString envelope = QString::fromStdString(rows[std::size_t(n)]["customer_name"].get<std::string>());
                if (service.decryptNow(envelope) != QStringLiteral("Customer %1").arg(n))
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    // Safe to compare exactly once the threads are joined: with far more values than places,
    // eviction must leave the cache full but not above its limit.
    EXPECT_EQ(service.cache().size(), CiphertextCache::kMaxEntries);
}

TEST_F(FieldEncryptionTest, AKeyDroppedWhileThreadsDecryptLeavesNothingOfItsPlaintextsBehind)
{
    install();
    constexpr int kRows = 1500;
    const std::vector<Json> rows = manyTripRows(fields, kRows);
    service.cache().clear();
    // Raised at the end of an iteration, so it counts rows that were read completely, summed over
    // the three threads.
    std::atomic<int> started = 0;
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRows; ++i) {
                const int n = (i + t * 499) % kRows;
                const Json& stored = rows[std::size_t(n)];
                const Json row = fields.decryptRecordFieldsNow(stored, tripEncryptedFieldSchema());
                // Each value decrypted with the key, or left as stored once it is gone (the
                // caller's epoch check tells the row apart); never anything else.
                const Json plain = {{"customer_name", "Customer " + std::to_string(n)}, {"client_price", 100.0 + n}};
                // Each column is judged by itself, because the key may go between two values of
                // one row and leave it partly decrypted.
                for (const char* column : {"customer_name", "client_price"}) {
                    if (row[column] != plain[column] && row[column] != stored[column])
                        ++wrong;
                }
                const Json& info = row["goods"][0]["additionalInfo"];
                if (info != "info " + std::to_string(n) && info != stored["goods"][0]["additionalInfo"])
                    ++wrong;
                ++started;
            }
        });
    }
    // Holds the clear back until 50 of the 4500 reads are done, so the key has been in real use
    // before it is dropped.
    while (started.load() < 50)
        std::this_thread::yield();
    service.clear();
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    // Checked after the joins, since a thread may have deciphered a value just before the clear.
    // Storing it afterwards would leave a plaintext in the cache, and the size would not be 0.
    EXPECT_EQ(service.cache().size(), 0u);
}

TEST_F(FieldEncryptionTest, ValueTextsOfNumbersAndOtherValues)
{
    // This is the text that ends up inside an envelope: the trip row test finds the same "1500.0"
    // there. Arrays are written without spaces.
    EXPECT_EQ(FieldEncryption::valueText(Json(1500.0)), u"1500.0"_qs);
    EXPECT_EQ(FieldEncryption::valueText(Json(12.5)), u"12.5"_qs);
    EXPECT_EQ(FieldEncryption::valueText(Json(-3)), u"-3"_qs);
    EXPECT_EQ(FieldEncryption::valueText(Json(true)), u"true"_qs);
    EXPECT_EQ(FieldEncryption::valueText(Json::array({1, 2})), u"[1,2]"_qs);
}

} // namespace
