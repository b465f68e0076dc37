#pragma once

// The sheet in which the user turns the maps' thematic layers on and off: truck restrictions, low
// emission zones, toll roads and traffic. Every map of the application opens the same one.

#include "core/runtime/TextPair.h"
#include "core/ui/MapOverlays.h"
#include "core/ui/MaterialIcons.h"

#include <QList>
#include <QWidget>

#include <utility>

class QLabel;
class QToolButton;

namespace quorvane {

// The sheet of the four thematic layers; each switch inverts its flag in the current state.
class MapOverlaysSheet : public QWidget {
    Q_OBJECT
public:
    // `liveTraffic`: the company routes through TomTom (live traffic wording).
    MapOverlaysSheet(MapOverlayNotifier& overlays, bool liveTraffic, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void sync();
    void retranslate();
    MapOverlayNotifier& m_overlays;
    MaterialIconLabel* m_titleIcon = nullptr;
    QList<QToolButton*> m_switches;
    QList<std::pair<QLabel*, TextPair>> m_texts;
};

} // namespace quorvane
