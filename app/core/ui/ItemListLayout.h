#pragma once

#include <QLayout>
#include <QList>

namespace quorvane {

// A layout's own list of items, in the order added and owned by the layout; each derived layout
// says how it places them in a rectangle, and so how high they stand in a width. By default the
// contents rectangle (the margins left out) is what they are placed in.
class ItemListLayout : public QLayout {
public:
    explicit ItemListLayout(QWidget* parent = nullptr);
    ~ItemListLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

protected:
    // Places the items in `rect` when `apply`; the height they take.
    virtual int arrange(const QRect& rect, bool apply) const = 0;
    const QList<QLayoutItem*>& items() const { return m_items; }
    // The items that take room: a hidden widget takes none.
    QList<QLayoutItem*> shown() const;

private:
    QList<QLayoutItem*> m_items;
};

} // namespace quorvane
