#pragma once

// The hub's "Planned vs actual distance" card: the period's compared kilometres and the three
// trucks of the largest variance, each opening the explorer. It loads nothing itself.

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "work_orders/hub/TransportDashboardSnapshot.h"
#endif

#include <QColor>
#include <QFrame>

#include <exception>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace quorvane {

// The colour of a variance shown on `widget`: more driven than planned in the palette's warning
// amber, less in its success green, each in the tone of the theme it is shown in.
QColor varianceColour(const QWidget* widget, bool overPlan);

// Kilometres of the card: cut toward zero to two decimals, in the language's grouped form.
QString formatCardKilometres(double km, Language language, bool signedValue = false);

class PlannedVsActualDistanceCard : public QFrame {
    Q_OBJECT
public:
    // Below this width (at normal text size) the rows put their values under the label.
    static constexpr int compactBelow = 460;

    struct Settings {
        std::optional<TransportDashboardSnapshot> snapshot;
        bool loading = false;
        // Given only while there is no snapshot.
        std::exception_ptr error;
        std::function<void()> onRetry;
        std::function<void(const TruckDistanceVarianceSummary& truck)> onOpenExplorer;
    };
    explicit PlannedVsActualDistanceCard(Settings settings, QWidget* parent = nullptr);
    void setSettings(Settings settings);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void build();
    Settings m_settings;
    QVBoxLayout* m_layout = nullptr;
    bool m_compactBuilt = false;
    bool m_rebuildQueued = false;
};

} // namespace quorvane
