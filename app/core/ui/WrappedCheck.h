#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

namespace quorvane {

// A check box whose words wrap beside it, so that a column narrower than their one line (Bulgarian
// beside a form) keeps them whole instead of holding the column wider; a click on the words ticks
// it as a click on the box does, and not while the box is disabled.
class WrappedCheck : public QWidget {
public:
    // Takes `box` (its text left empty) into the row; its accessible name is `text`.
    WrappedCheck(QCheckBox* box, const QString& text, QWidget* parent);

    QLabel* label() const { return m_label; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCheckBox* m_box;
    QLabel* m_label;
};

} // namespace quorvane
