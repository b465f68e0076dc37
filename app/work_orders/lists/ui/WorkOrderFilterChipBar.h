#pragma once

// The chips of the narrow work-order list's active filters and sort, then "Clear All", wrapped
// onto as many lines as they need. Removing a chip changes the search or the table query; with no chip
// the bar takes no space. It follows the search itself; its list rebuilds it on a new query.

#include <QWidget>

#include <functional>
#include <memory>

namespace quorvane {

class FlowLayout;
class ProviderContainer;
class ProviderSubscription;

class WorkOrderFilterChipBar : public QWidget {
public:
    explicit WorkOrderFilterChipBar(ProviderContainer& account, QWidget* parent = nullptr);
    ~WorkOrderFilterChipBar() override;

    void rebuild();
    // What a tap on a chip's body opens (the filter sheet); none: the body does nothing.
    void setOnChipTapped(std::function<void()> tapped) { m_chipTapped = std::move(tapped); }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ProviderContainer& m_account;
    std::unique_ptr<ProviderSubscription> m_keep;
    int m_listener = -1;
    FlowLayout* m_row = nullptr;
    std::function<void()> m_chipTapped;
};

} // namespace quorvane
