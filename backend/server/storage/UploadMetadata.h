#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace quorvane::backend::storage {

// The tus 1.0.0 Upload-Metadata header: comma-separated pairs of an ASCII key and a standard
// Base64 value ("bucketName aW52b2ljZXM=,objectName ..."); a key may stand alone.
namespace UploadMetadata {

// None when the header is malformed: a key that is empty or holds a blank or comma, a repeated
// key, or a value that is not valid Base64.
std::optional<QHash<QString, QByteArray>> parse(const QByteArray &header);

QByteArray format(const QHash<QString, QByteArray> &pairs);

} // namespace UploadMetadata

} // namespace quorvane::backend::storage
