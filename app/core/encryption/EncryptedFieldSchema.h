#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quorvane {

// Column lists for the writing side: the columns to encrypt, and per nested column the members
// to encrypt inside it.
using EncryptedColumns = std::vector<std::string>;
using NestedEncryptedColumns = std::vector<std::pair<std::string, EncryptedColumns>>;

// Which columns of one backend table hold envelopes. Column names are the backend's; each area
// declares the schemas of its own tables.
struct EncryptedFieldSchema {
    // A schema of text fields only.
    static EncryptedFieldSchema text(EncryptedColumns fields);

    EncryptedColumns textFields;
    // Reals, stored encrypted as their text form.
    EncryptedColumns numberFields;
    // Integers, likewise; empty in every schema of this system.
    EncryptedColumns integerFields;
    // Columns holding an object, or an array of objects, whose members the inner schema names.
    std::vector<std::pair<std::string, const EncryptedFieldSchema*>> nestedFields;

    // Text, then number, then integer fields: what the writing side encrypts.
    EncryptedColumns topLevelFields() const;
    // Each nested column with its inner schema's top-level fields.
    NestedEncryptedColumns nestedColumns() const;
};

} // namespace quorvane
