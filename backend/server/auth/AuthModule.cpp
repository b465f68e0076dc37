/*
 * Binds the paths of the auth API to the methods of one shared AuthService. Each lambda holds the
 * service pointer by value, so the service lives at least as long as the routes, and hands the
 * request context straight to one method. The answer, or the ApiError thrown, comes from that
 * method.
 */
#include "auth/AuthModule.h"

#include "auth/AuthService.h"
#include "http/RequestContext.h"
#include "http/Router.h"

namespace quorvane::backend {

void registerAuthModule(ModuleContext &module)
{
    // Fetched once, so the service and its dummy password hash exist before a request reaches
    // these routes.
    const std::shared_ptr<auth::AuthService> service = auth::AuthService::of(module.services);
    Router &router = module.router;
    router.route("POST", "/auth/v1/signup", [service](RequestContext &ctx) { return service->signUp(ctx); });
    router.route("POST", "/auth/v1/token", [service](RequestContext &ctx) { return service->token(ctx); });
    router.route("POST", "/auth/v1/resend", [service](RequestContext &ctx) { return service->resend(ctx); });
    router.route("POST", "/auth/v1/recover", [service](RequestContext &ctx) { return service->recover(ctx); });
    router.route("GET", "/auth/v1/user", [service](RequestContext &ctx) { return service->getUser(ctx); });
    router.route("PUT", "/auth/v1/user", [service](RequestContext &ctx) { return service->updateUser(ctx); });
    router.route("POST", "/auth/v1/logout", [service](RequestContext &ctx) { return service->logout(ctx); });
    // Opened from an e-mail in a browser, which carries no API key.
    router.route("GET", "/auth/v1/verify", [service](RequestContext &ctx) { return service->verify(ctx); },
                 {.requireApiKey = false});
}

} // namespace quorvane::backend
