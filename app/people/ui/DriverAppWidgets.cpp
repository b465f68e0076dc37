/*
 * Builds the labels, cards, buttons and title rows that give the driver-app lists and dialogs one
 * look. The helpers are plain functions that keep nothing between calls, and the bold label is the
 * plain one with its font changed. The tappable frame alone holds state, its callback. Object
 * names are set along the way, since the card style selects by them.
 */
#include "people/ui/DriverAppWidgets.h"

#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/FontSizes.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

namespace quorvane {

TappableFrame::TappableFrame(std::function<void()> tap, QWidget* parent) : QFrame(parent), m_tap(std::move(tap))
{
    if (m_tap)
        setCursor(Qt::PointingHandCursor);
}

// The release has to land inside the frame, so pressing, dragging off and letting go does nothing.
// The callback runs before the base handler, so it must not delete the frame directly.
void TappableFrame::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_tap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_tap();
    QFrame::mouseReleaseEvent(event);
}

QLabel* plainWrappedLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Worker names and notes pass through here; as plain text, a "<b>" in them shows as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLabel* boldWrappedLabel(const QString& text, const char* name, QWidget* parent)
{
    QLabel* label = plainWrappedLabel(text, name, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QVBoxLayout* listCardColumn(QFrame* card, const char* name, const QColor& border, const std::optional<QColor>& background)
{
    const QString objectName = QString::fromLatin1(name);
    card->setObjectName(objectName);
    const QString fill = background ? QStringLiteral(" background: %1;").arg(cssColor(*background)) : QString();
    // The selector names this one card because QLabel is also a QFrame: a bare "QFrame" rule would
    // draw the border around the labels inside too.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 10px;%3 }").arg(objectName, cssColor(border), fill));
    // This installs the layout on the card, which must not have one yet.
    return new QVBoxLayout(card);
}

QPushButton* iconTextButton(const char* name, char16_t glyph, const QString& text, const AppTheme& theme, QWidget* parent)
{
    auto* button = variantButton(QString::fromLatin1(name), text, "text", parent);
    button->setIcon(materialIconOf(glyph, theme.scheme.primary, 18));
    return button;
}

void addDialogTitleRow(QDialog* dialog, QBoxLayout* layout, const QString& prefix, const QString& title,
    const QString& refreshTip, const QString& closeTip, std::function<void()> refresh)
{
    const AppTheme& theme = themeOf(dialog);
    auto* header = new QHBoxLayout;
    auto* label = plainTextLabel(title, dialog);
    label->setObjectName(prefix + QStringLiteral("Title"));
    QFont font = label->font();
    font.setBold(true);
    font = scaledBy(font, 1.3);
    label->setFont(font);
    header->addWidget(label, 1);
    const auto toolButton = [&](const QString& name, char16_t glyph, const QString& tip) {
        auto* button = new QToolButton(dialog);
        button->setObjectName(prefix + name);
        button->setAutoRaise(true);
        button->setIcon(materialIconOf(glyph, theme.scheme.onSurface, 22));
        button->setToolTip(tip);
        header->addWidget(button);
        return button;
    };
    // With the dialog as the connection's context, the refresh callback can't be called after the
    // dialog is destroyed.
    QObject::connect(toolButton(QStringLiteral("Refresh"), materialIcon::refresh, refreshTip), &QToolButton::clicked, dialog,
        std::move(refresh));
    QObject::connect(toolButton(QStringLiteral("Close"), materialIcon::close, closeTip), &QToolButton::clicked, dialog,
        &QDialog::reject);
    layout->addLayout(header);
}

} // namespace quorvane
