#pragma once

// A link of the backend client's chain that holds the answers of the requests whose method, path
// and query ("GET /rest/v1/invoices", "PATCH /rest/v1/invoices?id=eq.") start with what `holding`
// says, none while it is empty: a test ends the account while one waits, then lets it go.

#include "core/backend/BackendHttpChain.h"
#include "core/tests/auth/HeldHttpClient.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quorvane::testing {

inline std::shared_ptr<HeldHttpClient> heldRequestsStartingWith(const QString& holding)
{
    return std::make_shared<HeldHttpClient>(buildBackendHttpClient(nullptr, systemClock()),
        [&holding](const BackendRequest& request) {
            if (holding.isEmpty())
                return false;
            QString named = QString::fromLatin1(request.method) + u' ' + request.url.path();
            if (request.url.hasQuery())
                named += u'?' + request.url.query(QUrl::FullyDecoded);
            return named.startsWith(holding);
        });
}

// Starts the work with the answers of the requests `request` names held and, once the first of
// them came, ends the account (`end`) and lets every held answer go: the work, to be awaited, is
// past its wait only after its owner ended.
template <typename Start>
auto endedWhileHeld(HeldHttpClient& held, QString& holding, const QString& request, Start start,
    const std::function<void()>& end) -> decltype(start())
{
    const int turn = held.sent;
    holding = request;
    auto running = start();
    EXPECT_TRUE(waitUntil([&] { return held.answered.contains(turn); }, 15000)) << "no answer came to be held";
    holding.clear();
    end();
    held.releasedBelow = held.sent;
    return running;
}

} // namespace quorvane::testing
