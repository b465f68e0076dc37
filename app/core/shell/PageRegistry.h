#pragma once

#include "core/shell/RouteTable.h"

#include <QHash>
#include <QString>

#include <functional>

class QWidget;

namespace quorvane {

// The screens of the routes, registered by the area that builds each screen under the route's
// path pattern. The route table it is given stays the one list of paths: a pattern it does not
// hold is refused, and a route without a registered screen shows the router's not-found page.
class PageRegistry {
public:
    // Makes the screen for one navigation; the caller owns the widget.
    using Builder = std::function<QWidget*(const RouterState& state)>;

    explicit PageRegistry(const RouteTable& table) : m_table(table) {}

    // Throws ArgumentError for a pattern that is not in the table or names a redirect-only route.
    void registerPage(const QString& routePath, Builder builder);
    // None for a route whose screen is not built yet.
    const Builder* builderFor(const RouteDefinition& route) const;
    bool has(const QString& routePath) const { return m_builders.contains(routePath); }

private:
    const RouteTable& m_table;
    QHash<QString, Builder> m_builders;
};

} // namespace quorvane
