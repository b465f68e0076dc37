/*
 * Provides two frames for the work-order list: an error card with a retry button, and a card that
 * shows one trip. The trip card leaves its content to the shared Parts builders and itself handles
 * only the frame, the gestures and the optional details. Its trip and flags are set in the
 * constructor and have no setters, so a different selection or expansion takes a new card.
 */
#include "fleet/ui/WorkOrderListParts.h"

#include "core/auth/AccountProviders.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/ui/FleetTexts.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {


ListLoadErrorCard::ListLoadErrorCard(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("listLoadErrorCard"));
    auto* layout = new QHBoxLayout(this);
    m_text = plainTextLabel(this);
    m_text->setObjectName(QStringLiteral("listLoadErrorText"));
    m_text->setWordWrap(true);
    layout->addWidget(m_text, 1);
    // Created without a label; retranslate at the end of the constructor fills it in, as it does
    // after each language change.
    m_retry = variantButton(QStringLiteral("listLoadErrorRetry"), QString(), "text", this);
    connect(m_retry, &QPushButton::clicked, this, &ListLoadErrorCard::retryRequested);
    layout->addWidget(m_retry);
    retranslate();
}

void ListLoadErrorCard::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    m_text->setText(strings(commonTexts::failed));
    m_retry->setText(strings(commonTexts::retry));
    // Qt style sheets write the :: of a namespaced class as two hyphens, so the selector must
    // follow the class if it is renamed or moved.
    setStyleSheetIfChanged(this, QStringLiteral("quorvane--ListLoadErrorCard { border: 1px solid %1; border-radius: 12px; }")
                      .arg(cssColor(themeOf(this).scheme.outlineVariant)));
}

void ListLoadErrorCard::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
}

CompactWorkOrderCard::CompactWorkOrderCard(ProviderContainer* account, Trip trip, Flags flags, std::shared_ptr<Parts> parts,
    QWidget* parent)
    : QFrame(parent), m_account(account), m_trip(std::make_unique<Trip>(std::move(trip))), m_flags(flags), m_parts(std::move(parts))
{
    setObjectName(QStringLiteral("compactWorkOrderCard"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(12, 10, 12, 10);
    // The builders receive this card while it is still being constructed. They can read trip() and
    // flags(), which are already set, but the details do not exist yet.
    for (QWidget* built : {m_parts->header(*this), m_parts->parties(*this), m_parts->route(*this), m_parts->progress(*this)}) {
        if (built)
            m_layout->addWidget(built);
    }
    if (m_flags.expanded) {
        // Without an account there is nothing to follow, and the details are built once with no
        // company name.
        if (m_account)
            m_companyName = m_account->listen(currentCompanyNameProvider, [this] { buildDetails(); });
        // Builds the first details directly rather than waiting for a change of name. Should the
        // listener have run already, this simply replaces its result.
        buildDetails();
    }
    restyle();
}

// Defined here because the header only forward-declares ProviderSubscription, and a unique_ptr
// needs the complete type to delete it.
CompactWorkOrderCard::~CompactWorkOrderCard() = default;

void CompactWorkOrderCard::buildDetails()
{
    // The old details are hidden at once because deleteLater frees them only when control returns
    // to the event loop; until then they would show next to the new ones.
    if (m_details) {
        m_details->hide();
        m_details->deleteLater();
        m_details = nullptr;
    }
    const std::optional<QString> name = m_account ? m_account->read(currentCompanyNameProvider) : std::nullopt;
    m_details = m_parts->details(*this, name);
    // The builder may return null, and then the card has no details until the next change of name.
    if (m_details)
        m_layout->addWidget(m_details);
}

void CompactWorkOrderCard::restyle()
{
    const AppTheme& theme = themeOf(this);
    if (m_flags.selected) {
        QColor fill = theme.scheme.primary;
        fill.setAlphaF(0.08);
        setStyleSheetIfChanged(this, QStringLiteral("quorvane--CompactWorkOrderCard { background: %1; border: 1.5px solid %2; border-radius: 10px; }")
                                    .arg(cssColor(fill), cssColor(theme.scheme.primary)));
    } else {
        setStyleSheetIfChanged(this, QStringLiteral("quorvane--CompactWorkOrderCard { background: %1; border: 1px solid %2; border-radius: 10px; }")
                                    .arg(cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant)));
    }
}

void CompactWorkOrderCard::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press makes this card receive the matching release and keeps the press from
    // going on to the parent widget.
    event->accept();
}

void CompactWorkOrderCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left-button release inside the card counts, so dragging off it before letting go
    // cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

void CompactWorkOrderCard::contextMenuEvent(QContextMenuEvent* event)
{
    // A long press (or the context button) is its own gesture: no tap goes with it.
    event->accept();
    emit longPressed();
}

void CompactWorkOrderCard::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange)
        restyle();
}

} // namespace quorvane
