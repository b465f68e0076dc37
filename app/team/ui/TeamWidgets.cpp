#include "team/ui/TeamWidgets.h"

#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/FontSizes.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quorvane {

namespace {
// A style sheet set from a change event raises another change event; setting the same sheet
// again is what ends that.
void setSheet(QWidget* widget, const QString& sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}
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
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, maxLength, extra](const QString& text) {
        QString kept;
        int cursor = edit->cursorPosition();
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            const char16_t u = c.unicode();
            const bool letter = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
            if (letter || extra.contains(c))
                kept.append(letter ? c.toUpper() : c);
            else if (i < edit->cursorPosition())
                --cursor;
        }
        if (maxLength > 0 && kept.size() > maxLength)
            kept.truncate(maxLength);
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
    QFont bold = m_title->font();
    bold.setBold(true);
    bold = scaledBy(bold, 1.2);
    m_title->setFont(bold);
    layout->addWidget(m_title);
    m_subtitle = plainTextLabel(this);
    m_subtitle->setWordWrap(true);
    layout->addWidget(m_subtitle);
    m_content = new QVBoxLayout;
    m_content->setSpacing(12);
    layout->addSpacing(8);
    layout->addLayout(m_content);
    layout->addStretch(1);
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
    setSheet(this, QStringLiteral("#%1 { border: 1px solid %2; border-radius: 12px; background: %3; }")
                      .arg(objectName(), cssColor(scheme.outlineVariant), cssColor(scheme.surface)));
    if (auto* icon = findChild<MaterialIconLabel*>(QStringLiteral("cardIcon")))
        icon->setColor(scheme.primary);
    setSheet(m_subtitle, QStringLiteral("color: %1;").arg(cssColor(scheme.onSurfaceVariant)));
}

RoleBadgeColors roleBadgeColors(RoleBadgeKind kind, const ColorScheme& scheme)
{
    switch (kind) {
    case RoleBadgeKind::owner:
        return {QColor(0xFF, 0xEC, 0xB3), QColor(0xFF, 0x6F, 0x00)};
    case RoleBadgeKind::admin:
        return {QColor(0xBB, 0xDE, 0xFB), QColor(0x0D, 0x47, 0xA1)};
    case RoleBadgeKind::driver:
        return {QColor(0xC8, 0xE6, 0xC9), QColor(0x1B, 0x5E, 0x20)};
    case RoleBadgeKind::member:
        break;
    }
    return {scheme.surfaceVariant, scheme.onSurfaceVariant};
}

RoleBadge::RoleBadge(const QString& role, QWidget* parent) : QLabel(parent), m_kind(roleBadgeKind(role))
{
    setObjectName(QStringLiteral("roleBadge"));
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    restyle();
}

void RoleBadge::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        restyle();
    QLabel::changeEvent(event);
}

void RoleBadge::restyle()
{
    setText(roleBadgeText(m_kind, AppStrings::of(this).language()));
    const auto [back, fore] = roleBadgeColors(m_kind, themeOf(this).scheme);
    setSheet(this, QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 2px 10px; font-weight: 600; }")
                      .arg(cssColor(back), cssColor(fore)));
}

ErrorBanner::ErrorBanner(const QString& objectName, QWidget* parent) : QLabel(parent)
{
    setObjectName(objectName);
    setWordWrap(true);
    restyle();
}

void ErrorBanner::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QLabel::changeEvent(event);
}

void ErrorBanner::restyle()
{
    const ColorScheme& scheme = themeOf(this).scheme;
    setSheet(this, QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 12px; }")
                      .arg(cssColor(scheme.errorContainer), cssColor(scheme.onErrorContainer)));
}

} // namespace quorvane
