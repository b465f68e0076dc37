#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLayout;
class QVBoxLayout;

namespace quorvane {

// Shows `widgets`, just put in the layout of their shown parent, on this turn rather than on the
// next, as the layout would (those hidden on purpose stay hidden). Showing lays out their parent
// and the layouts above it at once; until then a frame drawn shows the parent without them, at the
// height of what it held before.
void showInLayoutNow(const QList<QWidget*>& widgets);

// Has the resizable scroll area that holds `widget` (or the nearest widget above it that a scroll
// area holds) give it the size its layout now asks for, on this turn: the scroll area would on the
// next, and a frame drawn meanwhile shows the content at the height of what it held before.
void fitInScrollAreaNow(QWidget* widget);

// A fresh content widget for a widget that shows one and builds it again while shown (a card, a
// panel), put in place of the one it shows once this goes out of scope, at the end of the holder's
// layout. It is built unseen and shown in one step (showInLayoutNow), so that no frame shows the
// holder empty, at the height of what it held before.
class FreshContent {
public:
    // `content` is the holder's own pointer to what it shows, pointed at the fresh widget at once;
    // the old one lives until this goes out of scope. The fresh widget is named `name` when one is
    // given, and has a column with no margins, its items 8 px apart.
    FreshContent(QLayout* holderLayout, QPointer<QWidget>& content, QWidget* holder, const QString& name = {});
    FreshContent(const FreshContent&) = delete;
    FreshContent& operator=(const FreshContent&) = delete;
    ~FreshContent();

    QWidget* widget() const { return m_content; }
    QVBoxLayout* column() const { return m_column; }

private:
    QLayout* m_holderLayout;
    QPointer<QWidget> m_old;
    QWidget* m_content;
    QVBoxLayout* m_column;
};

} // namespace quorvane
