#pragma once

// The status box above the editor's route while the truck route is calculated, alternatives load
// or toll estimates update: title, elapsed seconds, a running bar, the detail line and notes. It
// takes no space while nothing runs.

#ifndef Q_MOC_RUN
#include "core/runtime/Clock.h"
#include "routing/planning/RouteStatusTexts.h"
#endif

#include <QFrame>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace quorvane {

class MaterialIconLabel;

class RouteStatusPanelView : public QFrame {
    Q_OBJECT
public:
    explicit RouteStatusPanelView(Clock& clock, QWidget* parent = nullptr);
    ~RouteStatusPanelView() override;
    void setInput(const RouteStatusInput& input);
    int elapsedSeconds() const { return m_elapsed; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void scheduleTick();
    void render();
    Clock& m_clock;
    RouteStatusInput m_input;
    bool m_shown = false;
    int m_elapsed = 0;
    TimerHandle m_timer;
    MaterialIconLabel* m_icon;
    QLabel* m_title;
    QLabel* m_elapsedLabel;
    QProgressBar* m_bar;
    QLabel* m_details;
    QWidget* m_notes;
    QVBoxLayout* m_notesLayout;
};

} // namespace quorvane
