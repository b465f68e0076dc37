/*
 * Exercises the service that holds one company key and turns text into JSON envelopes and back. A
 * test installs a key, encrypts, then changes the envelope, the key or the owner and checks which
 * error type and message come out. Two kinds of failure are kept apart: text that is not a
 * well-formed envelope, and a well-formed one whose tag does not match. The key epoch, a counter
 * of key changes, is checked along with them.
 */
#include "EncryptionTestKeys.h"

#include "core/runtime/AppErrors.h"
#include "core/encryption/AesGcmCipher.h"
#include "core/encryption/EncryptionErrors.h"
#include "core/runtime/Json.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvane;
using quorvane::testing::runTask;
using quorvane::testing::testKey;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with a service that has no
// key until install() runs.
class EncryptionServiceTest : public ::testing::Test {
protected:
    EncryptionService service;

    void install(char fill = 0x11) { service.initialize(testKey(fill), u"company-a"_qs, u"user-a"_qs); }

    // Only `Error` and types derived from it are caught; another exception escapes and fails the
    // test. An action that does not throw yields a marker text, which then differs from the
    // expected message.
    template<typename Error>
    static QString failureOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const Error& error) {
            return QString::fromUtf8(error.what());
        }
        return QStringLiteral("<no failure>");
    }
};

Json envelopeJson(const QString& envelope)
{
    return parseJson(envelope.toUtf8());
}

TEST_F(EncryptionServiceTest, EnvelopeHasTheThreeMembersInOrderAndRoundTrips)
{
    install();
    // The empty text, ASCII, Cyrillic with escaped quotes, and a leading byte order mark, which a
    // UTF-8 decoder may drop.
    for (const QString& plaintext : {QString(), u"BG123456789"_qs, u"Иван Петров, ул. \"Шипка\" 5"_qs,
             QString(QChar(0xFEFF)) + u"leading mark"_qs}) {
        const QString envelope = service.encryptNow(plaintext);
        const Json json = envelopeJson(envelope);
        ASSERT_EQ(json.size(), 3u);
        // An object sorted by key would begin with "ct", so this also depends on Json keeping the
        // order of the text.
        EXPECT_EQ(json.begin().key(), "v");
        EXPECT_EQ(json["v"], "v1");
        EXPECT_FALSE(envelope.contains(u' '));
        const QByteArray iv = QByteArray::fromBase64(QByteArray::fromStdString(json["iv"].get<std::string>()));
        const QByteArray ct = QByteArray::fromBase64(QByteArray::fromStdString(json["ct"].get<std::string>()));
        EXPECT_EQ(iv.size(), 12);
        // GCM adds no padding: the sealed text is as long as the UTF-8 bytes, not the characters,
        // plus the 16-byte tag. The empty text therefore gives 16 bytes.
        EXPECT_EQ(ct.size(), plaintext.toUtf8().size() + 16);
        EXPECT_EQ(service.decryptNow(envelope), plaintext);
        EXPECT_TRUE(isEncryptedEnvelope(envelope));
    }
}

TEST_F(EncryptionServiceTest, EqualPlaintextsGetFreshNonces)
{
    install();
    const QString first = service.encryptNow(u"same"_qs);
    const QString second = service.encryptNow(u"same"_qs);
    EXPECT_NE(first, second);
    EXPECT_EQ(runTask(service.decryptEnvelope(first)), u"same"_qs);
    EXPECT_EQ(runTask(service.decryptEnvelope(second)), u"same"_qs);
}

TEST_F(EncryptionServiceTest, KeyOfWrongLengthChangesNothing)
{
    install();
    const auto epoch = service.keyEpoch();
    // One byte short, one byte long, and empty.
    for (int length : {31, 33, 0}) {
        EXPECT_EQ(failureOf<std::invalid_argument>(
                      [&] { service.initialize(QByteArray(length, 'x'), u"company-b"_qs, u"user-b"_qs); }),
            u"Company key must be 256 bits (32 bytes)"_qs);
    }
    // The length has to be checked before anything is stored: epoch, key and owner all stay those
    // of the first install.
    EXPECT_EQ(service.keyEpoch(), epoch);
    EXPECT_EQ(service.copyKeyBytes(), testKey());
    EXPECT_TRUE(service.holdsKeyFor(u"company-a"_qs, u"user-a"_qs));
}

TEST_F(EncryptionServiceTest, EpochCountsEveryChangeAndClearWipesTheKey)
{
    const auto start = service.keyEpoch();
    service.clear();
    // Clearing counts as a change even when no key was held.
    EXPECT_EQ(service.keyEpoch(), start + 1);
    install();
    install(0x22);
    // One clear and two installs; a new key for the same owner counts too.
    EXPECT_EQ(service.keyEpoch(), start + 3);
    EXPECT_TRUE(service.holdsKeyFor(u"company-a"_qs, u"user-a"_qs));
    EXPECT_FALSE(service.holdsKeyFor(u"company-a"_qs, u"user-b"_qs));

    // Taken while the key is held and read again after clear(), so it has to refer to the
    // service's own bytes, and clear() has to zero them in place.
    const auto storage = service.keyStorageForTesting();
    EXPECT_TRUE(std::any_of(storage.begin(), storage.end(), [](unsigned char b) { return b != 0; }));
    service.clear();
    EXPECT_TRUE(std::all_of(storage.begin(), storage.end(), [](unsigned char b) { return b == 0; }));
    EXPECT_FALSE(service.hasKey());
    EXPECT_EQ(service.userId(), std::nullopt);
    EXPECT_EQ(service.companyId(), std::nullopt);
    EXPECT_EQ(service.copyKeyBytes(), std::nullopt);
}

TEST_F(EncryptionServiceTest, CopyOfTheKeyIsIndependent)
{
    install();
    QByteArray copy = *service.copyKeyBytes();
    copy[0] = 'z';
    EXPECT_EQ(service.copyKeyBytes(), testKey());
}

TEST_F(EncryptionServiceTest, StateErrorsWithoutKeyAndAfterEpochChange)
{
    EXPECT_EQ(failureOf<StateError>([&] { service.encryptNow(u"x"_qs); }),
        u"EncryptionService not initialized. Call initialize() first."_qs);
    install();
    const QString envelope = service.encryptNow(u"x"_qs);
    service.clear();
    EXPECT_EQ(failureOf<StateError>([&] { service.decryptNow(envelope); }),
        u"EncryptionService not initialized. Call initialize() first."_qs);
    // Read after the clear, so the install that follows moves the service one past it, as if a key
    // arrived while an operation was under way.
    const auto epoch = service.keyEpoch();
    install();
    EXPECT_EQ(failureOf<StateError>([&] { service.checkKeyEpoch(epoch); }),
        u"Encryption key changed during cryptographic operation"_qs);
}

TEST_F(EncryptionServiceTest, MalformedEnvelopesFailWithTheirFormatMessage)
{
    install();
    // The order of the checks shows here: the version is judged before iv and ct are looked for,
    // and valid JSON that is not an object counts as not JSON. In the "too short" case 16 digits
    // decode to a full 12-byte nonce, but 4 digits decode to 3 bytes, fewer than the tag needs.
    const struct {
        QString envelope;
        QString message;
    } cases[] = {
        {u"{not json"_qs, u"Invalid ciphertext format: not valid JSON"_qs},
        {u"[1,2]"_qs, u"Invalid ciphertext format: not valid JSON"_qs},
        {u"{\"iv\":\"AAAA\",\"ct\":\"AAAA\"}"_qs, u"Unsupported encryption version: null"_qs},
        {u"{\"v\":\"v2\",\"iv\":\"AAAA\",\"ct\":\"AAAA\"}"_qs, u"Unsupported encryption version: v2"_qs},
        {u"{\"v\":\"v1\",\"ct\":\"AAAA\"}"_qs, u"Invalid ciphertext format: missing iv or ct"_qs},
        {u"{\"v\":\"v1\",\"iv\":\"AAAAAAAAAAAAAAAA\",\"ct\":\"AAAA\"}"_qs, u"Invalid ciphertext: too short"_qs},
        {u"{\"v\":\"v1\",\"iv\":\"@@@\",\"ct\":\"AAAA\"}"_qs, u"Invalid ciphertext format: malformed Base64"_qs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf<EncryptionFormatError>([&] { service.decryptNow(c.envelope); }), c.message) << c.envelope.toStdString();
}

TEST_F(EncryptionServiceTest, PlaintextsOfEveryLengthRoundTrip)
{
    install();
    // Sealed texts whose Base64 ends in each padding, and spans several runs of 16 digits.
    for (int length = 0; length <= 100; ++length) {
        // Lengths 0, 1 and 2 seal to 16, 17 and 18 bytes, whose Base64 ends in two, one and no
        // padding signs; the pattern then repeats.
        const QByteArray plaintext(length, char('a' + length % 26));
        EXPECT_EQ(service.decryptUtf8(service.encryptUtf8(plaintext)), plaintext) << length;
    }
}

TEST_F(EncryptionServiceTest, EveryByteOutsideTheAlphabetIsMalformedWhereverItStands)
{
    install();
    const QByteArray envelope = service.encryptUtf8(QByteArray(60, 'z'));
    // Skips the six characters of the member name, colon and opening quote to reach the first
    // digit.
    const qsizetype ct = envelope.indexOf("\"ct\":\"") + 6;
    // Index of the closing quote. The 60 + 16 = 76 sealed bytes give 104 characters ending in
    // "==". The digit just before that padding carries unused bits, so changing it could leave the
    // decoded bytes alike; none of the places below is that digit.
    const qsizetype ctEnd = envelope.size() - 2;
    const QByteArrayView alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Digits in the first run, in the last run of sixteen, among the last few and of the nonce.
    for (const qsizetype at : {ct, ct + 9, ct + 31, ctEnd - 7, ctEnd - 5, qsizetype(17)}) {
        for (int byte = 0; byte < 256; ++byte) {
            // The unchanged envelope would decrypt.
            if (char(byte) == envelope[at])
                continue;
            QByteArray changed = envelope;
            changed[at] = char(byte);
            // Before a "/" a backslash is JSON's escape of "/": the text is then a well-formed
            // envelope one digit shorter, which may fail either way.
            if (byte == '\\' && changed[at + 1] == '/')
                continue;
            // Another digit still decodes, but to different bytes, so the tag must fail; any other
            // byte must already fail as format.
            const bool digit = alphabet.contains(char(byte));
            try {
                service.decryptUtf8(changed);
                ADD_FAILURE() << "decrypted with byte " << byte << " at " << at;
            } catch (const CipherAuthenticationError&) {
                EXPECT_TRUE(digit) << byte << " at " << at;
            } catch (const EncryptionFormatError&) {
                EXPECT_FALSE(digit) << byte << " at " << at;
            }
        }
    }
}

TEST_F(EncryptionServiceTest, AnotherCompanysKeyOrAChangedByteFailsAuthentication)
{
    install(0x11);
    const QString envelope = service.encryptNow(u"secret"_qs);
    install(0x22);
    EXPECT_THROW(service.decryptNow(envelope), CipherAuthenticationError);

    install(0x11);
    Json json = envelopeJson(envelope);
    QByteArray ct = QByteArray::fromBase64(QByteArray::fromStdString(json["ct"].get<std::string>()));
    // One bit is flipped in the decoded bytes and the envelope built anew, so JSON and Base64 stay
    // valid and only the tag can object.
    ct[0] = char(ct[0] ^ 1);
    json["ct"] = ct.toBase64().toStdString();
    EXPECT_THROW(service.decryptNow(QString::fromStdString(json.dump())), CipherAuthenticationError);
}

TEST_F(EncryptionServiceTest, EnvelopeWithSpacesAndOtherMemberOrderStillDecrypts)
{
    install();
    const Json json = envelopeJson(service.encryptNow(u"spaced"_qs));
    const QString reordered = QStringLiteral("{ \"ct\": \"%1\", \"iv\": \"%2\", \"v\": \"v1\" }")
                                  .arg(QString::fromStdString(json["ct"].get<std::string>()),
                                      QString::fromStdString(json["iv"].get<std::string>()));
    EXPECT_EQ(service.decryptNow(reordered), u"spaced"_qs);
}

TEST_F(EncryptionServiceTest, ClearBytesThatAreNotUtf8FailAsFormat)
{
    install();
    // Sealed under the installed key, so authentication succeeds and the UTF-8 check is what
    // fails.
    const QString envelope = quorvane::testing::envelopeOfBytes(testKey(), "\xff\xfe");
    EXPECT_EQ(failureOf<EncryptionFormatError>([&] { service.decryptNow(envelope); }),
        u"Invalid plaintext: not valid UTF-8"_qs);
}

TEST(EnvelopeTest, RecognisesOnlyObjectsWithTheThreeMembers)
{
    EXPECT_FALSE(isEncryptedEnvelope(u"{}"));
    EXPECT_FALSE(isEncryptedEnvelope(u"{\"v\":\"v1\"}"));
    EXPECT_FALSE(isEncryptedEnvelope(u"{not json"));
    // All three members are there, but the leading space is enough for a no.
    EXPECT_FALSE(isEncryptedEnvelope(u" {\"v\":1,\"iv\":2,\"ct\":3}"));
    EXPECT_FALSE(isEncryptedEnvelope(u"plain text"));
    // Only the presence of the members counts, not the type of their values.
    EXPECT_TRUE(isEncryptedEnvelope(u"{\"v\":1,\"iv\":null,\"ct\":[]}"));
}

} // namespace
