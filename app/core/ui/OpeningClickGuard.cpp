#include "core/ui/OpeningClickGuard.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace quorvane {

namespace {
// Watches the window's own events (every mouse event of the window reaches it first), for as long
// as a press can still belong to the opening double click and its release is outstanding.
class OpeningClickFilter final : public QObject {
public:
    OpeningClickFilter(QWindow* window, QPoint origin) : QObject(window), m_origin(origin)
    {
        m_since.start();
        window->installEventFilter(this);
        // The release of a dropped press may come a little later than the press itself.
        QTimer::singleShot(2 * QGuiApplication::styleHints()->mouseDoubleClickInterval(), this, [this] {
            if (!m_dropRelease)
                deleteLater();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
            if (m_since.elapsed() <= QGuiApplication::styleHints()->mouseDoubleClickInterval()
                && (mouse->globalPosition().toPoint() - m_origin).manhattanLength() <= distance) {
                m_dropRelease = true;
                return true;
            }
            m_dropRelease = false;
            break;
        }
        case QEvent::MouseButtonRelease:
            if (m_dropRelease) {
                m_dropRelease = false;
                if (m_since.elapsed() > 2 * QGuiApplication::styleHints()->mouseDoubleClickInterval())
                    deleteLater();
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer m_since;
    QPoint m_origin;
    bool m_dropRelease = false;
};
} // namespace

void ignoreTheRestOfTheOpeningClick(QWidget* window)
{
    if (!window || !window->isWindow())
        return;
    window->winId();
    if (QWindow* handle = window->windowHandle())
        new OpeningClickFilter(handle, QCursor::pos(handle->screen()));
}

} // namespace quorvane
