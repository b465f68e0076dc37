#pragma once

#include "core/runtime/TextPair.h"

#include <QColor>
#include <QLineEdit>
#include <QPushButton>
#include <QFrame>
#include <QWidget>

class QLabel;
class QToolButton;
class QTimer;
class QHBoxLayout;
class QVBoxLayout;

namespace quorvane {

// The title bar of the pages before sign-in: the product name and, on the right, optional tools.
class AuthTitleBar : public QFrame {
    Q_OBJECT
public:
    explicit AuthTitleBar(QWidget* parent = nullptr);
    void addTool(QWidget* tool);

private:
    QHBoxLayout* m_tools;
};

// A button that can show an indeterminate 18 px progress circle and a busy label instead of its
// text, disabled meanwhile.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(QWidget* parent = nullptr);
    void setBusy(bool busy, const QString& busyLabel = {});
    bool isBusy() const { return m_busy; }
    QString busyLabel() const { return m_busyLabel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_busy = false;
    QString m_busyLabel;
    QString m_idleText;
    int m_angle = 0;
    QTimer* m_spin;
};

// A password input with a visibility toggle at its end: an open eye with "Show password" while
// obscured, a crossed eye with "Hide password" while visible.
class PasswordField : public QLineEdit {
    Q_OBJECT
public:
    explicit PasswordField(const QString& objectName, QWidget* parent = nullptr);
    bool isObscured() const { return echoMode() == QLineEdit::Password; }
    void toggleVisibility();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshToggle();
    QToolButton* m_toggle;
};

// A field with its label above and the validator message below.
class LabeledField : public QWidget {
    Q_OBJECT
public:
    LabeledField(QLineEdit* edit, QWidget* parent = nullptr);
    QLineEdit* edit() const { return m_edit; }
    void setLabel(const QString& text);
    void setError(const QString& text);
    QString error() const;

private:
    QLabel* m_label;
    QLineEdit* m_edit;
    QLabel* m_error;
};

// Title (accent colour, weight 600), message and optional hint.
class AuthStatusPanel : public QFrame {
    Q_OBJECT
public:
    explicit AuthStatusPanel(QWidget* parent = nullptr);
    void setContent(const QString& title, const QString& message, const QString& hint, const QColor& accent);

private:
    QLabel* m_title;
    QLabel* m_message;
    QLabel* m_hint;
    QVBoxLayout* m_layout;
};

// Starts reading the sign-in page's logo on a worker thread, so that the first `AppLogo` finds
// it read; the application calls it once at start. Without it, `AppLogo` reads the logo itself.
void startReadingAppLogo();

// The logo of the sign-in page, 80 px high, scaled to fit.
class AppLogo : public QWidget {
    Q_OBJECT
public:
    explicit AppLogo(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_logo;
};

// The column of at most `maxWidth` px, centred in a scroll area padded 16 px.
QWidget* centeredScrollColumn(QWidget* page, int maxWidth, QVBoxLayout** column, int topPadding = 16,
                              int bottomPadding = 16);

namespace authTexts {
inline constexpr TextPair showPassword{"Show password", "Покажи паролата"};
inline constexpr TextPair hidePassword{"Hide password", "Скрий паролата"};
inline constexpr TextPair email{"Email", "Имейл"};
inline constexpr TextPair password{"Password", "Парола"};
inline constexpr TextPair tryAgain{"Try Again", "Опитай отново"};
} // namespace authTexts

} // namespace quorvane
