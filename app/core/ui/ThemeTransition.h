#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace quorvane {

// The theme change of a window: a picture of the window as it looked before the change fades out
// over the new look. Every colour on screen therefore moves linearly from its old value to its new
// one (as AppPalette::lerp does field by field), while the widgets below are restyled only once,
// at the start, and never per frame. The overlay lets every input through and hides when it ends.
//
// The fade draws no widget per frame: the old look is the picture the window already holds, and
// the new one is kept as the widgets below draw it, so that the fade's own frames are drawn from
// the two pictures alone, over the widgets they cover, and its end draws nothing again. The
// overlay stays, hidden, for the next change: taking it away would have the window drawn anew.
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
    explicit ThemeTransition(QWidget* scope);
    void start(QPixmap before, bool keepsNewLook);
    void showFrame();
    // Hides the overlay; `drawn` when the screen already shows what the widgets below draw.
    void stop(bool drawn);

    QPixmap m_before;
    QPixmap m_after;
    QVariantAnimation* m_animation;
    double m_progress = 0;
    bool m_keepsNewLook = false;
    int m_run = 0;
};

} // namespace quorvane
