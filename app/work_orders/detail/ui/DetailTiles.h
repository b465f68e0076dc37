#pragma once

// The work-order details' tiles: a section tile with its info rows, and a metric tile in a row of them.

#include <QFrame>
#include <QLabel>
#include <QString>
#include <functional>

class QToolButton;
class QVBoxLayout;

namespace quorvane {

// A collapsible section; `expanded` starts it and `onToggled` learns every change, so the
// owner can keep the state per work order and title.
class DetailSectionTile : public QFrame {
    Q_OBJECT
public:
    DetailSectionTile(const QString& objectName, char16_t icon, const QString& title, bool expanded, QWidget* parent);
    QVBoxLayout* content() const { return m_content; }
    bool isExpanded() const;
    void setExpanded(bool expanded);
    void setOnToggled(std::function<void(bool)> callback) { m_onToggled = std::move(callback); }

private:
    QToolButton* m_header;
    QWidget* m_body;
    QVBoxLayout* m_content;
    std::function<void(bool)> m_onToggled;
};

// "<icon> Label: ....... value" in one line; the value label is named "<objectName>Value".
QWidget* detailInfoRow(const QString& objectName, char16_t icon, const QString& label, const QString& value, QWidget* parent);

// A bordered tile: icon, label and, with `showEditSlot`, the edit button or a 44 px gap; the value
// below in weight 600, in a label named "value".
class DetailMetricTile : public QFrame {
    Q_OBJECT
public:
    DetailMetricTile(const QString& objectName, char16_t icon, const QString& label, const QString& value,
        bool showEditSlot, QToolButton* editButton, QWidget* parent);
    QString value() const;

private:
    QLabel* m_value;
};

// Tiles sharing the width equally, all as tall as the tallest.
QWidget* detailMetricRow(const QList<QWidget*>& tiles, QWidget* parent);

} // namespace quorvane
