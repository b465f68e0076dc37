/*
 * Builds the XML of a desktop notification, passing each variable text through escapeXml before it
 * is joined to the fixed markup.
 */
#include "ToastXml.h"

namespace quorvane::win {

// Works in a single pass over the input, so the ampersands it adds are not escaped again: "a<b&c"
// becomes "a&lt;b&amp;c". Both kinds of quote are replaced too, because toastXml puts results
// inside quoted attributes.
std::wstring escapeXml(std::wstring_view text)
{
    std::wstring escaped;
    escaped.reserve(text.size());
    for (const wchar_t c : text) {
        switch (c) {
        case L'&':
            escaped += L"&amp;";
            break;
        case L'<':
            escaped += L"&lt;";
            break;
        case L'>':
            escaped += L"&gt;";
            break;
        case L'"':
            escaped += L"&quot;";
            break;
        case L'\'':
            escaped += L"&apos;";
            break;
        default:
            // Control characters other than tab and line breaks are not allowed in XML 1.0.
            if (c < 0x20 && c != L'\t' && c != L'\n' && c != L'\r')
                escaped += L' ';
            else
                escaped += c;
        }
    }
    return escaped;
}

std::wstring toastXml(const ToastContent& content)
{
    // Escaped once and used twice, so the toast and its button carry the same argument.
    const std::wstring id = escapeXml(content.itemId);
    return L"<toast launch=\"" + id + L"\" activationType=\"foreground\"><visual><binding template=\"ToastGeneric\"><text>"
        + escapeXml(content.title) + L"</text><text>" + escapeXml(content.body)
        + L"</text></binding></visual><actions><action content=\"" + escapeXml(content.actionLabel) + L"\" arguments=\""
        + id + L"\" activationType=\"foreground\"/></actions></toast>";
}

} // namespace quorvane::win
