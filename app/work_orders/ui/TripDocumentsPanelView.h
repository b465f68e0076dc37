#pragma once

// The "Trip Documents" card of a work-order import: the drop zone that picks files, the limits,
// the error banner and the picked files, each with its remove button. The state and its rules
// are TripDocumentsPanel's; the card shows it and forwards taps.

#include <QColor>
#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace quorvane {

class TripDocumentsPanel;

class TripDocumentsPanelView : public QFrame {
    Q_OBJECT
public:
    // The panel outlives the card.
    explicit TripDocumentsPanelView(TripDocumentsPanel& panel, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();

    TripDocumentsPanel& m_panel;
    QVBoxLayout* m_outer = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QFrame* m_dropZone = nullptr;
    QColor m_drawnIn;
};

} // namespace quorvane
