#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace quorvane {

class PolygonGeofenceEditor;
class ProviderContainer;

// The page "/gps/geofences/polygon/:id": the wide or the narrow editor by its width, made anew from
// the stored geofence when the width crosses 600 px.
class PolygonGeofencePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNarrowBelow = 600;

    PolygonGeofencePage(ProviderContainer& account, QString geofenceId, std::function<void()> goBack, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ProviderContainer& m_account;
    QString m_id;
    std::function<void()> m_goBack;
    PolygonGeofenceEditor* m_editor = nullptr;
    bool m_narrow = false;
};

} // namespace quorvane
