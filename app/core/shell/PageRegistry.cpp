/*
 * Ties screen builders to route paths, checking each path against the route table on registration,
 * so that a look-up only has to search the hash.
 */
#include "core/shell/PageRegistry.h"

#include "core/runtime/AppErrors.h"

namespace quorvane {

void PageRegistry::registerPage(const QString& routePath, Builder builder)
{
    const RouteDefinition* route = m_table.byPath(routePath);
    if (!route)
        throw ArgumentError(QStringLiteral("No route has the path ") + routePath);
    if (route->redirectOnly)
        throw ArgumentError(QStringLiteral("The route only redirects: ") + routePath);
    m_builders.insert(routePath, std::move(builder));
}

const PageRegistry::Builder* PageRegistry::builderFor(const RouteDefinition& route) const
{
    const auto it = m_builders.constFind(route.path);
    // Points into the hash: use it before another page is registered.
    return it == m_builders.constEnd() ? nullptr : &*it;
}

} // namespace quorvane
