/*
 * Shows how many vehicles are selected and offers to delete them or to clear the selection. The
 * owner pushes the number in through setCount, which decides between hiding, sliding open and just
 * rewriting the text. The buttons change nothing here: they only emit signals, and the bar stays
 * as it is until the owner calls setCount again. All texts, icons and colours come from refresh,
 * which runs on a new count as well as on a change of language or palette.
 */
#include "fleet/ui/FleetSelectionBar.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>

namespace quorvane {

namespace {
constexpr int kAppearMs = 200;
} // namespace

FleetSelectionBar::FleetSelectionBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("fleetSelectionBar"));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(8); // elevation 4
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(shadow);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 8, 8);
    layout->setSpacing(12);
    m_check = plainTextLabel(this);
    m_check->setFixedSize(20, 20);
    layout->addWidget(m_check);
    m_text = plainTextLabel(this);
    m_text->setObjectName(QStringLiteral("fleetSelectionCount"));
    // The ignored width keeps a long translation from widening the bar; the label takes what the
    // buttons leave over through its stretch of 1.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont font = m_text->font();
    font.setWeight(QFont::DemiBold);
    m_text->setFont(font);
    layout->addWidget(m_text, 1);
    m_delete = variantButton(QStringLiteral("fleetDeleteSelected"), QString(), "outlined", this);
    connect(m_delete, &QPushButton::clicked, this, &FleetSelectionBar::deleteRequested);
    layout->addWidget(m_delete);
    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("fleetClearSelection"));
    m_clear->setAutoRaise(true);
    connect(m_clear, &QToolButton::clicked, this, &FleetSelectionBar::clearRequested);
    layout->addWidget(m_clear);
    // These come last: refresh writes to every child, so all of them must exist, and the bar
    // starts hidden because the count starts at 0.
    hide();
    refresh();
}

void FleetSelectionBar::setCount(int count)
{
    // Must be worked out before m_count is overwritten. Going from 0 to 3 slides the bar open;
    // going from 3 to 5 only changes the text.
    const bool appearing = count > 0 && m_count == 0;
    m_count = count;
    refresh();
    if (count == 0) {
        hide();
        return;
    }
    if (!appearing)
        return;
    // The cap goes on before show, otherwise the bar would flash at full height before the
    // animation starts.
    setMaximumHeight(0);
    show();
    auto* grow = new QPropertyAnimation(this, "maximumHeight", this);
    grow->setDuration(kAppearMs);
    grow->setStartValue(0);
    grow->setEndValue(sizeHint().height());
    // Without lifting the cap the bar would stay at the height measured here, even when a later
    // font or text needs more.
    connect(grow, &QPropertyAnimation::finished, this, [this] { setMaximumHeight(QWIDGETSIZE_MAX); });
    grow->start(QAbstractAnimation::DeleteWhenStopped);
}

// The sheet names the class with "--" because Qt style sheets write "::" that way; the selector
// matches through the class's meta-object, so renaming the class or its namespace means changing
// it here too.
void FleetSelectionBar::refresh()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // A style sheet set anew changes the palette, which comes back here: set only what differs.
    setStyleSheetIfChanged(this, QStringLiteral("quorvane--FleetSelectionBar { background: %1; border-radius: 8px; }")
                                     .arg(cssColor(theme.scheme.primaryContainer)));
    setStyleSheetIfChanged(m_text, u"color: "_qs + cssColor(theme.scheme.onPrimaryContainer) + u';');
    m_check->setPixmap(materialIconOf(materialIcon::checkCircle, theme.scheme.primary, 20).pixmap(20, 20));
    m_text->setText(QString::number(m_count) + strings(commonTexts::selected));
    m_delete->setText(strings(commonTexts::deleteText));
    m_delete->setIcon(materialIconOf(materialIcon::deleteOutline, theme.scheme.error, 18));
    setStyleSheetIfChanged(m_delete, QStringLiteral("color: %1; border-color: %1;").arg(cssColor(theme.scheme.error)));
    m_clear->setIcon(materialIconOf(materialIcon::close, theme.scheme.onPrimaryContainer, 20));
    m_clear->setToolTip(strings(commonTexts::clearSelection));
}

void FleetSelectionBar::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refresh();
}

} // namespace quorvane
