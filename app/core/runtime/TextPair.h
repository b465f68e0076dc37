#pragma once

#include <QString>

namespace quorvane {

// The two interface languages. Every user-facing text exists in both.
enum class Language { english, bulgarian };

// An English and a Bulgarian text (UTF-8 literals), chosen by the current language.
struct TextPair {
    const char* en = "";
    const char* bg = "";

    QString pick(Language language) const
    {
        return QString::fromUtf8(language == Language::english ? en : bg);
    }
    QString english() const { return QString::fromUtf8(en); }
    QString bulgarian() const { return QString::fromUtf8(bg); }
};

} // namespace quorvane
