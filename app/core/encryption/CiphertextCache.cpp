#include "core/encryption/CiphertextCache.h"

#include "core/encryption/EncryptionService.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>

namespace quorvane {

namespace {
// Four times the most entries the cache holds, a power of two: probes stay short.
constexpr std::size_t kBuckets = 16384;
static_assert(kBuckets >= 4 * CiphertextCache::kMaxEntries && (kBuckets & (kBuckets - 1)) == 0);
} // namespace

CiphertextCache::CiphertextCache()
{
    m_byEnvelope.resize(kBuckets);
    m_byPlaintext.resize(kBuckets);
    m_slots.reserve(kMaxEntries);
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

std::uint32_t CiphertextCache::plaintextHash(QByteArrayView plaintext)
{
    return std::uint32_t(qHash(plaintext, 0));
}

template<typename Matches>
int CiphertextCache::Index::find(std::uint32_t hash, Matches matches) const
{
    const std::size_t mask = m_buckets.size() - 1;
    for (std::size_t i = home(hash);; i = (i + 1) & mask) {
        const Bucket& bucket = m_buckets[i];
        if (bucket.slot < 0)
            return -1;
        if (bucket.hash == hash && matches(bucket.slot))
            return bucket.slot;
    }
}

void CiphertextCache::Index::insert(int slot, std::uint32_t hash)
{
    const std::size_t mask = m_buckets.size() - 1;
    std::size_t i = home(hash);
    while (m_buckets[i].slot >= 0)
        i = (i + 1) & mask;
    m_buckets[i] = Bucket{slot, hash};
}

void CiphertextCache::Index::erase(int slot, std::uint32_t hash)
{
    const std::size_t mask = m_buckets.size() - 1;
    std::size_t i = home(hash);
    while (m_buckets[i].slot != slot) {
        if (m_buckets[i].slot < 0)
            return;
        i = (i + 1) & mask;
    }
    // Backward shift: later members of the run move into the hole when their home allows it.
    std::size_t hole = i;
    for (std::size_t j = (hole + 1) & mask; m_buckets[j].slot >= 0; j = (j + 1) & mask) {
        const std::size_t wanted = home(m_buckets[j].hash);
        // Moves unless its home lies cyclically in (hole, j].
        const bool homeBetween = hole <= j ? (wanted > hole && wanted <= j) : (wanted > hole || wanted <= j);
        if (!homeBetween) {
            m_buckets[hole] = m_buckets[j];
            hole = j;
        }
    }
    m_buckets[hole] = Bucket{};
}

int CiphertextCache::findEnvelope(QByteArrayView envelope, std::uint32_t hash) const
{
    return m_byEnvelope.find(hash, [&](int slot) { return m_slots[std::size_t(slot)].envelope == envelope; });
}

int CiphertextCache::findPlaintext(QByteArrayView plaintext, std::uint32_t hash) const
{
    return m_byPlaintext.find(hash, [&](int slot) { return m_slots[std::size_t(slot)].plaintext == plaintext; });
}

void CiphertextCache::unlink(int slot)
{
    Slot& s = m_slots[std::size_t(slot)];
    if (s.older >= 0)
        m_slots[std::size_t(s.older)].newer = s.newer;
    else
        m_oldest = s.newer;
    if (s.newer >= 0)
        m_slots[std::size_t(s.newer)].older = s.older;
    else
        m_newest = s.older;
    s.older = s.newer = -1;
}

void CiphertextCache::linkNewest(int slot)
{
    Slot& s = m_slots[std::size_t(slot)];
    s.older = std::int16_t(m_newest);
    s.newer = -1;
    if (m_newest >= 0)
        m_slots[std::size_t(m_newest)].newer = std::int16_t(slot);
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

void CiphertextCache::takeReverse(int slot)
{
    Slot& s = m_slots[std::size_t(slot)];
    if (s.reverseTarget)
        return;
    const int current = findPlaintext(s.plaintext, s.plaintextHash);
    if (current >= 0) {
        m_byPlaintext.erase(current, s.plaintextHash);
        m_slots[std::size_t(current)].reverseTarget = false;
    }
    m_byPlaintext.insert(slot, s.plaintextHash);
    s.reverseTarget = true;
}

void CiphertextCache::dropReverse(int slot)
{
    Slot& s = m_slots[std::size_t(slot)];
    if (!s.reverseTarget)
        return;
    m_byPlaintext.erase(slot, s.plaintextHash);
    s.reverseTarget = false;
}

namespace {
// Copies `bytes` into `buffer`, keeping its memory when it is the buffer's alone and large enough:
// a cache that is full reuses the texts of the entries it evicts.
void copyInto(QByteArray& buffer, QByteArrayView bytes)
{
    if (!buffer.isDetached() || buffer.capacity() < bytes.size()) {
        // Rounded up, so that a slot's buffer soon fits the texts of most fields that follow.
        QByteArray fresh;
        fresh.reserve((bytes.size() + 63) & ~qsizetype(63));
        buffer = std::move(fresh);
    }
    buffer.resize(bytes.size());
    if (!bytes.isEmpty())
        std::memcpy(buffer.data(), bytes.data(), std::size_t(bytes.size()));
}
} // namespace

int CiphertextCache::lookUp(const EnvelopeKey& key)
{
    const int slot = findEnvelope(key.m_envelope, key.m_hash);
    if (slot >= 0) {
        touch(slot);
        takeReverse(slot);
    }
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
    return m_slots[std::size_t(slot)].plaintext;
}

std::optional<QByteArray> CiphertextCache::ciphertextForUtf8(QByteArrayView plaintext)
{
    const std::lock_guard lock(m_mutex);
    const int slot = findPlaintext(plaintext, plaintextHash(plaintext));
    if (slot < 0)
        return std::nullopt;
    touch(slot);
    return m_slots[std::size_t(slot)].envelope;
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
    out.append(m_cache.m_slots[std::size_t(slot)].plaintext);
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
        Slot& s = m_slots[std::size_t(slot)];
        if (QByteArrayView(s.plaintext) != plaintext) {
            dropReverse(slot);
            copyInto(s.plaintext, plaintext);
            s.plaintextHash = plaintextHash(plaintext);
        }
        touch(slot);
    } else {
        // A full cache gives its least recently used slot to the new entry.
        if (m_size == kMaxEntries) {
            slot = evictOldest();
        } else {
            slot = int(m_slots.size());
            m_slots.emplace_back();
        }
        Slot& s = m_slots[std::size_t(slot)];
        copyInto(s.envelope, envelope);
        copyInto(s.plaintext, plaintext);
        s.envelopeHash = hash;
        s.plaintextHash = plaintextHash(plaintext);
        s.reverseTarget = false;
        m_byEnvelope.insert(slot, hash);
        linkNewest(slot);
        ++m_size;
    }
    takeReverse(slot);
    prefetchVictim();
}

int CiphertextCache::evictOldest()
{
    const int slot = m_oldest;
    dropReverse(slot);
    Slot& s = m_slots[std::size_t(slot)];
    m_byEnvelope.erase(slot, s.envelopeHash);
    unlink(slot);
    --m_size;
    // The texts stay until the slot is filled again, so that their memory serves again.
    return slot;
}

// A cold read misses for every field, and each miss ends in evicting the oldest entry, whose
// memory has gone unused for a few thousand entries. Loading it while the next field is looked
// up and deciphered keeps that eviction from waiting on it. Two steps ahead: the slot after the
// next victim (needed to read where the next victim's texts are, one remember later).
void CiphertextCache::prefetchVictim() const
{
    if (m_size != kMaxEntries)
        return;
    const Slot& victim = m_slots[std::size_t(m_oldest)];
    // Each text's header (its reference count) sits just before its first byte.
    for (const QByteArray* text : {&victim.envelope, &victim.plaintext}) {
        const auto first = reinterpret_cast<std::uintptr_t>(text->constData());
        __builtin_prefetch(reinterpret_cast<const void*>(first - 16), 1);
        __builtin_prefetch(text->constData(), 1);
    }
    if (victim.newer >= 0)
        __builtin_prefetch(&m_slots[std::size_t(victim.newer)], 1);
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
    m_slots.clear();
    m_oldest = m_newest = -1;
    m_size = 0;
    m_byEnvelope.clear();
    m_byPlaintext.clear();
}

} // namespace quorvane
