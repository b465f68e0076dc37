/*
 * Draws placeholder cards with a moving highlight while the list loads. The skeleton paints the
 * card shapes itself, and a transparent shimmer widget on top of each one paints the gradient.
 * Each shimmer runs its animation once, and the end of the first row's run restarts every row,
 * which makes the effect repeat.
 */
#include "finance/ui/InvoiceListSkeleton.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quorvane {

InvoiceListShimmer::InvoiceListShimmer(std::function<void()> onEnd, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"invoiceListShimmer"_qs);
    // The highlight covers its whole card, so mouse events are let through to what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.3);
    m_animation->setEndValue(0.6);
    m_animation->setDuration(800);
    m_animation->setEasingCurve(QEasingCurve::Linear);
    connect(m_animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // Rows after the first pass an empty function, and calling an empty std::function would throw.
    connect(m_animation, &QVariantAnimation::finished, this, [onEnd = std::move(onEnd)] {
        if (onEnd)
            onEnd();
    });
    m_animation->start();
}

// Read straight from the animation: halfway, at 400 ms, it is 0.45.
double InvoiceListShimmer::opacity() const
{
    return m_animation->currentValue().toDouble();
}

void InvoiceListShimmer::restart()
{
    // Starting a running animation does nothing, so it is stopped first. Stopping it before its
    // end does not emit finished, so a restart does not trigger onEnd.
    m_animation->stop();
    m_animation->start();
}

void InvoiceListShimmer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, Qt::transparent);
    gradient.setColorAt(0.5, withAlpha(Qt::white, opacity()));
    gradient.setColorAt(1, Qt::transparent);
    painter.fillRect(rect(), gradient);
}

InvoiceListSkeleton::InvoiceListSkeleton(int rows, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"invoiceListSkeleton"_qs);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // With zero rows there is no first shimmer either, so nothing is drawn and no restart is
    // scheduled.
    for (int i = 0; i < rows; ++i) {
        auto* card = new QWidget(this);
        card->setObjectName(u"invoiceListSkeletonRow"_qs);
        card->setFixedHeight(84);
        m_rows.append(card);
        auto* layout = new QVBoxLayout(card);
        layout->setContentsMargins(0, 0, 0, 0);
        // The first row's end restarts them all, so the rows keep one rhythm.
        auto* shimmer = new InvoiceListShimmer(i == 0 ? std::function<void()>([this] {
            // After the animation's own end has been told.
            QTimer::singleShot(0, this, [this] {
                // The list is read when the timer fires, by which time it holds the rows added
                // after the first one too.
                for (InvoiceListShimmer* s : m_shimmers)
                    s->restart();
            });
        })
                                                      : std::function<void()>(),
            card);
        layout->addWidget(shimmer);
        m_shimmers.append(shimmer);
        column->addWidget(card);
    }
    column->addStretch(1);
}

void InvoiceListSkeleton::paintEvent(QPaintEvent*)
{
    // The rows' fill is read when drawn, so the skeleton follows a change of theme.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppPalette::of(this).neutral100);
    // The cards are direct children, so their geometry is already in the skeleton's coordinates. A
    // parent paints before its children, which puts the highlight above this fill.
    for (const QWidget* row : m_rows)
        painter.drawRoundedRect(QRectF(row->geometry()), 12, 12);
}

} // namespace quorvane
