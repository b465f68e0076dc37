#pragma once

#include <QHash>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quorvane {

// The process-wide two-way cache between envelopes and their plaintexts. A row that was read and
// decrypted serialises an unchanged value back to the very envelope it came from, and repeated
// reads of the same rows skip the cipher. At most 4096 envelopes are kept (the least recently
// used first out; the reverse direction follows), and everything is dropped when the key epoch of
// EncryptionService changes, so plaintexts never outlive the key they were decrypted with.
class CiphertextCache {
public:
    static constexpr std::size_t kMaxEntries = 4096;

    static CiphertextCache& instance();

    // The plaintext of `envelope`, refreshed as the newest entry in both directions.
    std::optional<QString> plaintextFor(const QString& envelope);
    // The envelope last seen for `plaintext`, refreshed likewise.
    std::optional<QString> ciphertextFor(const QString& plaintext);
    void remember(const QString& plaintext, const QString& envelope);
    void clear();

    std::size_t size() const { return std::size_t(m_slotByEnvelope.size()); }

    CiphertextCache(const CiphertextCache&) = delete;
    CiphertextCache& operator=(const CiphertextCache&) = delete;

private:
    // One envelope and its plaintext, linked from the oldest to the newest use. Slots are reused,
    // so a full cache allocates nothing but the hash nodes.
    struct Slot {
        QString envelope;
        QString plaintext;
        int older = -1;
        int newer = -1;
    };

    // Envelopes end in Base64 of their random nonce-dependent tag, so their last characters and
    // their length spread them as well as the whole text would, at a fraction of the hashing.
    // Equality still compares the whole text.
    struct EnvelopeKey {
        QString text;
        friend bool operator==(const EnvelopeKey& a, const EnvelopeKey& b) { return a.text == b.text; }
        friend std::size_t qHash(const EnvelopeKey& key, std::size_t seed = 0) noexcept
        {
            const QStringView text(key.text);
            return ::qHash(text.right(24), seed) ^ std::size_t(text.size());
        }
    };

    CiphertextCache() = default;
    void syncEpoch();
    void trim();
    void unlink(int slot);
    void linkNewest(int slot);
    int allocate(const QString& envelope, const QString& plaintext);

    std::vector<Slot> m_slots;
    std::vector<int> m_freeSlots;
    int m_oldest = -1;
    int m_newest = -1;
    QHash<EnvelopeKey, int> m_slotByEnvelope;
    // Its order never matters: entries leave only with the envelope they point to.
    QHash<QString, QString> m_envelopeByPlaintext;
    std::optional<std::int64_t> m_cachedEpoch;
};

} // namespace quorvane
