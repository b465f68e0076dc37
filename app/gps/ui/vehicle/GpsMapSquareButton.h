#pragma once

// The raised square button under the GPS maps' toggles.

#include <QColor>
#include <QToolButton>

class QEvent;
class QVariantAnimation;

namespace quorvane {

class AppTheme;

// A raised square map button of one icon and two states (on or off) whose fill and icon colours
// move to those of a new state over kColourChangeMs.
class GpsMapSquareButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kColourChangeMs = 200;

protected:
    explicit GpsMapSquareButton(QWidget* parent);
    bool isOn() const { return m_on; }
    // A new state glides to its look.
    void setOn(bool on);
    // Takes the look of the state, the theme and the language: gliding to it when `glide`,
    // else at once.
    virtual void restyle(bool glide) = 0;
    // Shows these colours: gliding from the ones shown when `glide` (a change of state on screen),
    // else at once (a new theme).
    void showColours(const QColor& fill, const QColor& icon, char16_t glyph, bool glide);
    void changeEvent(QEvent* event) override;

private:
    void paintColours(double progress);

    QVariantAnimation* m_fade;
    QColor m_fromFill, m_fromIcon, m_fill, m_icon, m_shownFill, m_shownIcon;
    char16_t m_glyph = 0;
    bool m_painting = false;
    bool m_on = false;
};

namespace gpsMapControls {

// Whether a map control draws itself again after `event` (language, palette or parent changed).
bool restyles(QEvent* event);

} // namespace gpsMapControls

} // namespace quorvane
