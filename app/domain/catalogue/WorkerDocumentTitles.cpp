/*
 * Picks a document's title by type; a custom name counts only for the custom type, and an empty
 * one is treated as none.
 */
#include "domain/catalogue/WorkerDocumentTitles.h"

#include "core/runtime/TextPair.h"

namespace quorvane {

QString workerDocumentTypeTitle(WorkerDocumentType type, const std::optional<QString>& customName, Language language)
{
    if (type != WorkerDocumentType::custom)
        return enumLabel(type, language);
    if (customName && !customName->isEmpty())
        return *customName;
    return TextPair{"Custom Document", "Друг документ"}.pick(language);
}

} // namespace quorvane
