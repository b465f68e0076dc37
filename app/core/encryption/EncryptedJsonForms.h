#pragma once

// The stored forms of encrypted columns for the generic record mapping (core/models/RecordJson.h):
// a record names them in its jsonFields(), and a file that maps such a record includes this one.

#include "core/encryption/EncryptedNumberConverter.h"
#include "core/encryption/EncryptedStringConverter.h"
#include "core/models/RecordJson.h"

namespace quorvane::records {

template <typename Dependent>
struct JsonForm<EncryptedTextForm, Dependent> {
    static Json write(const std::optional<QString>& value) { return EncryptedStringConverter::toJson(value); }
    static void read(const Json& value, std::optional<QString>& out) { out = EncryptedStringConverter::fromJson(value); }
};

template <typename Dependent>
struct JsonForm<EncryptedNumberForm, Dependent> {
    static Json write(const std::optional<double>& value) { return EncryptedNumberConverter::toJson(value); }
    static void read(const Json& value, std::optional<double>& out) { out = EncryptedNumberConverter::fromJson(value); }
};

} // namespace quorvane::records
