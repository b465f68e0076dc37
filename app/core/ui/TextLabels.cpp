/*
 * Builds labels whose text format is set explicitly, through one pair of setLabelText overloads.
 * The plain, wrapped and error variants stack on one another, each adding a single trait to the
 * label it gets. The parent, when given, owns the label; without one the caller does.
 */
#include "core/ui/TextLabels.h"

#include "core/ui/FontSizes.h"
#include "core/ui/ThemeAccess.h"

#include <QLabel>

namespace quorvane {

QLabel* plainTextLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    setLabelText(label, text);
    return label;
}

QLabel* plainTextLabel(QWidget* parent)
{
    return plainTextLabel(QString(), parent);
}

QLabel* plainTextLabel(const QString& text, const QString& objectName, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}

QLabel* wrappedTextLabel(const QString& text, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* wrappedTextLabel(const QString& text, const QString& objectName, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, objectName, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* errorTextLine(const QString& objectName, QWidget* parent)
{
    QLabel* label = plainTextLabel(QString(), objectName, parent);
    // The colour is read once, from the theme that draws the parent at this moment.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(parent).scheme.error)));
    // An explicit hide keeps the label hidden when its parent is shown; the caller shows it once
    // it has set a message.
    label->hide();
    return label;
}

QLabel* errorTextLabel(const QString& objectName, QWidget* parent)
{
    QLabel* label = errorTextLine(objectName, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* richTextLabel(const RichText& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    setLabelText(label, text);
    return label;
}

void setLabelText(QLabel* label, const QString& text)
{
    // The format first: a text set under Qt::AutoText would be laid out as markup for nothing.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

void setLabelText(QLabel* label, const RichText& text)
{
    // Set on each call, so a label that held plain text before can take markup now.
    label->setTextFormat(Qt::RichText);
    label->setText(text.html());
}

// Works from the font the label has now, so calling it twice on one label enlarges it twice, by
// about 1.44 in all.
void setHeadingLook(QLabel* label)
{
    QFont font = label->font();
    font.setBold(true);
    label->setFont(scaledBy(font, 1.2));
}

} // namespace quorvane
