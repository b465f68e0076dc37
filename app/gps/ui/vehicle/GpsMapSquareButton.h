#pragma once

// The raised square button under the GPS maps' toggles.

#include <QColor>
#include <QToolButton>

class QEvent;
class QVariantAnimation;

namespace quorvane {

class AppTheme;

// A raised square map button of one icon whose fill and icon colours move to those of a new
// state over kColourChangeMs.
class GpsMapSquareButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kColourChangeMs = 200;

protected:
    explicit GpsMapSquareButton(QWidget* parent);
    // Shows these colours: gliding from the ones shown when `glide` (a change of state on screen),
    // else at once (a new theme).
    void showColours(const QColor& fill, const QColor& icon, char16_t glyph, bool glide);
    // The button's own style sheet changes its palette: no new look is taken for that.
    bool isPaintingColours() const { return m_painting; }

private:
    void paintColours(double progress);

    QVariantAnimation* m_fade;
    QColor m_fromFill, m_fromIcon, m_fill, m_icon, m_shownFill, m_shownIcon;
    char16_t m_glyph = 0;
    bool m_painting = false;
};

namespace gpsMapControls {

// Whether a map control draws itself again after `event` (language, palette or parent changed).
bool restyles(QEvent* event);

} // namespace gpsMapControls

} // namespace quorvane
