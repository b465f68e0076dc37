/*
 * Lays out an icon, a title and a hint in a centred column once, in the constructor, and fills in
 * their language and theme in retranslate(), which runs again when either changes.
 */
#include "core/ui/NoSearchResultsView.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvane {


NoSearchResultsView::NoSearchResultsView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("noSearchResultsView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    // This stretch and the equal one at the end share the spare height and so keep the group in
    // the middle.
    column->addStretch(1);
    auto* icon = new MaterialIconLabel(materialIcon::searchOff, 64, this);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("noSearchResultsTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("noSearchResultsHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    column->addWidget(m_title);
    column->addWidget(m_hint);
    column->addStretch(1);
    // Must follow the creation of both labels, which it uses unchecked.
    retranslate();
}

void NoSearchResultsView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Sets the palette on the hint label and not on the view, so the PaletteChange that leads here is
// not repeated.
void NoSearchResultsView::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    m_title->setText(strings(commonTexts::noResultsFound));
    m_title->setFont(theme.font(TextStyleRole::titleMedium));
    m_hint->setText(strings(commonTexts::tryAnother));
    // A copy of the label's palette, so the roles other than the text colour stay as they were.
    QPalette muted = m_hint->palette();
    muted.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
    m_hint->setPalette(muted);
}

} // namespace quorvane
