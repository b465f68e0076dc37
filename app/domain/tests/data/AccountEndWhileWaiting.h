#pragma once

// Ends an account while one of its calls waits for an answer the test holds, then lets the answer
// come: what the tests of the account's repositories and services share to show that a call whose
// owner went ends (with its answer or OwnerGoneError) without reading the owner on the way.

#include "core/backend/BackendHttpChain.h"
#include "core/runtime/WorkerThread.h"
#include "core/tests/auth/HeldHttpClient.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace quorvane::testing {

// The backend's chain holding the answers `picked` chooses once `*armed` is set: the sign-in and
// the key's load before it pass.
inline std::shared_ptr<HeldHttpClient> heldOnceArmed(std::function<bool(const BackendRequest&)> picked,
    std::shared_ptr<const bool> armed)
{
    return std::make_shared<HeldHttpClient>(buildBackendHttpClient(nullptr, systemClock()),
        [armed = std::move(armed), picked = std::move(picked)](const BackendRequest& request) { return *armed && picked(request); });
}

// How a call that outlived its account ended.
enum class CallOutcome { pending, answered, ownerGone, failed };

inline void PrintTo(CallOutcome outcome, std::ostream* out)
{
    constexpr const char* names[] = {"pending", "answered", "owner gone", "failed"};
    *out << names[int(outcome)];
}

// One case of a table of calls: the answer held, and the call on the account's `Owner` (the
// repository, or the account's container) with how it is to end.
template<typename Owner>
struct HeldCallCase {
    const char* what;
    std::function<bool(const BackendRequest&)> held;
    std::function<QCoro::Task<void>(Owner&)> call;
    CallOutcome outcome;
};

// The call's answer, left unread.
template<typename T>
QCoro::Task<void> awaited(QCoro::Task<T> task)
{
    co_await std::move(task);
}

inline QCoro::Task<void> settleCall(QCoro::Task<void> task, CallOutcome* outcome, std::string* failure)
{
    try {
        co_await std::move(task);
        *outcome = CallOutcome::answered;
    } catch (const OwnerGoneError&) {
        *outcome = CallOutcome::ownerGone;
    } catch (const std::exception& error) {
        *outcome = CallOutcome::failed;
        *failure = error.what();
    }
}

// Starts `call`, ends the account with `endAccount` once the first answer `held` holds has come
// (the call still waiting for it), lets every held answer go and waits for the call to end. A
// failure other than OwnerGoneError fails the test.
inline CallOutcome endAccountWhileWaiting(HeldHttpClient& held, const std::function<QCoro::Task<void>()>& call,
    const std::function<void()>& endAccount)
{
    CallOutcome outcome = CallOutcome::pending;
    std::string failure;
    auto running = settleCall(call(), &outcome, &failure);
    EXPECT_TRUE(waitUntil([&] { return held.answered.contains(0); }, 15000)) << "no answer was held";
    EXPECT_EQ(outcome, CallOutcome::pending) << "the call ended before its answer was let go";
    endAccount();
    held.releasedBelow = 1 << 20;
    EXPECT_TRUE(waitUntil([&] { return outcome != CallOutcome::pending; }, 15000)) << "the call never ended";
    runTask(std::move(running));
    EXPECT_EQ(failure, "");
    return outcome;
}

// The backend's table `table` read or written with `method`, its query holding `queryPart`.
inline bool isTableRequest(const BackendRequest& request, const char* method, const char* table, const char* queryPart = "")
{
    return request.method == method && request.url.path() == QStringLiteral("/rest/v1/") + QString::fromLatin1(table)
           && request.url.query(QUrl::FullyDecoded).contains(QString::fromLatin1(queryPart));
}

// A call of the backend's procedure `name`.
inline bool isProcedureRequest(const BackendRequest& request, const char* name)
{
    return request.url.path() == QStringLiteral("/rest/v1/rpc/") + QString::fromLatin1(name);
}

} // namespace quorvane::testing
