#pragma once

#include <QWidget>

class QLabel;

namespace quorvane {

class MaterialIconLabel;
class TapFrame;

// A header (leading icon, title, optional subtitle, expand arrow) over a body that shows only
// while expanded; a tap on the header toggles it. It starts collapsed.
class ExpansionTile : public QWidget {
    Q_OBJECT
public:
    ExpansionTile(const QString& objectName, char16_t leadingIcon, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // An empty subtitle takes no space.
    void setSubtitle(const QString& subtitle);
    QString title() const;
    QString subtitle() const;
    // The tile takes `body` over; it is shown while expanded.
    void setBody(QWidget* body);
    QWidget* body() const { return m_body; }
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    // Re-reads the theme's colours (after a move into another theme scope).
    void restyle();

signals:
    void expandedChanged(bool expanded);

private:
    TapFrame* m_header = nullptr;
    MaterialIconLabel* m_leading = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    MaterialIconLabel* m_arrow = nullptr;
    QWidget* m_body = nullptr;
    bool m_expanded = false;
};

} // namespace quorvane
