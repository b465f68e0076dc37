#pragma once

// The "Attach Files" dialog's area for files dragged from the desktop.

#include <QFrame>
#include <QList>
#include <QUrl>

#include <functional>

class QLabel;
class QProgressBar;

namespace quorvane {

// The area for files dragged from the desktop: a drop hands the addresses on.
class AttachDropZone : public QFrame {
    Q_OBJECT
public:
    explicit AttachDropZone(QWidget* parent);
    bool dragging() const { return m_dragging; }
    void setReading(bool reading);
    // Called with the dropped addresses once a drop ended.
    std::function<void(QList<QUrl>)> dropped;
    // Called when a drag enters the area.
    std::function<void()> entered;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setDragging(bool dragging);
    void restyle();

    bool m_dragging = false;
    bool m_reading = false;
    QLabel* m_icon = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_text = nullptr;
};

} // namespace quorvane
