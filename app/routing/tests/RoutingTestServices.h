#pragma once

// Outside services of the routing tests on their fakes: the company's routing client over the
// PTV fake, and a tile source over the tile fake.

#include "core/backend/NetworkHttpClient.h"
#include "core/ui/MapTileSource.h"
#include "routing/api/CompanyRoutingSettings.h"
#include "routing/api/CompanyRoutingClient.h"
#include "routing/api/PtvRoutingClient.h"
#include "routing/clients/TomTomRoutingClient.h"
#include "testing/fakes/PtvRoutingFake.h"
#include "testing/fakes/TileFake.h"

#include <memory>

namespace quorvane::testing {

// The account's company routing client, routing through PTV on `ptv` whatever the company's setting.
inline ProviderOverride ptvCompanyRoutingClient(PtvRoutingFake& ptv)
{
    return companyRoutingClientProvider.overrideWith([&ptv](Ref& ref) {
        Clock* c = &ref.clock();
        return std::make_unique<CompanyRoutingClient>(
            []() -> QCoro::Task<CompanyRoutingSettings> {
                co_return CompanyRoutingSettings{.companyId = QStringLiteral("c1"), .provider = RoutingProvider::ptv, .updatedAt = QStringLiteral("1")};
            },
            std::make_shared<PtvRoutingClient>(std::make_shared<NetworkHttpClient>(), *c, ptv.host(), QString::fromLatin1(PtvRoutingFake::kKey)),
            [c](const QString&) { return std::make_unique<TomTomRoutingClient>(nullptr, *c, QString(), QString()); }, *c);
    });
}

inline std::unique_ptr<MapTileSource> fakeTileSource(TileFake& tiles, Clock& clock)
{
    MapTileSettings settings;
    settings.host = tiles.host();
    return std::make_unique<MapTileSource>(std::make_shared<NetworkHttpClient>(), clock, settings, 512);
}

} // namespace quorvane::testing
