#pragma once

#include <QHashFunctions>
#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

namespace quorvane {

// A hash map that iterates in insertion order; assigning to a key that is already present keeps
// its place. Caches use it to evict their oldest-inserted entries first.
template <typename K, typename V>
class InsertionOrderedMap {
public:
    using value_type = std::pair<const K, V>;
    using iterator = typename std::list<value_type>::iterator;
    using const_iterator = typename std::list<value_type>::const_iterator;

    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    bool contains(const K& key) const { return m_index.contains(key); }

    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

    iterator find(const K& key)
    {
        const auto it = m_index.find(key);
        return it == m_index.end() ? m_items.end() : it->second;
    }
    const_iterator find(const K& key) const
    {
        const auto it = m_index.find(key);
        return it == m_index.end() ? m_items.cend() : const_iterator(it->second);
    }

    // Stores `value` under `key`: a new key goes last, an existing key keeps its place.
    iterator insertOrAssign(const K& key, V value)
    {
        if (const auto it = m_index.find(key); it != m_index.end()) {
            it->second->second = std::move(value);
            return it->second;
        }
        m_items.emplace_back(key, std::move(value));
        const auto pos = std::prev(m_items.end());
        m_index.emplace(key, pos);
        return pos;
    }

    iterator erase(iterator pos)
    {
        m_index.erase(pos->first);
        return m_items.erase(pos);
    }

    bool erase(const K& key)
    {
        const auto it = m_index.find(key);
        if (it == m_index.end())
            return false;
        m_items.erase(it->second);
        m_index.erase(it);
        return true;
    }

    template <typename Pred>
    std::size_t eraseIf(Pred pred)
    {
        std::size_t removed = 0;
        for (auto it = m_items.begin(); it != m_items.end();) {
            if (pred(*it)) {
                it = erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
        return removed;
    }

    // Removes the oldest-inserted entries until at most `maxEntries` remain.
    void trimOldest(std::size_t maxEntries)
    {
        while (m_items.size() > maxEntries)
            erase(m_items.begin());
    }

    void clear()
    {
        m_index.clear();
        m_items.clear();
    }

private:
    struct Hasher {
        std::size_t operator()(const K& key) const
        {
            using ::qHash;
            return qHash(key);
        }
    };

    std::list<value_type> m_items;
    std::unordered_map<K, iterator, Hasher> m_index;
};

} // namespace quorvane
