#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace quorvane {

// The theme change of a window: a picture of the window as it looked before the change fades out
// over the new look. Every colour on screen therefore moves linearly from its old value to its new
// one (as AppPalette::lerp does field by field), while the widgets below are restyled only once,
// at the start, and never per frame. The overlay lets every input through and goes when it ends.
class ThemeTransition : public QWidget {
    Q_OBJECT
public:
    static constexpr int durationMs = 200;

    // Runs `change` (which restyles `scope`) and fades the previous look out over it. A scope that
    // is not on screen has nothing to fade: `change` alone runs. A change during a running fade
    // starts from what is on screen at that moment.
    static void run(QWidget* scope, const std::function<void()>& change);

    // 0 at the start, 1 at the end (linear in time).
    double progress() const { return m_progress; }
    QVariantAnimation* animation() const { return m_animation; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeTransition(QWidget* scope, QPixmap before);

    QPixmap m_before;
    QVariantAnimation* m_animation;
    double m_progress = 0;
};

} // namespace quorvane
