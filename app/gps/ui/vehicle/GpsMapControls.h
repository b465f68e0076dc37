#pragma once

// The square buttons over the GPS maps (satellite imagery, Street View pick mode) and the
// placeholder shown in place of a GPS map. Their hosts decide what a tap does.

#include <QFrame>
#include <QToolButton>

#include <optional>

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

// Map or satellite imagery; filled with the primary colour while satellite is on.
class GpsSatelliteToggle : public GpsMapSquareButton {
    Q_OBJECT
public:
    explicit GpsSatelliteToggle(QWidget* parent = nullptr);
    void setSatelliteOn(bool on);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle(bool glide = false);
    bool m_on = false;
};

// Arms the pick mode in which the next tap on the map opens Street View there; yellow while armed.
class GpsStreetViewToggle : public GpsMapSquareButton {
    Q_OBJECT
public:
    explicit GpsStreetViewToggle(QWidget* parent = nullptr);
    void setArmed(bool armed);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle(bool glide = false);
    bool m_armed = false;
};

// A large grey map icon over a title and a subtitle; by default "No vehicles available".
class GpsMapPlaceholder : public QFrame {
    Q_OBJECT
public:
    explicit GpsMapPlaceholder(std::optional<QString> title = std::nullopt, std::optional<QString> subtitle = std::nullopt,
        QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    std::optional<QString> m_title;
    std::optional<QString> m_subtitle;
    bool m_building = false;
};

} // namespace quorvane
