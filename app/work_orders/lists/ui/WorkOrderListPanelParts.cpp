/*
 * Builds the list's full-area messages and gives a scroll area its pull-down refresh. The two view
 * functions return a finished widget owned by the given parent, which the caller places in a
 * layout; they keep no state of their own. The error view passes its button press to the caller's
 * retry function. The pull helper watches the mouse on the viewport and remembers where a drag
 * began until it fires or the button is released.
 */
#include "work_orders/lists/ui/WorkOrderListPanelParts.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactPageScaffold.h"
#include "core/ui/FontSizes.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane::workOrderListParts {

// The name also marks the two labels: "workOrderListEmpty" gives "workOrderListEmptyTitle" and
// "workOrderListEmptyHint". Colours and icon are taken from the theme at build time.
QWidget* placeholderView(const QString& name, char16_t glyph, const QString& title, const QString& hint, QWidget* parent)
{
    const AppTheme& theme = themeOf(parent);
    auto* view = new QWidget(parent);
    view->setObjectName(name);
    auto* column = new QVBoxLayout(view);
    column->setAlignment(Qt::AlignCenter);
    auto* icon = plainTextLabel(view);
    icon->setPixmap(materialIconOf(glyph, theme.scheme.onSurfaceVariant, 64).pixmap(64, 64));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto* heading = new QLabel(title, view);
    heading->setObjectName(name + u"Title"_s);
    heading->setTextFormat(Qt::PlainText);
    QFont font = heading->font();
    font = scaledBy(font, 1.3);
    heading->setFont(font);
    column->addWidget(heading, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    auto* hintLabel = new QLabel(hint, view);
    hintLabel->setObjectName(name + u"Hint"_s);
    hintLabel->setTextFormat(Qt::PlainText);
    hintLabel->setWordWrap(true);
    hintLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(hintLabel, 0, Qt::AlignHCenter);
    const QString muted = cssColor(theme.scheme.onSurfaceVariant);
    heading->setStyleSheet(u"color: %1;"_s.arg(muted));
    hintLabel->setStyleSheet(u"color: %1;"_s.arg(muted));
    return view;
}

// retry must hold a function, since the button calls it without a check and an empty one would
// throw.
QWidget* listErrorView(const QString& name, const QString& errorText, QWidget* parent, std::function<void()> retry)
{
    const AppTheme& theme = themeOf(parent);
    const AppStrings& strings = AppStrings::of(parent);
    auto* view = new QWidget(parent);
    view->setObjectName(name);
    auto* column = new QVBoxLayout(view);
    column->setAlignment(Qt::AlignCenter);
    auto* icon = plainTextLabel(view);
    icon->setPixmap(materialIconOf(materialIcon::error, theme.scheme.error, 48).pixmap(48, 48));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto* heading = plainTextLabel(strings(commonTexts::errorLoadingTrips), view);
    heading->setObjectName(u"workOrderListErrorTitle"_s);
    heading->setFont(theme.font(TextStyleRole::titleLarge));
    heading->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.error)));
    column->addWidget(heading, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    // The minimum width set below follows the parent's width at build time: 360 pixels give 328,
    // 150 give the floor of 200 and 900 the cap of 420.
    auto* detail = plainTextLabel(strings(commonTexts::errorPrefix) + errorText, view);
    detail->setObjectName(u"workOrderListErrorDetail"_s);
    detail->setWordWrap(true);
    detail->setAlignment(Qt::AlignCenter);
    // Centred, a wrapped line is given only its shortest width: a long error gets a column.
    detail->setMinimumWidth(std::min(420, std::max(200, parent->width() - 32)));
    column->addWidget(detail, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto* button = new QPushButton(materialIconOf(materialIcon::refresh, theme.scheme.onPrimary, 18), strings(commonTexts::tryAgain), view);
    button->setObjectName(u"workOrderListTryAgain"_s);
    button->setProperty("variant", "filled");
    QObject::connect(button, &QPushButton::clicked, view, [retry = std::move(retry)] { retry(); });
    column->addWidget(button, 0, Qt::AlignHCenter);
    return view;
}

PullToRefresh::PullToRefresh(QAbstractScrollArea* area, std::function<void()> refresh)
    : QObject(area), m_area(area), m_refresh(std::move(refresh))
{
    // The mouse events of a scroll area arrive at its viewport, so the filter has to sit there and
    // not on the area.
    area->viewport()->installEventFilter(this);
}

// A left press at the top arms the pull, a long enough move fires it and a release disarms it.
// Events are only watched, not consumed, so the area handles them as usual.
bool PullToRefresh::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QScrollBar* bar = m_area->verticalScrollBar();
        // A drag that begins further down does not arm the pull, even if it reaches the top on its
        // way.
        if (mouse->button() == Qt::LeftButton && bar->value() <= bar->minimum())
            m_start = qRound(mouse->globalPosition().y());
        break;
    }
    case QEvent::MouseMove:
        // The distance is measured on screen, downwards from the press. If it were 80, a press at
        // 200 would fire at 280; an upward drag gives a negative value and does nothing.
        if (m_start && qRound(static_cast<QMouseEvent*>(event)->globalPosition().y()) - *m_start >= pullToRefreshDistance) {
            // Disarmed before the call, so one press refreshes at most once however far the drag
            // goes on.
            m_start.reset();
            m_refresh();
        }
        break;
    case QEvent::MouseButtonRelease:
        m_start.reset();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvane::workOrderListParts
