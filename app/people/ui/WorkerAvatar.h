#pragma once

// A worker's round avatar: its initials or letter form, drawn as a widget or into a painter.

#include "people/ui/WorkerViewPieces.h"

#include <QColor>

class QPainter;

namespace quorvane {

struct AppPalette;

// What a round avatar shows. Initials form: `workerInitials` in `workerAvatarColor` (neutral
// greys for an inactive worker); letter form: the first character of the name on `fill`.
struct WorkerAvatarLook {
    QString text;
    QColor fill;
    QColor border;
    QColor ink;
};
WorkerAvatarLook workerInitialsAvatar(const QString& name, bool active, const AppPalette& palette);
WorkerAvatarLook workerLetterAvatar(const QString& name, const QColor& fill, const QColor& ink);
// The avatar filling `rect`, its text in `base`'s family.
void paintWorkerAvatar(QPainter* painter, const QRectF& rect, const WorkerAvatarLook& look, const QFont& base);

// A round avatar with its text, as workerInitialsAvatar and workerLetterAvatar give it.
class WorkerAvatar : public QWidget {
    Q_OBJECT
public:
    static WorkerAvatar* initials(const QString& name, bool active, int size, QWidget* parent);
    static WorkerAvatar* letter(const QString& name, const QColor& fill, const QColor& text, int size, QWidget* parent);
    QString text() const { return m_look.text; }
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WorkerAvatar(WorkerAvatarLook look, int size, QWidget* parent);
    WorkerAvatarLook m_look;
    int m_size;
};

} // namespace quorvane
