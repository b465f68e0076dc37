#pragma once

// Which account is asked for which vehicle when a truck's GPS figures or route are read: the
// vehicle is often seen under several accounts of one provider, and an account's session may be
// missing, so each link's own account is tried first and then the other enabled accounts of its
// provider.

#include "domain/catalogue/GpsRecords.h"
#include "domain/gps/GpsTruckProviderLink.h"

#include <QList>
#include <QString>

namespace quorvane {

inline const QString kLinkedAccountLookup = QStringLiteral("linked_account");
inline const QString kProviderAccountFallbackLookup = QStringLiteral("provider_account_fallback");

// One account to ask for one vehicle, for a link of the truck.
struct GpsLookupCandidate {
    GpsTruckProviderLink link;
    QString providerAccountId;
    QString providerVehicleId;
    QString lookupSource;
    friend bool operator==(const GpsLookupCandidate&, const GpsLookupCandidate&) = default;
};

// The links in the order given, each followed by the enabled accounts of its provider other than
// its own (default ones first, then the most recently signed in or created); an account and
// vehicle already asked are not asked again.
QList<GpsLookupCandidate> tripGpsLookupCandidates(const QList<GpsTruckProviderLink>& links, const QList<GpsAccount>& accounts);

// The route's order: every link's own account first (links without an account skipped), then
// for each link with a known provider its provider's other enabled accounts (default ones first,
// then the most recently signed in or created); an account, vehicle and source asked once are not
// asked again.
QList<GpsLookupCandidate> tripRouteLookupCandidates(const QList<GpsTruckProviderLink>& links, const QList<GpsAccount>& accounts);

} // namespace quorvane
