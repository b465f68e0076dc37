#pragma once

// The "Trip Documents" card of a work-order import: "Import Work Order" (then "Add Document"),
// which opens the source sheet (camera, picture folder, file), the limits, the error row with its
// close button, and the picked files, each with its remove button. The state and its rules are
// TripDocumentsPanel's; the card shows it and forwards taps.

#include <QColor>
#include <QFrame>
#include <QPointer>

class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class TripDocumentsPanel;

class TripDocumentsPanelView : public QFrame {
    Q_OBJECT
public:
    // The panel outlives the card.
    explicit TripDocumentsPanelView(TripDocumentsPanel& panel, QWidget* parent = nullptr);

    // The sheet of the three sources, open over the card (closes itself when one is chosen);
    // none while an extraction runs.
    QDialog* showDocumentSourceSheet();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    TripDocumentsPanel& m_panel;
    QVBoxLayout* m_outer = nullptr;
    QPointer<QWidget> m_body;
    QVBoxLayout* m_layout = nullptr;
    QPushButton* m_importButton = nullptr;
    QColor m_drawnIn;
};

} // namespace quorvane
