#pragma once

#include <string>

namespace quorvane::win {

// The quorvane:// protocol of a direct installation, under HKCU\Software\Classes\quorvane only:
// the scheme's name, its icon and the command that starts the executable with the link. A value
// that already reads as wanted is not written again.
struct ProtocolRegistration {
    bool ok = false;
    int valuesWritten = 0;
};
ProtocolRegistration registerUrlProtocol(const std::wstring& executablePath);

} // namespace quorvane::win
