#pragma once

// Glyphs of the Material Icons font that the people screens share beyond the core set.
namespace quorvane::peopleIcon {

inline constexpr char16_t phone = 0xe0cd;
inline constexpr char16_t mail = 0xe158;
inline constexpr char16_t message = 0xe0c9;
inline constexpr char16_t contacts = 0xe0ba;
inline constexpr char16_t work = 0xe8f9;
inline constexpr char16_t badge = 0xea67;
inline constexpr char16_t cancel = 0xe5c9;
inline constexpr char16_t arrowForward = 0xe5c8;
inline constexpr char16_t engineering = 0xea3d;
inline constexpr char16_t verified = 0xef76;
inline constexpr char16_t editNote = 0xe745;
inline constexpr char16_t filterOff = 0xeb32;
inline constexpr char16_t clear = 0xe14c;

} // namespace quorvane::peopleIcon
