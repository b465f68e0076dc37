// A process that crashes on purpose, for the crash report tests: it installs the crash reporter,
// lets the router note a route whose location holds a planted secret, keeps the secret in its
// memory and then ends the way its second argument says.
//
// Usage: core_crash_child FOLDER MODE SECRET, MODE one of normal, null-write, abort, throw.
#include "core/runtime/CrashReporter.h"
#include "core/shell/AppRouter.h"
#include "core/shell/RouteTable.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

using namespace quorvane;

namespace {

struct SignedIn final : RouterAuthState {
    std::optional<QString> currentUserId() const override { return QStringLiteral("user-1"); }
    bool isRecoveryPending() const override { return false; }
};

// Read through a volatile, so that the compiler cannot see the null it holds.
int* volatile nowhere = nullptr;

[[gnu::noinline]] void crashByNullWrite()
{
    *nowhere = 1; // crash: null-write
}

[[gnu::noinline]] void crashByAbort()
{
    std::abort(); // crash: abort
}

[[gnu::noinline]] void crashByThrow(const std::string& secret)
{
    throw std::runtime_error("field value " + secret); // crash: throw
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FOLDER MODE SECRET\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const std::string mode = argv[2];
    const std::string secret = argv[3];

    CrashReporter reporter(folder, QStringLiteral(QUORVANE_APP_VERSION));
    if (!reporter.isActive())
        return 3;
    const SignedIn auth;
    // The shell's own routes and one page with an id, as an area adds it.
    std::vector<RouteDefinition> routes = coreRoutes();
    routes.push_back(pageRoute(QStringLiteral("/transport/fleet/trucks/:id"), QStringLiteral("truckDetails"), RouteAccess::signedIn));
    const RouteTable table(std::move(routes));
    AppRouter router(table, auth);
    router.setNavigationTrail(&reporter);
    const QString value = QString::fromStdString(secret);
    router.go(QStringLiteral("/transport/fleet/trucks/") + value + QStringLiteral("?search=") + value);

    if (mode == "null-write")
        crashByNullWrite();
    else if (mode == "abort")
        crashByAbort();
    else if (mode == "throw")
        crashByThrow(secret);
    else if (mode != "normal")
        return 2;
    router.setNavigationTrail(nullptr);
    return 0;
}
