#pragma once

#include <QLayout>
#include <QList>

namespace quorvane {

// The list of items that the finance cards' own layouts arrange, in the order added, owned by the
// layout; each derived layout says how it places them in a rectangle, and so how high they stand
// in a width.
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
    // Places the items in `rect` (the contents, without margins) when `apply`; the height they take.
    virtual int arrange(const QRect& rect, bool apply) const = 0;
    // The items that take room: a hidden widget takes none.
    QList<QLayoutItem*> shown() const;

private:
    QList<QLayoutItem*> m_items;
};

} // namespace quorvane
