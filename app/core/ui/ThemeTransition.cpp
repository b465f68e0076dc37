#include "core/ui/ThemeTransition.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace quorvane {

void ThemeTransition::run(QWidget* scope, const std::function<void()>& change)
{
    if (!scope || !scope->isVisible()) {
        change();
        return;
    }
    // The picture includes a fade still running, so a quick second change does not jump.
    QPixmap before = scope->grab();
    const auto running = scope->findChildren<ThemeTransition*>(QString(), Qt::FindDirectChildrenOnly);
    for (ThemeTransition* old : running) {
        old->hide();
        old->deleteLater();
    }
    change();
    new ThemeTransition(scope, std::move(before));
}

ThemeTransition::ThemeTransition(QWidget* scope, QPixmap before) : QWidget(scope), m_before(std::move(before))
{
    setObjectName(QStringLiteral("themeTransition"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(scope->rect());
    scope->installEventFilter(this);

    m_animation = new QVariantAnimation(this);
    m_animation->setObjectName(QStringLiteral("themeTransitionAnimation"));
    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(QEasingCurve::Linear);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        hide();
        deleteLater();
    });
    show();
    raise();
    m_animation->start();
}

bool ThemeTransition::eventFilter(QObject* watched, QEvent* event)
{
    // The picture no longer fits a resized window: show the new look at once.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        hide();
        deleteLater();
    }
    return QWidget::eventFilter(watched, event);
}

void ThemeTransition::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(1.0 - m_progress);
    painter.drawPixmap(0, 0, m_before);
}

} // namespace quorvane
