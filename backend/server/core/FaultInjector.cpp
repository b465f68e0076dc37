/*
 * Keeps the armed rules in a list under one mutex and tries them in the order they were added.
 * take scans for the first match and spends one use of it, while hold blocks its caller until the
 * time is up or clear wakes it.
 */
#include "core/FaultInjector.h"

#include <chrono>

namespace quorvane::backend {

int FaultInjector::add(Rule rule)
{
    std::lock_guard lock(m_mutex);
    rule.id = m_nextId++;
    m_rules.append(rule);
    return rule.id;
}

bool FaultInjector::remove(int id)
{
    std::lock_guard lock(m_mutex);
    return m_rules.removeIf([id](const Rule &rule) { return rule.id == id; }) > 0;
}

void FaultInjector::clear()
{
    {
        std::lock_guard lock(m_mutex);
        m_rules.clear();
        ++m_clears;
    }
    m_cleared.notify_all();
}

void FaultInjector::hold(int delayMs)
{
    std::unique_lock lock(m_mutex);
    const std::uint64_t clears = m_clears;
    // Compares with the count taken on entry, so a spurious wake-up does not end the wait; the
    // mutex is free meanwhile.
    m_cleared.wait_for(lock, std::chrono::milliseconds(delayMs), [&] { return m_clears != clears; });
}

QList<FaultInjector::Rule> FaultInjector::rules() const
{
    std::lock_guard lock(m_mutex);
    return m_rules;
}

std::optional<FaultInjector::Rule> FaultInjector::take(const QByteArray &method, const QByteArray &path,
                                                       std::initializer_list<Kind> kinds)
{
    std::lock_guard lock(m_mutex);
    if (m_rules.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        Rule &rule = m_rules[i];
        if (std::find(kinds.begin(), kinds.end(), rule.kind) == kinds.end())
            continue;
        if (!rule.method.isEmpty() && rule.method.compare(method, Qt::CaseInsensitive) != 0)
            continue;
        if (!path.startsWith(rule.pathPrefix))
            continue;
        // Copied before removeAt, which would leave the reference dangling; the copy still shows
        // the uses before this one.
        const Rule fired = rule;
        if (rule.remaining > 0 && --rule.remaining == 0)
            m_rules.removeAt(i);
        return fired;
    }
    return std::nullopt;
}

} // namespace quorvane::backend
