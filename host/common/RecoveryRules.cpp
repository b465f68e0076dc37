/*
 * Checks recovery links byte by byte and turns a lowered path into a decimal identity.
 * isValidRecoveryLinkData takes off the closing zero byte and leaves the rest to
 * isValidRecoveryLink, whose length check comes first so that the later ones can index the prefix
 * and path.
 */
#include "common/RecoveryRules.h"

namespace quorvane::common {

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isUriCharacter(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    static constexpr std::string_view allowed("-._~:/?#[]@!$&'()*+,;=%");
    // The zero byte and bytes above 0x7F are not in the list, so they are refused.
    return allowed.find(c) != std::string_view::npos;
}

char asciiLower(char c)
{
    if (c >= 'A' && c <= 'Z')
        return char(c - 'A' + 'a');
    return c;
}

} // namespace

bool isValidRecoveryLink(std::string_view link)
{
    static constexpr std::string_view prefix("quorvane://auth");
    static constexpr std::string_view path("/reset-password");
    if (link.size() < prefix.size() + path.size() || link.size() > kMaxRecoveryLinkBytes)
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (asciiLower(link[i]) != prefix[i])
            return false;
    }
    if (link.substr(prefix.size(), path.size()) != path)
        return false;
    // Both parts are 15 bytes, so rest is 30: a link of exactly 30 bytes ends here, and
    // "/reset-passwords" fails on its "s".
    const std::size_t rest = prefix.size() + path.size();
    if (link.size() > rest && link[rest] != '?' && link[rest] != '#')
        return false;
    for (std::size_t i = 0; i < link.size(); ++i) {
        const char c = link[i];
        if (!isUriCharacter(c))
            return false;
        if (c == '%' && (i + 2 >= link.size() || !isHexDigit(link[i + 1]) || !isHexDigit(link[i + 2])))
            return false;
    }
    return true;
}

bool isValidRecoveryLinkData(const void* data, std::size_t size)
{
    if (!data || size < 2 || size > kMaxRecoveryLinkBytes + 1)
        return false;
    const auto* bytes = static_cast<const char*>(data);
    if (bytes[size - 1] != '\0')
        return false;
    // An earlier zero byte stays in the view and fails as a character.
    return isValidRecoveryLink(std::string_view(bytes, size - 1));
}

std::uint64_t fnv1a64Utf16(const char16_t* units, std::size_t count)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (std::size_t i = 0; i < count; ++i) {
        hash ^= std::uint16_t(units[i]);
        // Unsigned multiplication wraps modulo 2^64, as FNV-1a requires.
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string installationIdentityOfLowered(std::u16string_view loweredPath)
{
    return std::to_string(fnv1a64Utf16(loweredPath.data(), loweredPath.size()));
}

} // namespace quorvane::common
