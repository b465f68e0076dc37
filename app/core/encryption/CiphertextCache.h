#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace quorvane {

// The two-way cache between envelopes and their plaintexts, held by EncryptionService for its key.
// Repeated reads of the same rows skip the cipher, and a value written again is remembered with
// its new envelope. At most 4096 envelopes are kept (the least recently used first out; the
// reverse direction follows). The service empties it whenever its key changes, so plaintexts
// never outlive the key they were decrypted with.
//
// Every operation holds the cache's own lock, so that rows may be decrypted on several threads at
// once; none of them calls out while holding it.
class CiphertextCache {
public:
    static constexpr std::size_t kMaxEntries = 4096;

    CiphertextCache();

    // The plaintext of `envelope`, refreshed as the newest entry in both directions.
    std::optional<QString> plaintextFor(const QString& envelope);
    // The envelope last seen for `plaintext`, refreshed likewise.
    std::optional<QString> ciphertextFor(const QString& plaintext);
    void remember(const QString& plaintext, const QString& envelope);
    void clear();

    // The same on UTF-8 texts, as backend rows carry them; the cache keeps its texts so.
    std::optional<QByteArray> plaintextForUtf8(QByteArrayView envelope);
    std::optional<QByteArray> ciphertextForUtf8(QByteArrayView plaintext);
    void rememberUtf8(QByteArrayView plaintext, QByteArrayView envelope);

    // An envelope with its hash, for a look-up that a decryption and a remember may follow: the
    // envelope is hashed once. Valid while the envelope's bytes are.
    class EnvelopeKey {
    public:
        explicit EnvelopeKey(QByteArrayView envelope) : m_envelope(envelope), m_hash(envelopeHash(envelope)) {}

    private:
        friend class CiphertextCache;
        QByteArrayView m_envelope;
        std::uint32_t m_hash;
    };
    std::optional<QByteArray> plaintextForUtf8(const EnvelopeKey& key);
    void rememberUtf8(QByteArrayView plaintext, const EnvelopeKey& key);
    // Remembers only while the cache still belongs to `keyEpoch`: a value decrypted with a key
    // that was dropped meanwhile (on another thread) never enters the cache of the next key.
    void rememberUtf8(QByteArrayView plaintext, const EnvelopeKey& key, std::int64_t keyEpoch);

    // The cache held for a run of look-ups and remembers, so that a row's fields take its lock
    // once for all of them.
    class Locked {
    public:
        explicit Locked(CiphertextCache& cache) : m_cache(cache), m_lock(cache.m_mutex) {}
        // Appends the plaintext of the envelope to `out`; false when the envelope is unknown.
        bool appendPlaintext(const EnvelopeKey& key, QByteArray& out);
        // rememberUtf8() with a key epoch.
        void remember(QByteArrayView plaintext, const EnvelopeKey& key, std::int64_t keyEpoch);

    private:
        CiphertextCache& m_cache;
        std::lock_guard<std::mutex> m_lock;
    };

    // Empties the cache and makes it the cache of the key of `keyEpoch`.
    void clearForEpoch(std::int64_t keyEpoch);

    std::size_t size() const;

    CiphertextCache(const CiphertextCache&) = delete;
    CiphertextCache& operator=(const CiphertextCache&) = delete;

private:
    // One envelope and its plaintext. Slots are linked from the least to the most recently used
    // and reused once evicted; two open-addressing indexes of slot numbers find them by envelope
    // and, for the slot the reverse direction names, by plaintext. A reverse entry always names a
    // slot whose plaintext is its key, so the reverse map needs no strings of its own. A slot
    // fills one cache line: an eviction reads it whole at once.
    struct alignas(64) Slot {
        QByteArray envelope;
        QByteArray plaintext;
        std::uint32_t envelopeHash = 0;
        std::uint32_t plaintextHash = 0;
        std::int16_t older = -1;
        std::int16_t newer = -1;
        bool reverseTarget = false;
    };
    static_assert(kMaxEntries < 32767, "slot numbers are 16-bit");
    static_assert(sizeof(Slot) == 64);

    // Slot numbers by hash, linear probing, deletion by backward shift. Each bucket keeps its
    // entry's hash: probing and shifting compare and place entries without reading their slots,
    // which a long read of cold rows would otherwise fetch from memory one by one.
    class Index {
    public:
        struct Bucket {
            int slot = -1; // -1 is empty
            std::uint32_t hash = 0;
        };
        template<typename Matches>
        int find(std::uint32_t hash, Matches matches) const;
        void insert(int slot, std::uint32_t hash);
        void erase(int slot, std::uint32_t hash);
        void clear() { m_buckets.assign(m_buckets.size(), Bucket{}); }
        void resize(std::size_t buckets) { m_buckets.assign(buckets, Bucket{}); }

    private:
        std::size_t home(std::uint32_t hash) const { return hash & (m_buckets.size() - 1); }
        std::vector<Bucket> m_buckets;
    };

    // The operations themselves, called with the lock held.
    int lookUp(const EnvelopeKey& key);
    void remember(QByteArrayView plaintext, const EnvelopeKey& key);
    void clearEntries();

    // Unlinks and unindexes the least recently used entry; its slot, texts still in it, is
    // returned for reuse.
    int evictOldest();
    void prefetchVictim() const;
    void unlink(int slot);
    void linkNewest(int slot);
    void touch(int slot);
    int findEnvelope(QByteArrayView envelope, std::uint32_t hash) const;
    int findPlaintext(QByteArrayView plaintext, std::uint32_t hash) const;
    // Makes `slot` the one the reverse direction names for its plaintext.
    void takeReverse(int slot);
    void dropReverse(int slot);

    static std::uint32_t envelopeHash(QByteArrayView envelope);
    static std::uint32_t plaintextHash(QByteArrayView plaintext);

    mutable std::mutex m_mutex;
    std::int64_t m_keyEpoch = 0;
    std::vector<Slot> m_slots;
    int m_oldest = -1;
    int m_newest = -1;
    std::size_t m_size = 0;
    Index m_byEnvelope;
    Index m_byPlaintext;
};

} // namespace quorvane
