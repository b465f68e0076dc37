/*
 * Runs the recovery rules over tables of inputs and expected answers. The link and payload tables
 * use withQuery to reach the exact size limits, and the identity table checks the hash together
 * with its decimal text.
 */
#include "common/RecoveryRules.h"

#include <gtest/gtest.h>

#include <string>

using namespace quorvane::common;

namespace {

// A valid link of exactly totalBytes bytes. The base is 33 bytes long, so 16384 adds 16351
// letters; totalBytes must not be below 33, or the unsigned subtraction wraps to a huge count.
std::string withQuery(std::size_t totalBytes)
{
    std::string link = "quorvane://auth/reset-password?x=";
    link.append(totalBytes - link.size(), 'a');
    return link;
}

} // namespace

TEST(RecoveryRules, LinkValidation)
{
    struct Case {
        std::string link;
        bool valid;
    };
    // The case with an embedded zero byte gives its length, 34, because a string made from the
    // bare literal would end before that byte.
    const Case cases[] = {
        {"quorvane://auth/reset-password", true},
        {"quorvane://auth/reset-password?code=abc&type=recovery", true},
        {"quorvane://auth/reset-password#access_token=x", true},
        {"QUORVANE://AUTH/reset-password", true},
        {"Quorvane://Auth/reset-password?x=%4a%2F", true},
        {"quorvane://auth/Reset-Password", false},
        {"quorvane://auth/reset-password/more", false},
        {"quorvane://auth/reset-passwords", false},
        {"quorvane://auth", false},
        {"quorvane://other/reset-password", false},
        {"https://auth/reset-password", false},
        {"quorvane://auth/reset-password?x=%", false},
        {"quorvane://auth/reset-password?x=%4", false},
        {"quorvane://auth/reset-password?x=%4G", false},
        {"quorvane://auth/reset-password?x=a b", false},
        {"quorvane://auth/reset-password?x=\xC3\xA9", false},
        {"quorvane://auth/reset-password?x=\"", false},
        {"quorvane://auth/reset-password?x=\t", false},
        {std::string("quorvane://auth/reset-password?x=\0", 34), false},
        {withQuery(16384), true},
        {withQuery(16385), false},
    };
    // The label is cut to 60 characters, which keeps a failure of the 16384-byte cases readable.
    for (const Case& c : cases)
        EXPECT_EQ(isValidRecoveryLink(c.link), c.valid) << c.link.substr(0, 60);
}

TEST(RecoveryRules, ForwardedPayload)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool nullData;
        bool valid;
    };
    const std::string link = "quorvane://auth/reset-password?code=1";
    // Appending '\0' as a char counts it in the size: the 37-byte link becomes a payload of 38.
    // The last case has 16384 + 1 + 1 = 16386 bytes, one more than allowed.
    const Case cases[] = {
        {"link and zero byte", link + '\0', false, true},
        {"no zero byte", link, false, false},
        {"zero byte only", std::string(1, '\0'), false, false},
        {"missing pointer", link + '\0', true, false},
        {"invalid link", "quorvane://auth/reset-passwords" + std::string(1, '\0'), false, false},
        {"longest link", withQuery(16384) + '\0', false, true},
        {"above 16385 bytes", withQuery(16384) + "a" + '\0', false, false},
    };
    for (const Case& c : cases) {
        // The size stays that of a valid payload when the pointer is null, so only the pointer can
        // cause the refusal.
        const void* data = c.nullData ? nullptr : c.bytes.data();
        EXPECT_EQ(isValidRecoveryLinkData(data, c.bytes.size()), c.valid) << c.name;
    }
}

TEST(RecoveryRules, InstallationIdentity)
{
    struct Case {
        std::u16string text;
        std::uint64_t hash;
    };
    // Known byte-wise FNV-1a 64 values: ASCII in UTF-16 hashes like its bytes, and a unit above
    // 0xFF is XORed whole, not byte by byte.
    const Case cases[] = {
        {u"", 14695981039346656037ULL},
        {u"a", 0xaf63dc4c8601ec8cULL},
        {u"foobar", 0x85944171f73967e8ULL},
        {u"\u0416", (14695981039346656037ULL ^ 0x0416ULL) * 1099511628211ULL},
    };
    for (const Case& c : cases) {
        // Empty text never enters the loop and gives the starting value back.
        EXPECT_EQ(fnv1a64Utf16(c.text.data(), c.text.size()), c.hash);
        EXPECT_EQ(installationIdentityOfLowered(c.text), std::to_string(c.hash));
    }
    // Two folders that differ by one character must not share an identity.
    EXPECT_NE(installationIdentityOfLowered(u"c:\\quorvane\\quorvane.exe"),
              installationIdentityOfLowered(u"c:\\quorvane2\\quorvane.exe"));
}
