#include "core/util/StreetViewAddress.h"

#include "core/util/NumberText.h"

#include <QUrl>

namespace quorvane {

QString streetViewAddress(LatLng at)
{
    // Each query value encoded as a URL query component.
    const QByteArray viewpoint = QUrl::toPercentEncoding(shortestNumberText(at.latitude) + u',' + shortestNumberText(at.longitude));
    return QStringLiteral("https://www.google.com/maps/@?api=1&map_action=pano&viewpoint=") + QString::fromLatin1(viewpoint);
}

} // namespace quorvane
