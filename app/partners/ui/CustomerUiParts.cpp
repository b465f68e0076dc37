#include "partners/ui/CustomerUiParts.h"

#include "core/ui/ThemeAccess.h"

#include <QFrame>
#include <QLabel>

namespace quorvane::customer_ui {

QLabel* plainLabel(const QString& text, const char* objectName, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (objectName)
        label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

QLabel* mutedLabel(const QString& text, const char* objectName, QWidget* parent)
{
    QLabel* label = plainLabel(text, objectName, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, themeOf(parent).scheme.onSurfaceVariant);
    label->setPalette(palette);
    return label;
}

void styleCard(QFrame* frame, const char* objectName)
{
    frame->setObjectName(QString::fromLatin1(objectName));
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 12px; }")
                             .arg(QString::fromLatin1(objectName), cssColor(themeOf(frame->parentWidget()).scheme.outlineVariant)));
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(parent).scheme.outlineVariant)));
    return line;
}

} // namespace quorvane::customer_ui
