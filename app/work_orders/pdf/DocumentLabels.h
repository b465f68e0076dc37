#pragma once

// The label tables of the work-order documents: one row per key with its English and Bulgarian
// text. A document's language is "bg" or anything else for English; an empty Bulgarian text
// falls back to English unless the row means it (the city prefix is empty in English only).

#include <QString>

namespace quorvane {

struct DocumentLabelRow {
    const char* key;
    const char* english;
    const char* bulgarian;
};

template <std::size_t N>
QString documentLabel(const DocumentLabelRow (&table)[N], const QString& key, const QString& language)
{
    for (const DocumentLabelRow& row : table) {
        if (key == QLatin1StringView(row.key))
            return QString::fromUtf8(language == u"bg" && *row.bulgarian ? row.bulgarian : row.english);
    }
    return key;
}

template <std::size_t N>
QStringList documentLabelKeys(const DocumentLabelRow (&table)[N])
{
    QStringList keys;
    for (const DocumentLabelRow& row : table)
        keys.append(QString::fromLatin1(row.key));
    return keys;
}

} // namespace quorvane
