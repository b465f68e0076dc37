#pragma once

// The buttons and rows that act on a worker's contact: a quick action button and a contact row that
// opens, copies or shares its value.

#include <QColor>
#include <QFrame>
#include <QToolButton>
#include <functional>

namespace quorvane {

// A tile with the icon above the label, tinted with its colour; without an action it is greyed
// out and does nothing.
class QuickActionButton : public QToolButton {
    Q_OBJECT
public:
    QuickActionButton(char16_t icon, const QString& label, const QColor& color, std::function<void()> action,
        QWidget* parent = nullptr);

private:
    std::function<void()> m_action;
};

// A contact value: a tap opens its link, a long press copies the value.
class ContactActionRow : public QFrame {
    Q_OBJECT
public:
    enum class Form { sheet, card };
    ContactActionRow(char16_t icon, const QString& label, const QString& value, Form form, std::function<void()> open,
        QWidget* parent = nullptr);
    void copyValue();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_value;
    std::function<void()> m_open;
    bool m_pressed = false;
    bool m_copied = false;
};

} // namespace quorvane
