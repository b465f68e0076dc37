#include "domain/workers/Worker.h"

#include "core/encryption/EncryptedStringConverter.h"
#include "core/models/RecordJson.h"

namespace quorvane {

Worker workerFromRow(const Json& row)
{
    if (!row.is_object())
        return records::fromJson<Worker>(row);
    Json copy = row;
    if (const auto it = copy.find("is_active"); it == copy.end() || it->is_null())
        copy["is_active"] = true;
    for (const char* key : {"email", "phone"}) {
        if (const auto it = copy.find(key); it != copy.end()) {
            const std::optional<QString> text = EncryptedStringConverter::fromJson(*it);
            *it = text ? Json(text->toStdString()) : Json(nullptr);
        }
    }
    return records::fromJson<Worker>(copy);
}

Json workerToRow(const Worker& worker)
{
    Json row = records::toJson(worker);
    row["email"] = EncryptedStringConverter::toJson(worker.email);
    row["phone"] = EncryptedStringConverter::toJson(worker.phone);
    return row;
}

} // namespace quorvane
