/*
 * Shows the team screens' messages, filters what is typed into a code field and builds the
 * onboarding choice card. The field filter hangs on the line edit's own edit signal, so it lasts
 * as long as the field. The card creates its labels once, takes its texts separately through
 * setTexts, and takes its colours from the theme again whenever its palette changes.
 */
#include "team/ui/TeamWidgets.h"

#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "team/ui/TeamWidgetsParts.h"

#include <QEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using teamWidgetsParts::setSheet;

} // namespace

void showTeamMessage(QWidget* context, QString text, bool error)
{
    if (error)
        showErrorSnackMessage(context, text);
    else
        showSnackMessage(context, text);
}

void installCodeInputRules(QLineEdit* edit, int maxLength, const QString& extra)
{
    // textEdited fires for the user's edits but not for setText, so the correction below does not
    // call this handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, maxLength, extra](const QString& text) {
        QString kept;
        // Each dropped character left of the cursor moves it back one: "ab-1" with the cursor at 4
        // becomes "AB1" with the cursor at 3.
        int cursor = edit->cursorPosition();
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            const char16_t u = c.unicode();
            // Digits count as letters here; the plain ranges shut out Cyrillic look-alikes that
            // QChar::isLetter would accept.
            const bool letter = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
            if (letter || extra.contains(c))
                kept.append(letter ? c.toUpper() : c);
            else if (i < edit->cursorPosition())
                --cursor;
        }
        // The end is cut, so a character inserted into a full code pushes out the last one.
        if (maxLength > 0 && kept.size() > maxLength)
            kept.truncate(maxLength);
        // setText moves the cursor to the end and clears the undo history, so text already in form
        // is left alone.
        if (kept != text) {
            edit->setText(kept);
            edit->setCursorPosition(std::min<int>(std::max(cursor, 0), kept.size()));
        }
    });
}

OnboardingChoiceCard::OnboardingChoiceCard(const QString& objectName, char16_t glyph, QWidget* parent) : QFrame(parent)
{
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(8);
    auto* icon = new MaterialIconLabel(glyph, 42, this);
    icon->setObjectName(QStringLiteral("cardIcon"));
    layout->addWidget(icon);
    m_title = plainTextLabel(this);
    m_title->setObjectName(objectName + QStringLiteral("Title"));
    m_title->setWordWrap(true);
    setHeadingLook(m_title);
    layout->addWidget(m_title);
    m_subtitle = plainTextLabel(this);
    m_subtitle->setWordWrap(true);
    layout->addWidget(m_subtitle);
    m_content = new QVBoxLayout;
    m_content->setSpacing(12);
    layout->addSpacing(8);
    layout->addLayout(m_content);
    layout->addStretch(1);
    // Comes last because restyle needs the object name, the icon and the subtitle.
    restyle();
}

void OnboardingChoiceCard::setTexts(const QString& title, const QString& subtitle)
{
    m_title->setText(title);
    m_subtitle->setText(subtitle);
}

void OnboardingChoiceCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QFrame::changeEvent(event);
}

void OnboardingChoiceCard::restyle()
{
    const ColorScheme& scheme = themeOf(this).scheme;
    // The selector by object name keeps the border off the child labels.
    setSheet(this, QStringLiteral("#%1 { border: 1px solid %2; border-radius: 12px; background: %3; }")
                      .arg(objectName(), cssColor(scheme.outlineVariant), cssColor(scheme.surface)));
    if (auto* icon = findChild<MaterialIconLabel*>(QStringLiteral("cardIcon")))
        icon->setColor(scheme.primary);
    setSheet(m_subtitle, QStringLiteral("color: %1;").arg(cssColor(scheme.onSurfaceVariant)));
}

} // namespace quorvane
