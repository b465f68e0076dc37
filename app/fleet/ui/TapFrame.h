#pragma once

#include <QFrame>

namespace quorvane {

// A frame that is one tap target: a left click released inside it emits tapped().
class TapFrame : public QFrame {
    Q_OBJECT
public:
    explicit TapFrame(QWidget* parent = nullptr);

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A list row that names what it opens: a leading icon, a title, an optional second line and an
// optional trailing icon.
class TapRow : public TapFrame {
    Q_OBJECT
public:
    TapRow(const QString& objectName, char16_t icon, const QString& title, const QString& subtitle = {},
        char16_t trailing = 0, QWidget* parent = nullptr);
};

} // namespace quorvane
