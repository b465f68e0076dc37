#pragma once

#include "InstallationGuard.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorvane::win {

// Names the per-user data folder in place of the default one; the start sets it when it is absent,
// so that everything the process starts later finds the same folder.
inline constexpr wchar_t kDataFolderVariable[] = L"QUORVANE_DATA_FOLDER";

// Reads a variable of the process environment: true with an empty value when it is absent, false
// when it cannot be read.
bool readEnvironmentVariable(const wchar_t* name, std::wstring& value);

// A drive letter, a colon and a separator, or (without a drive letter and colon) a root name such
// as a UNC share: "C:data" and "\data" are relative.
bool isAbsoluteFolderValue(std::wstring_view value);
// A relative value joined to the executable's folder; a value with its own root directory keeps
// only the executable's drive.
std::wstring resolveFolderValue(const std::wstring& value, const std::wstring& executablePath);

// Creates the folder with its parents and writes one byte into a file that is deleted on close.
bool probeWritableFolder(const std::wstring& folder);

// The per-user data folder, made and probed: the variable's folder, else LocalAppData\Quorvane\Direct
// or LocalAppData\Quorvane\Store\<package family name>. Fills `error` with the text to show.
std::optional<std::wstring> prepareDataFolder(std::wstring& error, PackageFamilyNameQuery query = systemPackageFamilyName);

// Empties the data folder's Temp subfolder: only entries inside it, a link (a reparse point) removed
// as the link and never followed. False when an entry could not be removed (one in use stays).
bool emptyTempFolder(const std::wstring& dataFolder);

} // namespace quorvane::win
