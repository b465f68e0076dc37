#pragma once

#include <QString>
#include <QUrl>

namespace quorvane {

// Where the place-search service answers and its key, from QUORVANE_PLACES_HOST and
// QUORVANE_PLACES_KEY (the key is a secret: never logged).
struct PlacesSettings {
    QUrl host{QStringLiteral("https://maps.googleapis.com")};
    QString key;
};

} // namespace quorvane
