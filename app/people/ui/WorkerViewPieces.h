#pragma once

// The small display pieces the views of one worker share. Each draws what it is given and runs
// the action it is handed; none keeps state or reads the backend.

#include <QColor>
#include <QFrame>
#include <QToolButton>

#include <functional>

class QLabel;
class QPainter;

namespace quorvane {

class AppStrings;
class SystemOpener;
struct AppPalette;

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

private:
    std::function<void()> m_action;
};

// "Tap to open. Long press to copy <what>": what a contact value's tooltip says.
QString contactActionToolTip(const AppStrings& strings, const QString& what);
// Puts the value on the clipboard and says so at the foot of `context`'s window.
void copyContactValue(QWidget* context, const QString& value);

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

// The status badge's colours and its "Active" or "Inactive", for the badge and the list cards.
struct WorkerStatusLook {
    QColor dot;
    QColor fill;
    QColor ink;
};
WorkerStatusLook workerStatusLook(bool active, WorkerStatusBadge::Form form, const AppPalette& palette);
QString workerStatusText(const AppStrings& strings, bool active);

// "LABEL n" in a rounded chip: tinted with its colour when highlighted, neutral otherwise.
class CountChip : public QLabel {
    Q_OBJECT
public:
    CountChip(const QString& label, int count, const QColor& color, bool highlighted, QWidget* parent = nullptr);
};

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
