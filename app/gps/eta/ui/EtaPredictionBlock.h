#pragma once

// The "Predictive ETA" card of a followed truck: the predicted arrival at the target stop in the
// destination's zone, the stop's time or window, four figures, the rest plan and the zone and
// staleness notes; or its placeholder while no prediction is there. It keeps no state: the
// vehicle panel builds it again whenever its prediction is read again.

#include "core/runtime/Instant.h"

#include <QWidget>

#include <optional>

class QBoxLayout;
class QFrame;

namespace quorvane {

struct EtaPrediction;

class EtaPredictionBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideWidth = 500;

    // The card of `prediction` in `zoneName` (an IANA name, or none: times in UTC), as of `now`.
    EtaPredictionBlock(const EtaPrediction& prediction, std::optional<QString> zoneName, Instant now, QWidget* parent = nullptr);
    // The placeholder: "Calculating ETA..." while loading, else "No ETA prediction yet.".
    static QWidget* placeholder(bool loading, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyWidth(int width);

    QWidget* m_body = nullptr;
    QBoxLayout* m_bodyLayout = nullptr;
    QFrame* m_divider = nullptr;
};

} // namespace quorvane
