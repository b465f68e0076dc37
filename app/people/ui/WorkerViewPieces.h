#pragma once

// The small display pieces the views of one worker share. Each draws what it is given and runs
// the action it is handed; none keeps state or reads the backend.

#include <QColor>
#include <QFrame>
#include <QToolButton>

#include <functional>

class QLabel;

namespace quorvane {

class SystemOpener;

// The avatar colour of a name: its stable hue at saturation 0.4 and lightness 0.45.
QColor workerAvatarColor(const QString& name);

// Hands a "tel", "mailto" or "sms" link made from the value to the system, only when it says it
// can open it; otherwise nothing happens. The value is the link's path, never a command.
void openWorkerContactLink(SystemOpener* opener, const QString& scheme, const QString& value);
inline void openPhoneDialer(SystemOpener* opener, const QString& phone) { openWorkerContactLink(opener, QStringLiteral("tel"), phone); }
inline void openEmailComposer(SystemOpener* opener, const QString& email) { openWorkerContactLink(opener, QStringLiteral("mailto"), email); }
inline void openSmsComposer(SystemOpener* opener, const QString& phone) { openWorkerContactLink(opener, QStringLiteral("sms"), phone); }

class DetailSectionHeader : public QWidget {
    Q_OBJECT
public:
    DetailSectionHeader(const QString& title, char16_t icon, QWidget* parent = nullptr);
};

class DetailInfoRow : public QWidget {
    Q_OBJECT
public:
    DetailInfoRow(const QString& label, const QString& value, char16_t icon, QWidget* parent = nullptr);
    QString value() const;
    void setValue(const QString& value);

private:
    QLabel* m_value;
};

// A tile with the icon above the label, tinted with its colour; without an action it is greyed
// out and does nothing.
class QuickActionButton : public QToolButton {
    Q_OBJECT
public:
    QuickActionButton(char16_t icon, const QString& label, const QColor& color, std::function<void()> action,
        QWidget* parent = nullptr);
    bool hasAction() const { return static_cast<bool>(m_action); }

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

class WorkerStatusBadge : public QFrame {
    Q_OBJECT
public:
    enum class Form { sheet, card };
    WorkerStatusBadge(bool active, Form form, QWidget* parent = nullptr);
};

// "LABEL n" in a rounded chip: tinted with its colour when highlighted, neutral otherwise.
class CountChip : public QLabel {
    Q_OBJECT
public:
    CountChip(const QString& label, int count, const QColor& color, bool highlighted, QWidget* parent = nullptr);
    bool isHighlighted() const { return m_highlighted; }

private:
    bool m_highlighted;
};

// A round avatar with its text. Initials form: `workerInitials` in `workerAvatarColor` (neutral
// greys for an inactive worker); letter form: the first character of the name on `fill`.
class WorkerAvatar : public QWidget {
    Q_OBJECT
public:
    static WorkerAvatar* initials(const QString& name, bool active, int size, QWidget* parent);
    static WorkerAvatar* letter(const QString& name, const QColor& fill, const QColor& text, int size, QWidget* parent);
    QString text() const { return m_text; }
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WorkerAvatar(QString text, QColor fill, QColor border, QColor ink, int size, QWidget* parent);
    QString m_text;
    QColor m_fill;
    QColor m_border;
    QColor m_ink;
    int m_size;
};

} // namespace quorvane
