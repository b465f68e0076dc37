#pragma once

#include <QString>

#include <optional>

namespace quorvane::backend::storage {

// The rules a bucket id and an object name must meet before the server looks them up. Files on
// disk are named by the object's version id, never by its name, so a name only ever reaches SQL
// (as a bound value); these rules keep names portable and unambiguous.
namespace ObjectKey {

bool isValidBucketId(const QString &bucket);

// Non-empty, at most 1024 UTF-8 bytes, no leading or trailing "/", no empty, "." or ".." segment,
// no control character and no backslash.
bool isValidObjectName(const QString &name);

// A prefix for listing: empty, or a valid name optionally ending in "/".
bool isValidPrefix(const QString &prefix);

// Percent-decodes a URL path remainder ("a/b%20c.pdf") into an object name; none when the bytes are
// not UTF-8 or the name breaks the rules above.
std::optional<QString> decodeObjectPath(const QByteArray &encoded);

// A version or upload id: a UUID in its 36-character text form. Files on disk are named by these.
bool isUuidText(const QString &text);

} // namespace ObjectKey

} // namespace quorvane::backend::storage
