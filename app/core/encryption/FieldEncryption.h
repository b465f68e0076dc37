#pragma once

#include "core/encryption/EncryptedFieldSchema.h"
#include "core/runtime/Json.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

class AccountScope;
class BackendClient;
class CiphertextCache;
class EncryptionService;

// The plaintexts of a batch of envelopes (FieldEncryption::decryptEnvelopesNow), wiped when
// cleared or destroyed.
class DecryptedTexts {
public:
    DecryptedTexts() = default;
    DecryptedTexts(const DecryptedTexts&) = delete;
    DecryptedTexts& operator=(const DecryptedTexts&) = delete;
    ~DecryptedTexts();
    void clear();
    // The plaintext of the i-th envelope given; none for one that did not decrypt.
    std::optional<QByteArrayView> plaintext(std::size_t i) const;

private:
    friend class FieldEncryption;
    QByteArray m_bytes;
    std::vector<std::pair<qsizetype, qsizetype>> m_at;
};

// Encryption of the sensitive columns of backend rows. Writers replace the listed columns by
// envelopes; readers replace envelopes by plaintexts. Both go through the service's ciphertext
// cache, so that an unchanged value is decrypted once. Every operation returns a new row and
// leaves the given one alone.
//
// One instance works for the application's key holder (fieldEncryptionProvider); repositories
// and record readers are handed it.
class FieldEncryption {
public:
    explicit FieldEncryption(EncryptionService& service);

    EncryptionService& service() const { return m_service; }
    CiphertextCache& cache() const { return m_cache; }

    // Decrypts the schema's columns. Without a key the row is returned as it is; a value that
    // does not decrypt (another key, a corrupt envelope, a text that only looks like JSON) stays
    // as stored while the others are decrypted. Number columns become numbers (0.0 for a text
    // that is no number).
    QCoro::Task<Json> decryptRecordFields(Json record, const EncryptedFieldSchema& schema) const;

    // Encrypts the listed columns that hold a value (and the nested columns' members). With a
    // client, the company key is loaded first when none is held or it belongs to another user;
    // StateError "Encryption is not ready. Please retry the save." when there is still none. A row
    // without any of the columns needs no key.
    QCoro::Task<Json> encryptRecordFields(Json record, EncryptedColumns columns,
        NestedEncryptedColumns nested = {}, BackendClient* client = nullptr) const;


    // Decrypts the envelopes among the listed columns without the cache, checking the account
    // before and after each; every failure is passed on.
    QCoro::Task<Json> decryptNamedFields(const AccountScope& scope, Json record, EncryptedColumns columns) const;

    // The same work without coroutine frames, for loops over many rows.
    Json decryptRecordFieldsNow(Json record, const EncryptedFieldSchema& schema) const;
    QString decryptValueNow(const QString& envelope) const;
    // The same on UTF-8 texts: the plaintext's bytes.
    QByteArray decryptValueUtf8(QByteArrayView envelope) const;
    // The plaintexts of many envelopes at once, looked up and deciphered as decryptRecordFieldsNow
    // does those of a row: a text that is no envelope, or one that does not decrypt, has none.
    // False, with none, without a key.
    bool decryptEnvelopesNow(std::span<const QByteArrayView> envelopes, DecryptedTexts& out) const;
    // Needs the key to be held already.
    Json encryptFieldsNow(Json record, const EncryptedColumns& columns,
        const NestedEncryptedColumns& nested = {}) const;

    // The text a value is encrypted as: a text as it is, an integer in decimal, a real with a
    // fractional part (1500.0), true/false, other values as their JSON text.
    static QString valueText(const Json& value);

private:
    void requireEncryptionReady(bool checkUser, const std::optional<QString>& userId) const;

    EncryptionService& m_service;
    CiphertextCache& m_cache;
};

// A decimal real number, blanks around it ignored; none when the text is not one.
std::optional<double> parseRealText(QStringView text);
// The same of UTF-8 bytes.
std::optional<double> parseRealUtf8(QByteArrayView utf8);

} // namespace quorvane
