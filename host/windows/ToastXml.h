#pragma once

#include <string>
#include <string_view>

namespace quorvane::win {

// The application's identity for the notification centre.
inline constexpr wchar_t kAppUserModelId[] = L"Quorvane.Desktop";

// One desktop notification: its texts, the one button's label ("Open" / "Отвори" from the
// application's texts) and the item it opens, which is all that comes back on activation.
struct ToastContent {
    std::wstring title;
    std::wstring body;
    std::wstring actionLabel;
    std::wstring itemId;
};

// Text escaped for XML content and attribute values.
std::wstring escapeXml(std::wstring_view text);
// The toast's XML: title and body in the generic template, the item id as the launch argument of
// the toast and of its button.
std::wstring toastXml(const ToastContent& content);

} // namespace quorvane::win
