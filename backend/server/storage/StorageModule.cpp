/*
 * Connects the paths under /storage/v1 to two handler objects and schedules their clean-up. Plain
 * object requests go to the StorageService; tus requests go to a ResumableUploads built on that
 * same service. The route lambdas and the job capture shared pointers, so both objects live as
 * long as a handler that uses them.
 */
#include "storage/StorageModule.h"

#include "core/JobRegistry.h"
#include "core/ServerServices.h"
#include "db/PgError.h"
#include "http/RequestContext.h"
#include "http/Router.h"
#include "storage/ResumableUploads.h"
#include "storage/StorageService.h"

#include <chrono>

namespace quorvane::backend {

void registerStorageModule(ModuleContext &module)
{
    using storage::ResumableUploads;
    using storage::StorageService;
    const std::shared_ptr<StorageService> service = StorageService::of(module.services);
    const auto resumable = std::make_shared<ResumableUploads>(module.services, service);
    Router &router = module.router;
    router.allowLargeBodies("/storage/v1/object/");
    router.allowLargeBodies("/storage/v1/upload/");

    // Public and signed reads carry no API key: they are plain links.
    router.prefix("GET", "/storage/v1/object/public/", [service](RequestContext &ctx) { return service->downloadPublic(ctx); },
                  {.requireApiKey = false});
    router.prefix("GET", "/storage/v1/object/sign/", [service](RequestContext &ctx) { return service->downloadSigned(ctx); },
                  {.requireApiKey = false});
    // Shares its prefix with the signed read above, but creating a link acts for a caller, so the
    // API key exemption is not repeated here.
    router.prefix("POST", "/storage/v1/object/sign/", [service](RequestContext &ctx) { return service->sign(ctx); });
    router.prefix("POST", "/storage/v1/object/list/", [service](RequestContext &ctx) { return service->list(ctx); });
    router.prefix("GET", "/storage/v1/object/", [service](RequestContext &ctx) { return service->download(ctx); });
    router.prefix("POST", "/storage/v1/object/", [service](RequestContext &ctx) { return service->upload(ctx, false); });
    router.prefix("PUT", "/storage/v1/object/", [service](RequestContext &ctx) { return service->upload(ctx, true); });
    router.prefix("DELETE", "/storage/v1/object/", [service](RequestContext &ctx) { return service->remove(ctx); });

    // The collection is registered with and without the trailing slash, because these are exact
    // routes; HEAD and PATCH below are prefixes, since the upload's id follows the slash.
    for (const QByteArray &path : {QByteArray("/storage/v1/upload/resumable"), QByteArray("/storage/v1/upload/resumable/")}) {
        router.route("POST", path, [resumable](RequestContext &ctx) { return resumable->create(ctx); });
        router.route("OPTIONS", path, [resumable](RequestContext &ctx) { return resumable->options(ctx); });
    }
    router.prefix("HEAD", "/storage/v1/upload/resumable/", [resumable](RequestContext &ctx) { return resumable->head(ctx); });
    router.prefix("PATCH", "/storage/v1/upload/resumable/", [resumable](RequestContext &ctx) { return resumable->patch(ctx); });

    // Uploads abandoned half-way would keep their bytes for ever: sweep them hourly.
    module.services.jobs().every(QStringLiteral("storage-expired-uploads"), std::chrono::hours(1),
                                 [resumable, service](JobRegistry::Context &job) {
                                     // One run makes two sweeps and reports both results: first
                                     // the expired uploads, through the job's own connection, then
                                     // the staged files that no commit or discard has cleared
                                     // away.
                                     return nlohmann::json{{"removed", resumable->removeExpired(job.connection)},
                                                           {"staged_removed", service->files().removeStaleStaging()}};
                                 });
}

} // namespace quorvane::backend
