/*
 * Keeps one search string in two places: the constructor copies the provider's text into the
 * member, and setText writes both, with clear going through setText, so a field built later starts
 * from the text last set.
 */
#include "gps/planner/GpsVehicleSearch.h"

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

const Provider<QString> gpsVehicleSearchTextProvider{"gpsVehicleSearchText", [](Ref&) { return QString(); }};

GpsVehicleSearchFieldState::GpsVehicleSearchFieldState(ProviderContainer& app)
    : m_app(app), m_text(app.read(gpsVehicleSearchTextProvider))
{
}

void GpsVehicleSearchFieldState::setText(const QString& text)
{
    m_text = text;
    m_app.set(gpsVehicleSearchTextProvider, text);
}

void GpsVehicleSearchFieldState::clear()
{
    setText(QString());
}

QString GpsVehicleSearchFieldState::hint(Language language)
{
    static constexpr TextPair kHint{"Search vehicles...", "Търсене на превозни средства..."};
    return kHint.pick(language);
}

} // namespace quorvane
