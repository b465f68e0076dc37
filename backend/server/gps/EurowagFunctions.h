#pragma once

#include "http/HttpResponse.h"

#include <memory>

namespace quorvane::backend {

class EurowagRelay;
class FunctionContext;
class SealingKey;

// What the two functions work with: the relay and the key that opens the stored logins (none when
// the key file could not be read: every call then finds the secrets missing).
struct EurowagFunctionsSetup
{
    std::shared_ptr<EurowagRelay> relay;
    std::shared_ptr<const SealingKey> key;
};

// eurowag-customer-api {endpoint, account_id, params} -> {data}, and eurowag-gateway-api
// {endpoint, account_id, params, body, driver_id?, monitored_object_id?, day?, timezone} ->
// Eurowag's {ok, status, data}. Owners, admins and members of the account's company only
// (drivers 403); a fixed endpoint name (else 400); a Eurowag account of the caller's company
// (else 404, nothing forwarded). Failures answer {code, message, retry_after_seconds}.
HttpResponse eurowagCustomerApi(FunctionContext &ctx, const EurowagFunctionsSetup &setup);
HttpResponse eurowagGatewayApi(FunctionContext &ctx, const EurowagFunctionsSetup &setup);

} // namespace quorvane::backend
