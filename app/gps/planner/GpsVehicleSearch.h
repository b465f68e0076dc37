#pragma once

// The GPS dashboard's vehicle search: the typed text outlives the screen, so coming back to the
// dashboard shows the earlier search.

#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"

#include <QString>

namespace quorvane {

// "Search vehicles..." / "Търсене на превозни средства..."; "" until something is typed. Kept
// for the life of the application, listened or not.
extern const Provider<QString> gpsVehicleSearchTextProvider;

// The search field's text: taken once from the provider when the field opens, written back on
// every change; clearing empties both.
class GpsVehicleSearchFieldState {
public:
    explicit GpsVehicleSearchFieldState(ProviderContainer& app);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    void clear();
    // The field's hint in the given language.
    static QString hint(Language language);

private:
    ProviderContainer& m_app;
    QString m_text;
};

} // namespace quorvane
