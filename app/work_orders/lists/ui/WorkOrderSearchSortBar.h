#pragma once

// The row above the wide work-order table: the search text (typing searches after the pause,
// emptying searches at once), the Sort and Invoice menus, and a second line of removable chips for
// the active search filters with "Clear All Filters". A search text changed elsewhere is shown
// with the caret at its end and starts no second search.

#include <QWidget>

#include <memory>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
class WorkOrderSearchNotifier;

class WorkOrderSearchSortBar : public QWidget {
public:
    explicit WorkOrderSearchSortBar(ProviderContainer& account, QWidget* parent = nullptr);
    ~WorkOrderSearchSortBar() override;

    // The screen gives this field the focus (its shortcut for search).
    QLineEdit* input() const { return m_input; }
    QToolButton* sortButton() const { return m_sort; }
    QToolButton* invoiceButton() const { return m_invoice; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void rebuildChips();
    // Cuts the menus' labels further where the line leaves them less than they want beside the
    // search field's least width.
    void fitMenuLabels();

    std::unique_ptr<ProviderSubscription> m_keep;
    WorkOrderSearchNotifier& m_search;
    int m_listener = -1;
    QHBoxLayout* m_line = nullptr;
    QLineEdit* m_input = nullptr;
    QToolButton* m_clearText = nullptr;
    QToolButton* m_sort = nullptr;
    QToolButton* m_invoice = nullptr;
    QWidget* m_chipLine = nullptr;
    QLabel* m_chipTitle = nullptr;
    QHBoxLayout* m_chips = nullptr;
    bool m_chipsQueued = false;
};

} // namespace quorvane
