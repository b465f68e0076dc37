#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class QToolButton;

namespace quorvane {

// The raised band above the fleet list while vehicles are selected: the count, Delete and the
// close button that clears the selection. It slides open when it appears.
class FleetSelectionBar : public QFrame {
    Q_OBJECT
public:
    explicit FleetSelectionBar(QWidget* parent = nullptr);

    // Shown with a count above zero, hidden at zero.
    void setCount(int count);

signals:
    void clearRequested();
    void deleteRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    int m_count = 0;
    QLabel* m_check = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_delete = nullptr;
    QToolButton* m_clear = nullptr;
};

} // namespace quorvane
