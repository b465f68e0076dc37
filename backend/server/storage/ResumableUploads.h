#pragma once

#include "http/HttpResponse.h"

#include <array>
#include <memory>
#include <mutex>

namespace quorvane::backend {
class PgConnection;
class RequestContext;
class ServerServices;
} // namespace quorvane::backend

namespace quorvane::backend::storage {

class StorageService;

// tus 1.0.0 resumable uploads (https://tus.io/protocols/resumable-upload, core protocol plus the
// creation extension) under /storage/v1/upload/resumable. The bytes grow in a file of their own;
// the object row is written as the caller only once the last byte has arrived, so the object
// appears whole or not at all. The caller's right to write the object is checked when the upload
// is created and again when it completes; every request must come from the user who created it.
class ResumableUploads
{
public:
    ResumableUploads(ServerServices &services, std::shared_ptr<StorageService> storage);

    HttpResponse options(RequestContext &ctx);
    HttpResponse create(RequestContext &ctx);
    HttpResponse head(RequestContext &ctx);
    HttpResponse patch(RequestContext &ctx);

    // Drops uploads whose time ran out, with their bytes; returns how many. A scheduled job.
    int removeExpired(PgConnection &connection);

    static constexpr qint64 lifetimeSeconds = 24 * 3600;

private:
    HttpResponse createUpload(RequestContext &ctx);
    HttpResponse headUpload(RequestContext &ctx);
    HttpResponse patchUpload(RequestContext &ctx);
    std::mutex &lockFor(const QString &uploadId);

    ServerServices &m_services;
    std::shared_ptr<StorageService> m_storage;
    // Chunks of one upload are appended one at a time; uploads hash onto these stripes.
    std::array<std::mutex, 64> m_locks;
};

} // namespace quorvane::backend::storage
