/*
 * Builds the inputs of the sign-in forms: a line edit that can reveal its password, and a frame
 * that puts a label above an edit and an error below it. The password field's echo mode is the one
 * record of whether it is obscured, and the toggle's icon and texts are derived from it again
 * after each switch. The frame marks the edit itself as well, through a dynamic property that
 * style sheets can match.
 */
#include "core/ui/auth/AuthFields.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/auth/AuthWidgets.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

PasswordField::PasswordField(const QString& objectName, QWidget* parent) : QLineEdit(parent)
{
    setObjectName(objectName);
    setEchoMode(QLineEdit::Password);
    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(objectName + QStringLiteral("Toggle"));
    m_toggle->setAutoRaise(true);
    m_toggle->setCursor(Qt::PointingHandCursor);
    // A click on the toggle leaves the keyboard focus in the edit, and Tab passes it by.
    m_toggle->setFocusPolicy(Qt::NoFocus);
    m_toggle->setIconSize(QSize(20, 20));
    m_toggle->setFixedSize(32, 32);
    m_toggle->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    // The toggle lies over the edit without a layout, so the text needs a right margin of its own.
    setTextMargins(0, 0, 32, 0);
    connect(m_toggle, &QToolButton::clicked, this, &PasswordField::toggleVisibility);
    refreshToggle();
}

void PasswordField::toggleVisibility()
{
    // This can also be called directly, where the disabled toggle does not hold the call back.
    if (!isEnabled())
        return;
    setEchoMode(isObscured() ? QLineEdit::Normal : QLineEdit::Password);
    refreshToggle();
}

void PasswordField::refreshToggle()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const bool obscured = isObscured();
    m_toggle->setIcon(materialIconOf(obscured ? materialIcon::visibility : materialIcon::visibilityOff,
                                     theme.scheme.onSurfaceVariant, 20));
    m_toggle->setToolTip(strings(obscured ? commonTexts::showPassword : commonTexts::hidePassword));
    m_toggle->setAccessibleName(m_toggle->toolTip());
}

void PasswordField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // In a field of 300 by 44 px the 32 px toggle goes to x = 262, y = 6.
    m_toggle->move(width() - m_toggle->width() - 6, (height() - m_toggle->height()) / 2);
}

void PasswordField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refreshToggle();
    // Disabling the toggle explicitly means that enabling the field does not bring it back by
    // itself, so both directions are passed on.
    if (event->type() == QEvent::EnabledChange)
        m_toggle->setEnabled(isEnabled());
    QLineEdit::changeEvent(event);
}

// `edit` must not be null and needs its object name already: "email" gives "emailLabel" and
// "emailError", and a later rename does not reach them.
LabeledField::LabeledField(QLineEdit* edit, QWidget* parent) : QWidget(parent), m_edit(edit)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_label = new QLabel(this);
    m_label->setObjectName(edit->objectName() + QStringLiteral("Label"));
    m_label->setBuddy(edit);
    edit->setParent(this);
    edit->setMinimumHeight(44);
    m_error = plainTextLabel(QString(), this);
    m_error->setObjectName(edit->objectName() + QStringLiteral("Error"));
    m_error->setProperty("error", true);
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_label);
    column->addWidget(edit);
    column->addWidget(m_error);
}

void LabeledField::setLabel(const QString& text)
{
    m_label->setText(text);
    m_edit->setAccessibleName(text);
}

void LabeledField::setError(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
    m_edit->setProperty("error", !text.isEmpty());
    // A style sheet does not re-evaluate its property selectors when a property changes; polishing
    // again makes the new value show.
    m_edit->style()->unpolish(m_edit);
    m_edit->style()->polish(m_edit);
}

QString LabeledField::error() const
{
    // Tells what is on screen now: isVisible() is also false while a parent is hidden.
    return m_error->isVisible() ? m_error->text() : QString();
}

} // namespace quorvane
