#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::backend::auth {

// Argon2id password hashes in libsodium's self-describing string form, so that a later change of
// cost still verifies the hashes written before it.
class PasswordHasher
{
public:
    struct Cost
    {
        unsigned long long opsLimit;
        std::size_t memLimit;
    };

    // libsodium's interactive limits: the cost of a login a person waits for.
    static Cost interactive();
    // The smallest limits libsodium accepts; for throw-away test servers only.
    static Cost minimal();

    // At most `concurrent` hashes are computed at once (0: no limit); the others wait their turn.
    // Each one holds its memory limit while it runs, so this bounds what sign-ins sent together
    // can make the server allocate.
    explicit PasswordHasher(Cost cost = interactive(), int concurrent = 0);
    ~PasswordHasher();

    // None when the hash could not be computed (the memory limit could not be allocated).
    std::optional<std::string> hash(std::string_view password) const;
    // False for a wrong password and for anything that is not a hash of ours.
    bool verify(std::string_view storedHash, std::string_view password) const;

private:
    class Turn;
    struct Gate;

    Cost m_cost;
    std::unique_ptr<Gate> m_gate;
};

} // namespace quorvane::backend::auth
