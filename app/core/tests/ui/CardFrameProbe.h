#pragma once

// A look at cards as the next frame would draw them, for cards that build their content again while
// shown.

#include <QChildEvent>
#include <QDebug>
#include <QEvent>
#include <QHash>
#include <QLayout>
#include <QList>
#include <QMetaObject>
#include <QMultiHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace quorvane::testing {

// Looks at cards on the turn after each change of their content and before anything that change
// left for a later turn: each widget of the content a card shows is shown inside it with a size,
// and the card is as tall as its layout needs for its width. A content is a widget of the card's
// layout that has a layout of its own; its widgets are those of that layout and of the layouts in
// it. Widgets hidden on purpose are not drawn and not looked at. A change is a widget made or put
// under the card.
class CardFrameProbe final : public QObject {
public:
    explicit CardFrameProbe(const QList<QWidget*>& cards)
    {
        for (QWidget* card : cards)
            card->installEventFilter(this);
    }

    // What was wrong at each look, by card.
    QStringList faults;
    // The names of the widgets the looks found, by card.
    QMultiHash<QString, QString> seen;

    void look(QWidget* card)
    {
        if (!card->isVisible())
            return;
        const QString name = card->objectName();
        QLayout* layout = card->layout();
        const QRect inside = card->contentsRect();
        const int needed = layout->hasHeightForWidth() ? layout->heightForWidth(inside.width()) : layout->sizeHint().height();
        if (inside.height() < needed)
            faults << QStringLiteral("%1 is %2 px high inside for %3").arg(name).arg(inside.height()).arg(needed);
        for (int i = 0; i < layout->count(); ++i) {
            QWidget* content = layout->itemAt(i)->widget();
            if (content && !hiddenOnPurpose(content) && content->layout())
                lookAtParts(card, content->layout());
        }
        for (const QWidget* widget : card->findChildren<QWidget*>())
            if (!widget->objectName().isEmpty())
                seen.insert(name, widget->objectName());
    }

private:
    // One hidden on purpose (an optional part, or a content on its way out) is not drawn.
    static bool hiddenOnPurpose(const QWidget* widget)
    {
        return widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
    }

    // The widgets of `column` and of the layouts inside it.
    void lookAtParts(QWidget* card, QLayout* column)
    {
        for (int j = 0; j < column->count(); ++j) {
            QLayoutItem* item = column->itemAt(j);
            if (QLayout* inner = item->layout()) {
                lookAtParts(card, inner);
                continue;
            }
            QWidget* part = item->widget();
            if (!part || hiddenOnPurpose(part))
                continue;
            const QRect drawn(part->mapTo(card, QPoint()), part->size());
            if (!part->isVisible() || drawn.isEmpty() || !card->rect().contains(drawn))
                faults << QStringLiteral("%1: a %2 of its content at %3, %4")
                              .arg(card->objectName(), QString::fromLatin1(part->metaObject()->className()))
                              .arg(QDebug::toString(drawn), part->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType()) {
            QPointer<QWidget> card = static_cast<QWidget*>(watched);
            QMetaObject::invokeMethod(this, [this, card] {
                if (card)
                    look(card);
            }, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace quorvane::testing
