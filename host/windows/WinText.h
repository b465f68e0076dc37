#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::win {

// UTF-16 to UTF-8 with invalid UTF-16 (an unpaired surrogate) rejected: such a text becomes empty.
std::string utf8FromUtf16(std::wstring_view text);
std::wstring utf16FromUtf8(std::string_view text);

// The process's arguments without the program path, each in UTF-8; empty when the command line
// cannot be split.
std::vector<std::string> getCommandLineArguments();

// The full path of the running executable; none when it is unavailable or fills 32768 units.
std::optional<std::wstring> getExecutablePath();

} // namespace quorvane::win
