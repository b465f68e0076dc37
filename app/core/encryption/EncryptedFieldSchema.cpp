/*
 * Flattens a table's schema into the plain column lists that the writing side takes, and builds
 * schemas that have text fields only.
 */
#include "core/encryption/EncryptedFieldSchema.h"

namespace quorvane {

EncryptedColumns EncryptedFieldSchema::topLevelFields() const
{
    EncryptedColumns fields;
    fields.reserve(textFields.size() + numberFields.size() + integerFields.size());
    fields.insert(fields.end(), textFields.begin(), textFields.end());
    fields.insert(fields.end(), numberFields.begin(), numberFields.end());
    fields.insert(fields.end(), integerFields.begin(), integerFields.end());
    return fields;
}

NestedEncryptedColumns EncryptedFieldSchema::nestedColumns() const
{
    NestedEncryptedColumns nested;
    nested.reserve(nestedFields.size());
    // Goes one level deep: nested fields of the inner schema are not listed. The inner pointer is
    // followed unchecked, so it must be non-null and its schema still alive.
    for (const auto& [column, inner] : nestedFields)
        nested.emplace_back(column, inner->topLevelFields());
    return nested;
}

EncryptedFieldSchema EncryptedFieldSchema::text(EncryptedColumns fields)
{
    EncryptedFieldSchema schema;
    schema.textFields = std::move(fields);
    return schema;
}

} // namespace quorvane
