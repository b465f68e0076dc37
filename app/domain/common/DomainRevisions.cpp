/*
 * Defines account-scoped change counters that start at 0, with a checked way to raise the one for
 * trips. Both overloads end in the container version, which tests the scope before it reads or
 * writes the count.
 */
#include "domain/common/DomainRevisions.h"

#include "core/runtime/AppErrors.h"

namespace quorvane {

void bumpTripsRevision(ProviderContainer& ref)
{
    // Work orders live in the account's container; the application's holds no revision of them.
    if (ref.scope() != ProviderScope::account)
        throw ArgumentError(u"Invalid argument (ref): unsupported reference type"_qs);
    bumpRevision(ref, tripsRevisionProvider);
}

void bumpTripsRevision(Ref& ref)
{
    // Goes through the container overload so that a Ref meets the same scope check and throws the
    // same error.
    bumpTripsRevision(ref.container());
}

const Provider<qint64> tripsRevisionProvider{"tripsRevision", ProviderScope::account, [](Ref&) { return qint64(0); }};

const Provider<qint64> maintenanceRevisionProvider{"maintenanceRevision", ProviderScope::account,
    [](Ref&) { return qint64(0); }};

const Provider<qint64> customersRevisionProvider{"customersRevision", ProviderScope::account,
    [](Ref&) { return qint64(0); }};

const Provider<qint64> tachoLinkRevisionProvider{"tachoLinkRevision", ProviderScope::account,
    [](Ref&) { return qint64(0); }};

const Provider<qint64> workOrderChangeCounterProvider{"workOrderChangeCounter", ProviderScope::account,
    [](Ref&) { return qint64(0); }};

} // namespace quorvane
