#pragma once

#include <QByteArray>
#include <QByteArrayView>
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

    // The same on UTF-8 texts, as backend rows carry them; the cache keeps its texts so.
    std::optional<QByteArray> plaintextForUtf8(QByteArrayView envelope);
    std::optional<QByteArray> ciphertextForUtf8(QByteArrayView plaintext);
    void rememberUtf8(const QByteArray& plaintext, QByteArrayView envelope);

    std::size_t size() const { return m_size; }

    CiphertextCache(const CiphertextCache&) = delete;
    CiphertextCache& operator=(const CiphertextCache&) = delete;

private:
    // One envelope and its plaintext. Slots are linked from the least to the most recently used
    // and reused once evicted; two open-addressing indexes of slot numbers find them by envelope
    // and, for the slot the reverse direction names, by plaintext. A reverse entry always names a
    // slot whose plaintext is its key, so the reverse map needs no strings of its own.
    struct Slot {
        QByteArray envelope;
        QByteArray plaintext;
        std::size_t envelopeHash = 0;
        std::size_t plaintextHash = 0;
        int older = -1;
        int newer = -1;
        bool reverseTarget = false;
    };

    // Slot numbers by hash, linear probing, deletion by backward shift; -1 is empty.
    class Index {
    public:
        enum class Key { envelope, plaintext };
        explicit Index(Key key) : m_key(key) {}
        template<typename Matches>
        int find(std::size_t hash, const std::vector<Slot>& pool, Matches matches) const;
        void insert(int slot, std::size_t hash);
        void erase(int slot, std::size_t hash);
        void clear() { m_buckets.assign(m_buckets.size(), -1); }
        void reserve(std::size_t entries);

    private:
        std::size_t home(std::size_t hash) const { return hash & (m_buckets.size() - 1); }
        Key m_key;
        std::vector<int> m_buckets;
        const std::vector<Slot>* m_slots = nullptr;
        friend class CiphertextCache;
    };

    CiphertextCache();
    void syncEpoch();
    void trim();
    void unlink(int slot);
    void linkNewest(int slot);
    void touch(int slot);
    int findEnvelope(QByteArrayView envelope, std::size_t hash) const;
    int findPlaintext(QByteArrayView plaintext, std::size_t hash) const;
    // Makes `slot` the one the reverse direction names for its plaintext.
    void takeReverse(int slot);
    void dropReverse(int slot);

    static std::size_t envelopeHash(QByteArrayView envelope);
    static std::size_t plaintextHash(QByteArrayView plaintext);

    std::vector<Slot> m_slots;
    std::vector<int> m_freeSlots;
    int m_oldest = -1;
    int m_newest = -1;
    std::size_t m_size = 0;
    Index m_byEnvelope{Index::Key::envelope};
    Index m_byPlaintext{Index::Key::plaintext};
    std::optional<std::int64_t> m_cachedEpoch;
};

} // namespace quorvane
