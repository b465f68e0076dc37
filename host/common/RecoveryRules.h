#pragma once

// The rules that both hosts share, in standard C++ only: the Qt host wraps them and the Win32
// layer links them directly.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane::common {

// The longest recovery link a start hands over, in bytes; a forwarded payload adds one zero byte.
inline constexpr std::size_t kMaxRecoveryLinkBytes = 16384;

// The password-recovery link of the product's URL scheme: "quorvane://auth/reset-password",
// optionally followed by a query or a fragment, at most 16384 bytes of URI characters with
// well-formed percent escapes. The scheme and host compare without case, the path exactly.
bool isValidRecoveryLink(std::string_view link);

// A forwarded payload: the link's bytes followed by one zero byte (2 to 16385 bytes in all).
// False for a missing pointer.
bool isValidRecoveryLinkData(const void* data, std::size_t size);

// 64-bit FNV-1a over UTF-16 code units, each unit XORed whole: for ASCII text it equals the
// byte-wise hash of the same characters.
std::uint64_t fnv1a64Utf16(const char16_t* units, std::size_t count);

// The installation identity of an executable path that the caller already lower-cased with its
// platform's rule: the hash above in decimal.
std::string installationIdentityOfLowered(std::u16string_view loweredPath);

} // namespace quorvane::common
