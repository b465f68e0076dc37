#include "core/encryption/CiphertextCache.h"

#include "core/encryption/EncryptionService.h"

#include <QHashFunctions>

#include <algorithm>

namespace quorvane {

namespace {
// Twice the most entries the cache ever holds (one more than its limit, before a trim), rounded
// up to a power of two: probes stay short.
constexpr std::size_t kBuckets = 16384;
static_assert(kBuckets >= 2 * (CiphertextCache::kMaxEntries + 1));
} // namespace

CiphertextCache& CiphertextCache::instance()
{
    static CiphertextCache cache;
    return cache;
}

CiphertextCache::CiphertextCache()
{
    m_byEnvelope.m_buckets.assign(kBuckets, -1);
    m_byPlaintext.m_buckets.assign(kBuckets, -1);
    m_slots.reserve(kMaxEntries + 1);
}

// Envelopes end in Base64 of their random, nonce-dependent tag: their last characters and their
// length spread them as well as the whole text would, for a fraction of the hashing. Equality
// still compares the whole text.
std::size_t CiphertextCache::envelopeHash(QByteArrayView envelope)
{
    return qHash(envelope.last(std::min<qsizetype>(24, envelope.size())), 0) ^ std::size_t(envelope.size());
}

std::size_t CiphertextCache::plaintextHash(QByteArrayView plaintext)
{
    return qHash(plaintext, 0);
}

template<typename Matches>
int CiphertextCache::Index::find(std::size_t hash, const std::vector<Slot>& pool, Matches matches) const
{
    const std::size_t mask = m_buckets.size() - 1;
    for (std::size_t i = home(hash);; i = (i + 1) & mask) {
        const int slot = m_buckets[i];
        if (slot < 0)
            return -1;
        if (matches(pool[std::size_t(slot)]))
            return slot;
    }
}

void CiphertextCache::Index::insert(int slot, std::size_t hash)
{
    const std::size_t mask = m_buckets.size() - 1;
    std::size_t i = home(hash);
    while (m_buckets[i] >= 0)
        i = (i + 1) & mask;
    m_buckets[i] = slot;
}

void CiphertextCache::Index::erase(int slot, std::size_t hash)
{
    const std::size_t mask = m_buckets.size() - 1;
    std::size_t i = home(hash);
    while (m_buckets[i] != slot) {
        if (m_buckets[i] < 0)
            return;
        i = (i + 1) & mask;
    }
    // Backward shift: later members of the run move into the hole when their home allows it.
    std::size_t hole = i;
    for (std::size_t j = (hole + 1) & mask; m_buckets[j] >= 0; j = (j + 1) & mask) {
        const Slot& moving = (*m_slots)[std::size_t(m_buckets[j])];
        const std::size_t wanted = home(m_key == Key::envelope ? moving.envelopeHash : moving.plaintextHash);
        // Moves unless its home lies cyclically in (hole, j].
        const bool homeBetween = hole <= j ? (wanted > hole && wanted <= j) : (wanted > hole || wanted <= j);
        if (!homeBetween) {
            m_buckets[hole] = m_buckets[j];
            hole = j;
        }
    }
    m_buckets[hole] = -1;
}

int CiphertextCache::findEnvelope(QByteArrayView envelope, std::size_t hash) const
{
    return m_byEnvelope.find(hash, m_slots,
        [&](const Slot& s) { return s.envelopeHash == hash && s.envelope == envelope; });
}

int CiphertextCache::findPlaintext(QByteArrayView plaintext, std::size_t hash) const
{
    return m_byPlaintext.find(hash, m_slots,
        [&](const Slot& s) { return s.plaintextHash == hash && s.plaintext == plaintext; });
}

void CiphertextCache::syncEpoch()
{
    const std::int64_t epoch = EncryptionService::instance().keyEpoch();
    if (m_cachedEpoch != epoch) {
        clear();
        m_cachedEpoch = epoch;
    }
    m_byEnvelope.m_slots = &m_slots;
    m_byPlaintext.m_slots = &m_slots;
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
    s.older = m_newest;
    s.newer = -1;
    if (m_newest >= 0)
        m_slots[std::size_t(m_newest)].newer = slot;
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

std::optional<QByteArray> CiphertextCache::plaintextForUtf8(QByteArrayView envelope)
{
    syncEpoch();
    const int slot = findEnvelope(envelope, envelopeHash(envelope));
    if (slot < 0)
        return std::nullopt;
    touch(slot);
    takeReverse(slot);
    return m_slots[std::size_t(slot)].plaintext;
}

std::optional<QByteArray> CiphertextCache::ciphertextForUtf8(QByteArrayView plaintext)
{
    syncEpoch();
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

void CiphertextCache::rememberUtf8(const QByteArray& plaintext, QByteArrayView envelope)
{
    syncEpoch();
    const std::size_t hash = envelopeHash(envelope);
    int slot = findEnvelope(envelope, hash);
    if (slot >= 0) {
        Slot& s = m_slots[std::size_t(slot)];
        if (s.plaintext != plaintext) {
            dropReverse(slot);
            s.plaintext = plaintext;
            s.plaintextHash = plaintextHash(plaintext);
        }
        touch(slot);
    } else {
        if (!m_freeSlots.empty()) {
            slot = m_freeSlots.back();
            m_freeSlots.pop_back();
        } else {
            slot = int(m_slots.size());
            m_slots.emplace_back();
        }
        Slot& s = m_slots[std::size_t(slot)];
        // A reused slot keeps its buffer: filling a full cache then costs no allocation for it.
        if (s.envelope.isDetached() && s.envelope.capacity() >= envelope.size()) {
            s.envelope.resize(envelope.size());
            std::copy(envelope.begin(), envelope.end(), s.envelope.data());
        } else {
            s.envelope = envelope.toByteArray();
        }
        s.plaintext = plaintext;
        s.envelopeHash = hash;
        s.plaintextHash = plaintextHash(plaintext);
        s.reverseTarget = false;
        m_byEnvelope.insert(slot, hash);
        linkNewest(slot);
        ++m_size;
    }
    takeReverse(slot);
    trim();
}

void CiphertextCache::trim()
{
    while (m_size > kMaxEntries) {
        const int slot = m_oldest;
        dropReverse(slot);
        Slot& s = m_slots[std::size_t(slot)];
        m_byEnvelope.erase(slot, s.envelopeHash);
        unlink(slot);
        // The texts stay until the slot is reused, so that their memory serves again.
        m_freeSlots.push_back(slot);
        --m_size;
    }
}

void CiphertextCache::clear()
{
    m_slots.clear();
    m_freeSlots.clear();
    m_oldest = m_newest = -1;
    m_size = 0;
    m_byEnvelope.clear();
    m_byPlaintext.clear();
}

} // namespace quorvane
