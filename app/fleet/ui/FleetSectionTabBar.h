#pragma once

#include <QList>
#include <QScrollArea>
#include <QVariant>

#include <functional>

class QHBoxLayout;
class QToolButton;

namespace quorvane {

// A horizontally scrolling row of icon-and-label tabs over a thin divider; the selected one (its
// value equals the selected value) is drawn in the primary colour and underlined. A tap reports
// the item's value, also when it is already selected. Item buttons are named by their index
// after the bar ("fleetSection0", ...). A row wider than the bar gets an arrow at each end
// ("fleetSectionBack", "fleetSectionForward") that brings the next hidden tab into view, so that a
// tab scrolled out of sight is still known to be there.
class FleetSectionTabBar : public QScrollArea {
    Q_OBJECT
public:
    struct Item {
        char16_t icon = 0;
        QString label;
        QVariant value;
    };

    FleetSectionTabBar(const QString& objectName, std::function<void(const QVariant&)> onSelected, QWidget* parent = nullptr);

    void setItems(QList<Item> items);
    void setSelected(const QVariant& value);
    const QVariant& selected() const { return m_selected; }
    QToolButton* button(int index) const { return m_buttons.value(index); }

    QSize sizeHint() const override;
    // Narrow windows scroll the row sideways.
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();
    void placeScrollButtons();
    void scrollToNextHidden(bool forward);

    std::function<void(const QVariant&)> m_onSelected;
    QList<Item> m_items;
    QList<QToolButton*> m_buttons;
    QVariant m_selected;
    QWidget* m_row = nullptr;
    QHBoxLayout* m_layout = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
};

} // namespace quorvane
