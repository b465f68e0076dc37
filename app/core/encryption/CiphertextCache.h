#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quorvane {

// The two-way cache between envelopes and their plaintexts, held by EncryptionService for its key.
// Repeated reads of the same rows skip the cipher, and a value written again is remembered with
// its new envelope. At most 4096 envelopes are kept (the least recently used first out). The
// service empties it whenever its key changes, so plaintexts never outlive the key they were
// decrypted with.
//
// Every operation holds the cache's own lock, so that rows may be decrypted on several threads at
// once; none of them calls out while holding it.
class CiphertextCache {
public:
    static constexpr std::size_t kMaxEntries = 4096;

    CiphertextCache();

    // The plaintext of `envelope`, refreshed as the newest entry.
    std::optional<QString> plaintextFor(const QString& envelope);
    // The most recently used envelope whose plaintext is `plaintext`, refreshed likewise. No
    // index serves this direction (reads, the hot path, would pay for keeping one): it searches
    // the entries from the newest.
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
    // and reused once evicted; an open-addressing index of slot numbers finds them by envelope.
    //
    // A cold read of many rows evicts an entry for every field it remembers, while the rows
    // stream through the processor's caches. The bookkeeping is therefore kept small enough to
    // stay there (the entries without their texts, an index of 4-byte buckets), and the texts
    // lie in one block of fixed-size places, one per slot: an eviction overwrites the victim's
    // place in the order the slots were filled, which the processor fetches ahead, instead of
    // chasing separately allocated buffers. Texts too long for their place live in a buffer of
    // their own.
    struct Entry {
        std::uint32_t envelopeHash = 0;
        std::uint32_t envelopeSize = 0;
        std::uint32_t plaintextSize = 0;
        std::int16_t older = -1;
        std::int16_t newer = -1;
    };
    static_assert(kMaxEntries < 8191, "slot numbers + 1 fit a bucket's 13 bits");

    // The bytes of a slot's place: the envelope, then the plaintext.
    static constexpr std::size_t kTextPlace = 192;
    struct alignas(64) TextLine {
        char bytes[64];
    };

    // Slot numbers by envelope hash, linear probing, deletion by backward shift. A bucket holds the slot
    // number + 1 (0 is empty) in its low 13 bits and 19 bits of the entry's hash above them, from
    // which its home is computed: probing and shifting compare and place entries without
    // reading the entries, whose memory a long read of cold rows would otherwise wait for.
    class Index {
    public:
        template<typename Matches>
        int find(std::uint32_t hash, Matches matches) const;
        void insert(int slot, std::uint32_t hash);
        void erase(int slot, std::uint32_t hash);
        void clear();
        void prefetch(std::uint32_t hash) const;

    private:
        static constexpr std::size_t kBuckets = 8192;
        static constexpr int kSlotBits = 13;
        static std::uint32_t tagOf(std::uint32_t hash) { return hash >> kSlotBits; }
        static std::size_t home(std::uint32_t tag) { return tag & (kBuckets - 1); }
        std::uint32_t m_buckets[kBuckets] = {};
    };

    // The operations themselves, called with the lock held.
    int lookUp(const EnvelopeKey& key);
    void remember(QByteArrayView plaintext, const EnvelopeKey& key);
    void clearEntries();

    // Unlinks and unindexes the least recently used entry; its slot is returned for reuse.
    int evictOldest();
    void prefetchVictim() const;
    void unlink(int slot);
    void linkNewest(int slot);
    void touch(int slot);
    int findEnvelope(QByteArrayView envelope, std::uint32_t hash) const;
    int findPlaintext(QByteArrayView plaintext) const;

    const char* textsOf(int slot) const;
    QByteArrayView envelopeOf(int slot) const;
    QByteArrayView plaintextOf(int slot) const;
    // Stores the slot's two texts (in its place, or in its long buffer when they do not fit).
    void storeTexts(int slot, QByteArrayView envelope, QByteArrayView plaintext);

    static std::uint32_t envelopeHash(QByteArrayView envelope);

    mutable std::mutex m_mutex;
    std::int64_t m_keyEpoch = 0;
    std::vector<Entry> m_entries;
    // kMaxEntries places of kTextPlace bytes, allocated with the first entry.
    std::unique_ptr<TextLine[]> m_places;
    // By slot, for texts that do not fit their place; empty until one does not.
    std::vector<QByteArray> m_longTexts;
    int m_oldest = -1;
    int m_newest = -1;
    std::size_t m_size = 0;
    Index m_byEnvelope;
};

} // namespace quorvane
