#include "core/ui/ListCard.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactBlocksParts.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

QLabel* elided(const QString& text, const QString& name, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    label->setObjectName(name);
    label->setMinimumWidth(1);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

ListCard::ListCard(Content content, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("listCard"));
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 12, 0);
    auto* accent = new QFrame(this);
    accent->setFixedWidth(4);
    accent->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(cssColor(content.accent)));
    layout->addWidget(accent);
    if (content.leading)
        layout->addWidget(content.leading);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(4, 10, 4, 10);
    auto* title = elided(content.title, QStringLiteral("listCardTitle"), this);
    title->setFont(themeOf(parent).font(TextStyleRole::titleSmall));
    texts->addWidget(title);
    texts->addWidget(elided(content.subtitle, QStringLiteral("listCardSubtitle"), this));
    QLabel* detail = plainTextLabel(content.detail, this);
    detail->setObjectName(QStringLiteral("listCardDetail"));
    detail->setWordWrap(true);
    detail->setMaximumHeight(detail->fontMetrics().lineSpacing() * 2);
    texts->addWidget(detail);
    layout->addLayout(texts, 1);
    if (content.trailing)
        layout->addWidget(content.trailing);
    restyle();
}

void ListCard::setSelected(bool selected)
{
    m_selected = selected;
    restyle();
}

void ListCard::restyle()
{
    const AppTheme& theme = themeOf(this);
    const QColor fill = m_selected ? withAlpha(theme.scheme.primary, 0.08) : theme.scheme.surface;
    const QColor border = m_selected ? theme.scheme.primary : theme.scheme.outlineVariant;
    setStyleSheet(QStringLiteral("QFrame#listCard { background: %1; border: 1px solid %2; border-radius: 10px; }")
                      .arg(cssColor(fill), cssColor(border)));
}

void ListCard::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void ListCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

void ListCard::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    emit longPressed();
}

SwipeActions::SwipeActions(QWidget* child, Actions actions, QWidget* parent)
    : QWidget(parent), m_child(child), m_actions(std::move(actions))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

QCoro::Task<bool> confirmSwipeDeletion(QWidget* context, QString message)
{
    if (!context)
        co_return false;
    const AppStrings& strings = AppStrings::of(context);
    auto* dialog = new QDialog(context->window());
    dialog->setObjectName(QStringLiteral("swipeConfirmDialog"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(strings(commonTexts::confirm), dialog);
    title->setFont(themeOf(context).font(TextStyleRole::titleLarge));
    layout->addWidget(title);
    QLabel* shown = plainTextLabel(message, dialog);
    shown->setObjectName(QStringLiteral("swipeConfirmMessage"));
    layout->addWidget(shown);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* no = new QPushButton(strings(commonTexts::cancel), dialog);
    no->setObjectName(QStringLiteral("swipeConfirmCancel"));
    no->setProperty("variant", "text");
    auto* yes = new QPushButton(strings(commonTexts::confirm), dialog);
    yes->setObjectName(QStringLiteral("swipeConfirmYes"));
    yes->setProperty("variant", "text");
    row->addWidget(no);
    row->addWidget(yes);
    layout->addLayout(row);
    QObject::connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    const int result = co_await openAndAwait(dialog);
    co_return result == QDialog::Accepted;
}

QCoro::Task<> SwipeActions::completeSwipe(bool towardsStart)
{
    QPointer<SwipeActions> self(this);
    if (towardsStart) {
        if (!m_actions.onDelete)
            co_return;
        auto ask = m_actions.confirm ? m_actions.confirm(this) : confirmSwipeDeletion(this, m_actions.confirmationMessage);
        const bool confirmed = co_await std::move(ask);
        if (!self)
            co_return;
        m_offset = 0;
        m_child->move(0, 0);
        if (confirmed)
            m_actions.onDelete();
        co_return;
    }
    m_offset = 0;
    m_child->move(0, 0);
    if (m_actions.onStartAction)
        m_actions.onStartAction();
}

void SwipeActions::mousePressEvent(QMouseEvent* event)
{
    m_pressX = qRound(event->position().x());
    QWidget::mousePressEvent(event);
}

void SwipeActions::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressX)
        return;
    int offset = qRound(event->position().x()) - *m_pressX;
    if ((offset < 0 && !canSwipeToDelete()) || (offset > 0 && !canSwipeToStart()))
        offset = 0;
    m_offset = offset;
    m_child->move(offset, 0);
}

void SwipeActions::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressX.reset();
    if (std::abs(m_offset) * 2 > width()) {
        const bool towardsStart = m_offset < 0;
        startOwnedTask(this, QStringLiteral("swipeActions.complete"), [this, towardsStart] { return completeSwipe(towardsStart); });
    } else {
        m_offset = 0;
        m_child->move(0, 0);
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace quorvane
