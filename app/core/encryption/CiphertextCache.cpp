#include "core/encryption/CiphertextCache.h"

#include "core/encryption/EncryptionService.h"

namespace quorvane {

CiphertextCache& CiphertextCache::instance()
{
    static CiphertextCache cache;
    return cache;
}

void CiphertextCache::syncEpoch()
{
    const std::int64_t epoch = EncryptionService::instance().keyEpoch();
    if (m_cachedEpoch != epoch) {
        clear();
        m_cachedEpoch = epoch;
    }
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

int CiphertextCache::allocate(const QString& envelope, const QString& plaintext)
{
    int slot;
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        slot = int(m_slots.size());
        m_slots.emplace_back();
    }
    m_slots[std::size_t(slot)].envelope = envelope;
    m_slots[std::size_t(slot)].plaintext = plaintext;
    linkNewest(slot);
    m_slotByEnvelope.insert(EnvelopeKey{envelope}, slot);
    return slot;
}

std::optional<QString> CiphertextCache::plaintextFor(const QString& envelope)
{
    syncEpoch();
    const auto it = m_slotByEnvelope.constFind(EnvelopeKey{envelope});
    if (it == m_slotByEnvelope.cend())
        return std::nullopt;
    const int slot = it.value();
    unlink(slot);
    linkNewest(slot);
    const QString& plaintext = m_slots[std::size_t(slot)].plaintext;
    m_envelopeByPlaintext.insert(plaintext, envelope);
    return plaintext;
}

std::optional<QString> CiphertextCache::ciphertextFor(const QString& plaintext)
{
    syncEpoch();
    const auto it = m_envelopeByPlaintext.constFind(plaintext);
    if (it == m_envelopeByPlaintext.cend())
        return std::nullopt;
    const QString envelope = it.value();
    const auto forward = m_slotByEnvelope.constFind(EnvelopeKey{envelope});
    if (forward == m_slotByEnvelope.cend()) {
        allocate(envelope, plaintext);
        trim();
    } else {
        const int slot = forward.value();
        m_slots[std::size_t(slot)].plaintext = plaintext;
        unlink(slot);
        linkNewest(slot);
    }
    return envelope;
}

void CiphertextCache::remember(const QString& plaintext, const QString& envelope)
{
    syncEpoch();
    const auto it = m_slotByEnvelope.constFind(EnvelopeKey{envelope});
    if (it == m_slotByEnvelope.cend()) {
        allocate(envelope, plaintext);
    } else {
        const int slot = it.value();
        Slot& s = m_slots[std::size_t(slot)];
        if (s.plaintext != plaintext) {
            const auto stale = m_envelopeByPlaintext.find(s.plaintext);
            if (stale != m_envelopeByPlaintext.end() && stale.value() == envelope)
                m_envelopeByPlaintext.erase(stale);
            s.plaintext = plaintext;
        }
        unlink(slot);
        linkNewest(slot);
    }
    m_envelopeByPlaintext.insert(plaintext, envelope);
    trim();
}

void CiphertextCache::trim()
{
    while (std::size_t(m_slotByEnvelope.size()) > kMaxEntries) {
        const int slot = m_oldest;
        Slot& s = m_slots[std::size_t(slot)];
        const auto reverse = m_envelopeByPlaintext.find(s.plaintext);
        if (reverse != m_envelopeByPlaintext.end() && reverse.value() == s.envelope)
            m_envelopeByPlaintext.erase(reverse);
        m_slotByEnvelope.remove(EnvelopeKey{s.envelope});
        unlink(slot);
        s.envelope.clear();
        s.plaintext.clear();
        m_freeSlots.push_back(slot);
    }
}

void CiphertextCache::clear()
{
    m_slots.clear();
    m_freeSlots.clear();
    m_oldest = m_newest = -1;
    m_slotByEnvelope.clear();
    m_envelopeByPlaintext.clear();
}

} // namespace quorvane
