#include "core/encryption/CiphertextCache.h"

#include "core/encryption/EncryptionService.h"

#include <QHashFunctions>

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>

namespace quorvane {

namespace {
constexpr std::size_t kLinesPerPlace = 3;

// Overwrites all of a buffer's memory, beyond its size too (earlier, longer texts lie there).
void wipeBuffer(QByteArray& buffer)
{
    if (buffer.capacity() == 0)
        return;
    buffer.resize(buffer.capacity());
    OPENSSL_cleanse(buffer.data(), std::size_t(buffer.size()));
}
} // namespace

CiphertextCache::CiphertextCache()
{
    static_assert(kTextPlace == kLinesPerPlace * sizeof(TextLine));
    m_entries.reserve(kMaxEntries);
}

// Envelopes end in Base64 of their random, nonce-dependent tag: their last characters and their
// length spread them as well as the whole text would, for a fraction of the hashing. Equality
// still compares the whole text.
std::uint32_t CiphertextCache::envelopeHash(QByteArrayView envelope)
{
    const qsizetype size = envelope.size();
    // The sixteen characters before the closing quote and brace, mixed by two multiplications.
    if (size >= 18) {
        std::uint64_t low, high;
        std::memcpy(&low, envelope.data() + size - 18, sizeof low);
        std::memcpy(&high, envelope.data() + size - 10, sizeof high);
        const std::uint64_t mixed = (low * 0x9E3779B97F4A7C15u) ^ (high * 0xC2B2AE3D27D4EB4Fu) ^ std::uint64_t(size);
        return std::uint32_t(mixed >> 32) ^ std::uint32_t(mixed);
    }
    return std::uint32_t(qHash(envelope, 0) ^ std::size_t(size));
}

template<typename Matches>
int CiphertextCache::Index::find(std::uint32_t hash, Matches matches) const
{
    const std::uint32_t tag = tagOf(hash);
    for (std::size_t i = home(tag);; i = (i + 1) & (kBuckets - 1)) {
        const std::uint32_t bucket = m_buckets[i];
        if (bucket == 0)
            return -1;
        const int slot = int(bucket & ((1u << kSlotBits) - 1)) - 1;
        if ((bucket >> kSlotBits) == tag && matches(slot))
            return slot;
    }
}

void CiphertextCache::Index::insert(int slot, std::uint32_t hash)
{
    const std::uint32_t tag = tagOf(hash);
    std::size_t i = home(tag);
    while (m_buckets[i] != 0)
        i = (i + 1) & (kBuckets - 1);
    m_buckets[i] = tag << kSlotBits | std::uint32_t(slot + 1);
}

void CiphertextCache::Index::erase(int slot, std::uint32_t hash)
{
    const std::uint32_t bucket = tagOf(hash) << kSlotBits | std::uint32_t(slot + 1);
    constexpr std::size_t mask = kBuckets - 1;
    std::size_t i = home(tagOf(hash));
    while (m_buckets[i] != bucket) {
        if (m_buckets[i] == 0)
            return;
        i = (i + 1) & mask;
    }
    // Backward shift: later members of the run move into the hole when their home allows it.
    std::size_t hole = i;
    for (std::size_t j = (hole + 1) & mask; m_buckets[j] != 0; j = (j + 1) & mask) {
        const std::size_t wanted = home(m_buckets[j] >> kSlotBits);
        // Moves unless its home lies cyclically in (hole, j].
        const bool homeBetween = hole <= j ? (wanted > hole && wanted <= j) : (wanted > hole || wanted <= j);
        if (!homeBetween) {
            m_buckets[hole] = m_buckets[j];
            hole = j;
        }
    }
    m_buckets[hole] = 0;
}

void CiphertextCache::Index::clear()
{
    std::fill(std::begin(m_buckets), std::end(m_buckets), 0u);
}

void CiphertextCache::Index::prefetch(std::uint32_t hash) const
{
    __builtin_prefetch(&m_buckets[home(tagOf(hash))], 1);
}

const char* CiphertextCache::textsOf(int slot) const
{
    const Entry& entry = m_entries[std::size_t(slot)];
    if (std::size_t(entry.envelopeSize) + entry.plaintextSize <= kTextPlace)
        return m_places[std::size_t(slot) * kLinesPerPlace].bytes;
    return m_longTexts[std::size_t(slot)].constData();
}

QByteArrayView CiphertextCache::envelopeOf(int slot) const
{
    return QByteArrayView(textsOf(slot), m_entries[std::size_t(slot)].envelopeSize);
}

QByteArrayView CiphertextCache::plaintextOf(int slot) const
{
    const Entry& entry = m_entries[std::size_t(slot)];
    return QByteArrayView(textsOf(slot) + entry.envelopeSize, entry.plaintextSize);
}

void CiphertextCache::storeTexts(int slot, QByteArrayView envelope, QByteArrayView plaintext)
{
    Entry& entry = m_entries[std::size_t(slot)];
    const std::size_t total = std::size_t(envelope.size()) + std::size_t(plaintext.size());
    char* texts;
    if (total <= kTextPlace) {
        if (!m_places)
            m_places.reset(new TextLine[kMaxEntries * kLinesPerPlace]);
        texts = m_places[std::size_t(slot) * kLinesPerPlace].bytes;
    } else {
        if (m_longTexts.empty())
            m_longTexts.resize(kMaxEntries);
        QByteArray& buffer = m_longTexts[std::size_t(slot)];
        if (buffer.capacity() < qsizetype(total)) {
            // Wiped before it goes: it may hold an earlier plaintext.
            wipeBuffer(buffer);
            QByteArray fresh;
            fresh.reserve(qsizetype(total));
            buffer = std::move(fresh);
        }
        buffer.resize(qsizetype(total));
        texts = buffer.data();
    }
    // The envelope may be the one already stored here (a plaintext remembered anew for it).
    std::memmove(texts, envelope.data(), std::size_t(envelope.size()));
    if (!plaintext.isEmpty())
        std::memcpy(texts + envelope.size(), plaintext.data(), std::size_t(plaintext.size()));
    entry.envelopeSize = std::uint32_t(envelope.size());
    entry.plaintextSize = std::uint32_t(plaintext.size());
}

int CiphertextCache::findEnvelope(QByteArrayView envelope, std::uint32_t hash) const
{
    return m_byEnvelope.find(hash, [&](int slot) { return envelopeOf(slot) == envelope; });
}

int CiphertextCache::findPlaintext(QByteArrayView plaintext) const
{
    for (int slot = m_newest; slot >= 0; slot = m_entries[std::size_t(slot)].older) {
        if (plaintextOf(slot) == plaintext)
            return slot;
    }
    return -1;
}

void CiphertextCache::unlink(int slot)
{
    Entry& e = m_entries[std::size_t(slot)];
    if (e.older >= 0)
        m_entries[std::size_t(e.older)].newer = e.newer;
    else
        m_oldest = e.newer;
    if (e.newer >= 0)
        m_entries[std::size_t(e.newer)].older = e.older;
    else
        m_newest = e.older;
    e.older = e.newer = -1;
}

void CiphertextCache::linkNewest(int slot)
{
    Entry& e = m_entries[std::size_t(slot)];
    e.older = std::int16_t(m_newest);
    e.newer = -1;
    if (m_newest >= 0)
        m_entries[std::size_t(m_newest)].newer = std::int16_t(slot);
    else
        m_oldest = slot;
    m_newest = slot;
}

void CiphertextCache::touch(int slot)
{
    if (slot != m_newest) {
        unlink(slot);
        linkNewest(slot);
    }
}

int CiphertextCache::lookUp(const EnvelopeKey& key)
{
    const int slot = findEnvelope(key.m_envelope, key.m_hash);
    if (slot >= 0)
        touch(slot);
    return slot;
}

std::optional<QByteArray> CiphertextCache::plaintextForUtf8(QByteArrayView envelope)
{
    return plaintextForUtf8(EnvelopeKey(envelope));
}

std::optional<QByteArray> CiphertextCache::plaintextForUtf8(const EnvelopeKey& key)
{
    const std::lock_guard lock(m_mutex);
    const int slot = lookUp(key);
    if (slot < 0)
        return std::nullopt;
    return plaintextOf(slot).toByteArray();
}

std::optional<QByteArray> CiphertextCache::ciphertextForUtf8(QByteArrayView plaintext)
{
    const std::lock_guard lock(m_mutex);
    const int slot = findPlaintext(plaintext);
    if (slot < 0)
        return std::nullopt;
    touch(slot);
    return envelopeOf(slot).toByteArray();
}

std::optional<QString> CiphertextCache::plaintextFor(const QString& envelope)
{
    const auto plaintext = plaintextForUtf8(envelope.toUtf8());
    return plaintext ? std::optional<QString>(stringFromUtf8(*plaintext)) : std::nullopt;
}

std::optional<QString> CiphertextCache::ciphertextFor(const QString& plaintext)
{
    const auto envelope = ciphertextForUtf8(plaintext.toUtf8());
    return envelope ? std::optional<QString>(stringFromUtf8(*envelope)) : std::nullopt;
}

void CiphertextCache::remember(const QString& plaintext, const QString& envelope)
{
    rememberUtf8(plaintext.toUtf8(), envelope.toUtf8());
}

void CiphertextCache::rememberUtf8(QByteArrayView plaintext, QByteArrayView envelope)
{
    rememberUtf8(plaintext, EnvelopeKey(envelope));
}

void CiphertextCache::rememberUtf8(QByteArrayView plaintext, const EnvelopeKey& key)
{
    const std::lock_guard lock(m_mutex);
    remember(plaintext, key);
}

void CiphertextCache::rememberUtf8(QByteArrayView plaintext, const EnvelopeKey& key, std::int64_t keyEpoch)
{
    Locked(*this).remember(plaintext, key, keyEpoch);
}

bool CiphertextCache::Locked::appendPlaintext(const EnvelopeKey& key, QByteArray& out)
{
    const int slot = m_cache.lookUp(key);
    if (slot < 0)
        return false;
    out.append(m_cache.plaintextOf(slot));
    return true;
}

void CiphertextCache::Locked::remember(QByteArrayView plaintext, const EnvelopeKey& key, std::int64_t keyEpoch)
{
    if (keyEpoch == m_cache.m_keyEpoch)
        m_cache.remember(plaintext, key);
}

void CiphertextCache::remember(QByteArrayView plaintext, const EnvelopeKey& key)
{
    const QByteArrayView envelope = key.m_envelope;
    const std::uint32_t hash = key.m_hash;
    int slot = findEnvelope(envelope, hash);
    if (slot >= 0) {
        if (plaintextOf(slot) != plaintext)
            storeTexts(slot, envelope, plaintext);
        touch(slot);
    } else {
        // A full cache gives its least recently used slot to the new entry.
        if (m_size == kMaxEntries) {
            slot = evictOldest();
        } else {
            slot = int(m_entries.size());
            m_entries.emplace_back();
        }
        storeTexts(slot, envelope, plaintext);
        m_entries[std::size_t(slot)].envelopeHash = hash;
        m_byEnvelope.insert(slot, hash);
        linkNewest(slot);
        ++m_size;
    }
    prefetchVictim();
}

int CiphertextCache::evictOldest()
{
    const int slot = m_oldest;
    m_byEnvelope.erase(slot, m_entries[std::size_t(slot)].envelopeHash);
    unlink(slot);
    --m_size;
    // The texts stay until the slot is filled again.
    return slot;
}

// A cold read misses for every field, and each miss ends in evicting the oldest entry. What that
// eviction touches (the victim's place, its index bucket, its neighbour in the recency list) is
// asked for while the next field is looked up and deciphered, so that the eviction does not wait
// for it.
void CiphertextCache::prefetchVictim() const
{
    if (m_size != kMaxEntries)
        return;
    const Entry& victim = m_entries[std::size_t(m_oldest)];
    if (std::size_t(victim.envelopeSize) + victim.plaintextSize <= kTextPlace) {
        for (std::size_t line = 0; line < kLinesPerPlace; ++line)
            __builtin_prefetch(&m_places[std::size_t(m_oldest) * kLinesPerPlace + line], 1);
    }
    m_byEnvelope.prefetch(victim.envelopeHash);
    if (victim.newer >= 0)
        __builtin_prefetch(&m_entries[std::size_t(victim.newer)], 1);
}

std::size_t CiphertextCache::size() const
{
    const std::lock_guard lock(m_mutex);
    return m_size;
}

void CiphertextCache::clear()
{
    const std::lock_guard lock(m_mutex);
    clearEntries();
}

void CiphertextCache::clearForEpoch(std::int64_t keyEpoch)
{
    const std::lock_guard lock(m_mutex);
    clearEntries();
    m_keyEpoch = keyEpoch;
}

void CiphertextCache::clearEntries()
{
    // The plaintexts are wiped, not only forgotten: the key they were deciphered with may be
    // going with them.
    if (m_places)
        OPENSSL_cleanse(m_places.get(), m_entries.size() * kTextPlace);
    for (QByteArray& buffer : m_longTexts)
        wipeBuffer(buffer);
    m_longTexts.clear();
    m_entries.clear();
    m_oldest = m_newest = -1;
    m_size = 0;
    m_byEnvelope.clear();
}

} // namespace quorvane
