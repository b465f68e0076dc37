/*
 * Computes and checks password hashes through libsodium, with an optional cap on how many run at
 * once. The constructor initialises the library and creates a Gate only when the cap is positive.
 * hash() and verify() each hold a Turn while they compute: it waits for a place at the Gate and
 * gives it back on destruction, whichever way the method returns.
 */
#include "PasswordHasher.h"

#include <sodium.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace quorvane::backend::auth {

namespace {

void ensureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

PasswordHasher::Cost PasswordHasher::interactive()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordHasher::Cost PasswordHasher::minimal()
{
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

struct PasswordHasher::Gate
{
    explicit Gate(int limit)
        : limit(limit)
    {
    }

    const int limit;
    std::mutex mutex;
    std::condition_variable freed;
    int running = 0;
};

// One hash's turn at the gate, for as long as it computes.
class PasswordHasher::Turn
{
public:
    // Blocks until a place is free: with a limit of 2 and two hashes running, a third sleeps until
    // running drops to 1. A null gate means no limit.
    explicit Turn(Gate *gate)
        : m_gate(gate)
    {
        if (!m_gate)
            return;
        std::unique_lock lock(m_gate->mutex);
        m_gate->freed.wait(lock, [this] { return m_gate->running < m_gate->limit; });
        ++m_gate->running;
    }

    ~Turn()
    {
        if (!m_gate)
            return;
        {
            std::lock_guard lock(m_gate->mutex);
            --m_gate->running;
        }
        // Called after the mutex is released, so the woken thread need not wait for it again. One
        // place was freed, so one waiter is enough.
        m_gate->freed.notify_one();
    }

    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;

private:
    Gate *m_gate;
};

PasswordHasher::PasswordHasher(Cost cost, int concurrent)
    : m_cost(cost)
    , m_gate(concurrent > 0 ? std::make_unique<Gate>(concurrent) : nullptr)
{
    ensureSodium();
}

// Defined here because unique_ptr needs the complete Gate to delete it.
PasswordHasher::~PasswordHasher() = default;

std::optional<std::string> PasswordHasher::hash(std::string_view password) const
{
    char out[crypto_pwhash_STRBYTES];
    const Turn turn(m_gate.get());
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), m_cost.opsLimit, m_cost.memLimit,
                              crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return std::nullopt;
    return std::string(out);
}

bool PasswordHasher::verify(std::string_view storedHash, std::string_view password) const
{
    // crypto_pwhash_str_verify wants a NUL-terminated string of at most STRBYTES - 1 characters.
    if (storedHash.empty() || storedHash.size() >= crypto_pwhash_STRBYTES)
        return false;
    std::string stored(storedHash);
    // Taken after the length test, so input that cannot be a hash does not queue.
    const Turn turn(m_gate.get());
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

} // namespace quorvane::backend::auth
