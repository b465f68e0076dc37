#pragma once

// The small shared pieces the traffic-ban calendar is drawn with: plain-text labels, the outlined
// frames and muted texts, the panel's header and its loading box. Texts from the calendar are plain
// text.

#include <QFrame>
#include <QString>
#include <QWidget>

class QLabel;
class QLayout;
class QToolButton;

namespace quorvane {

// A plain-text label with its object name.
QLabel* trafficBanLabel(const QString& text, const QString& objectName, QWidget* parent);

// Takes every item out of `layout`; their widgets go at the next turn of the event loop.
void clearTrafficBanLayout(QLayout* layout);

// An outlined, rounded frame named `name` in the palette's light border colour.
void outlineTrafficBanFrame(QFrame* frame, const QString& name);

// A secondary text in the palette's muted colour.
void muteTrafficBanLabel(QLabel* label);

class TrafficBanPanelHeader : public QWidget {
    Q_OBJECT
public:
    TrafficBanPanelHeader(const QString& title, const QString& subtitle, const QString& openLabel, bool expanded,
        QWidget* parent = nullptr);
    void setExpanded(bool expanded);

signals:
    void toggled();
    void openRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QToolButton* m_arrow;
};

class TrafficBanPanelLoading : public QFrame {
    Q_OBJECT
public:
    explicit TrafficBanPanelLoading(const QString& message, QWidget* parent = nullptr);
};

} // namespace quorvane
