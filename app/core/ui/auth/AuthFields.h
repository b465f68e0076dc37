#pragma once

#include <QLineEdit>
#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

namespace quorvane {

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

} // namespace quorvane
