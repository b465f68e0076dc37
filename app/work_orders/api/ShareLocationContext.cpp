/*
 * Builds the dialog's content in two awaited steps, the fleet match and then the e-mail
 * connection, asking after each whether the dialog is still open. Failures are held as exception
 * pointers and logged by type name alone, without the exception's message.
 */
#include "work_orders/api/ShareLocationContext.h"

#include "core/shell/CommonTexts.h"

#include <QDebug>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace quorvane {

namespace {

// Rethrowing is how the stored exception's dynamic type is reached. `failure` must not be null;
// both callers test it first.
QString failureTypeName(const std::exception_ptr& failure)
{
    const char* mangled = "unknown";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        mangled = typeid(e).name();
    } catch (...) {
    }
    int status = 0;
    // The demangled name is allocated with malloc, hence the `std::free` deleter; if demangling
    // fails, the raw name is returned.
    const std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && plain ? plain.get() : mangled);
}

} // namespace

QList<Trip> runningWorkOrdersOf(const std::optional<VehicleWorkOrderMatch>& match)
{
    QList<Trip> out;
    if (!match)
        return out;
    QList<Trip> all;
    if (match->bestMatch)
        all.append(*match->bestMatch);
    all.append(match->candidates);
    // A "completed" best match with an "active" candidate leaves only the candidate, which the
    // loader then preselects.
    for (const Trip& trip : all) {
        if (trip.status == u"active"_qs || trip.status == u"in_progress"_qs)
            out.append(trip);
    }
    return out;
}

// The hooks and `dialogOpen` are taken by value so that the coroutine keeps its own copies while
// suspended.
QCoro::Task<std::optional<ShareLocationContext>> loadShareLocationContext(ShareLocationHooks hooks,
    std::function<bool()> dialogOpen, Language language)
{
    std::exception_ptr failure;
    ShareLocationContext context;
    try {
        QCoro::Task<std::optional<VehicleWorkOrderMatch>> matching = hooks.vehicleMatch();
        const std::optional<VehicleWorkOrderMatch> match = co_await matching;
        if (!dialogOpen())
            co_return std::nullopt;
        std::optional<SharingEmailConnection> connection;
        std::exception_ptr emailFailure;
        try {
            QCoro::Task<std::optional<SharingEmailConnection>> reading = hooks.activeEmailConnection();
            connection = co_await reading;
        } catch (...) {
            // Caught here so that the work orders already matched are still offered; `connection`
            // stays empty.
            emailFailure = std::current_exception();
        }
        if (emailFailure)
            qDebug().noquote() << u"Unable to load sharing email connection ("_qs + failureTypeName(emailFailure) + u')';
        context.workOrders = runningWorkOrdersOf(match);
        if (!context.workOrders.isEmpty())
            context.selectedWorkOrderId = context.workOrders.first().id;
        context.emailConnected = connection && connection->connected;
        if (connection)
            context.senderEmail = connection->email;
    } catch (...) {
        failure = std::current_exception();
    }
    // Comes before the failure check, so a closed dialog gets no error text either.
    if (!dialogOpen())
        co_return std::nullopt;
    if (failure) {
        qDebug().noquote() << u"Unable to load sharing work orders ("_qs + failureTypeName(failure) + u')';
        ShareLocationContext failed;
        failed.errorText = commonTexts::unavailable.pick(language);
        co_return failed;
    }
    co_return context;
}

} // namespace quorvane
