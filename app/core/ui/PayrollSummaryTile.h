#pragma once

// A small outlined card with one figure: an icon, then its label, the value in bold and a
// subtitle. The caller gives its width and texts and may override its colours; it keeps no state.

#include <QColor>
#include <QFrame>

#include <optional>

class QLabel;

namespace quorvane {

struct PayrollSummaryTileColors {
    std::optional<QColor> border;
    std::optional<QColor> icon;
    std::optional<QColor> text;
};

class PayrollSummaryTile : public QFrame {
    Q_OBJECT
public:
    PayrollSummaryTile(int width, char16_t icon, const QString& label, const QString& value, const QString& subtitle,
        QWidget* parent = nullptr, PayrollSummaryTileColors colors = {});

private:
};

} // namespace quorvane
