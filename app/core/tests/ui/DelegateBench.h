#pragma once

#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/ItemDelegate.h"
#include "core/ui/ItemListView.h"
#include "core/ui/ThemeAccess.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>

namespace quorvane::testing {

// A list that is never shown, for a delegate's tests: the delegate reads its width, margins, theme,
// language and font as it would on screen.
class DelegateBench {
public:
    explicit DelegateBench(QAbstractItemModel* model, int width = 420)
    {
        applyTheme(buildLightTheme(), &m_view);
        AppStrings::setScope(&m_view, Language::english);
        m_view.setModel(model);
        setWidth(width);
    }

    ItemListView& view() { return m_view; }

    // A hidden widget gets its resize event only when shown: the viewport takes the width now.
    void setWidth(int width)
    {
        const QSize old = m_view.size();
        m_view.resize(width, 800);
        QResizeEvent resize(m_view.size(), old);
        QCoreApplication::sendEvent(&m_view, &resize);
    }

    QStyleOptionViewItem option(ItemDelegate& delegate, const QModelIndex& index)
    {
        QStyleOptionViewItem option;
        option.widget = &m_view;
        option.font = m_view.font();
        option.rect = QRect(QPoint(0, 0), delegate.sizeHint(option, index));
        return option;
    }
    int height(ItemDelegate& delegate, const QModelIndex& index) { return option(delegate, index).rect.height(); }
    QHash<int, QRect> areas(ItemDelegate& delegate, const QModelIndex& index)
    {
        QHash<int, QRect> found;
        for (const ItemDelegate::Area& area : delegate.areas(option(delegate, index), index))
            found.insert(area.id, area.rect);
        return found;
    }
    QImage painted(ItemDelegate& delegate, const QModelIndex& index)
    {
        const QStyleOptionViewItem drawn = option(delegate, index);
        QImage image(drawn.rect.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        delegate.paint(&painter, drawn, index);
        return image;
    }

private:
    ItemListView m_view;
};

} // namespace quorvane::testing
