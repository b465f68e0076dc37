#pragma once

#include "http/HttpResponse.h"

namespace quorvane::backend {

class FunctionContext;

// The server function "invite-driver": {"action":"invite","worker_id","email"} mails a driver-app
// sign-in link and records the invitation on the worker; {"action":"revoke","worker_id"} ends the
// worker's app access. Only an owner or admin of the worker's company, with the company's driver
// app on, may ask (403 {"error"} otherwise); the server's own messages are the only error texts.
HttpResponse inviteDriver(FunctionContext &ctx);

} // namespace quorvane::backend
