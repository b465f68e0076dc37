#pragma once

// The search box at the top of the work-order list: what is typed becomes the list's search text
// 250 ms after the last keystroke, the clear button empties it at once, and a search text changed
// elsewhere is shown with the caret at its end.

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
class WorkOrderSearchNotifier;

class WorkOrderSearchField : public QWidget {
public:
    explicit WorkOrderSearchField(ProviderContainer& account, QWidget* parent = nullptr);
    ~WorkOrderSearchField() override;

    QLineEdit* input() const { return m_input; }
    QToolButton* clearButton() const { return m_clear; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    std::unique_ptr<ProviderSubscription> m_keep;
    WorkOrderSearchNotifier& m_search;
    int m_listener = -1;
    QLineEdit* m_input = nullptr;
    QToolButton* m_clear = nullptr;
};

} // namespace quorvane
