#pragma once

// The search box at the top of the work-order list: what is typed becomes the list's search text
// 250 ms after the last keystroke, the clear button empties it at once, and a search text changed
// elsewhere is shown with the caret at its end.

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#endif

#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QToolButton;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
class WorkOrderSearchNotifier;

inline constexpr TextPair kWorkOrderSearchHint{"Search work orders (number, route, driver, truck, etc.)",
    "Търсене на работни поръчки (номер, маршрут, шофьор, камион и др.)"};

// Ties a search input and its clear button to the list's search text: the user's typing searches
// after the pause (an emptied field at once), the clear button, shown while there is text, empties
// it at once, and a search text changed elsewhere is shown with the caret at its end. `afterChange`
// runs after every change of the search filters. Returns the listener, which the caller removes
// from `search` before the input goes.
int bindWorkOrderSearchInput(WorkOrderSearchNotifier& search, QLineEdit* input, QToolButton* clear,
    std::function<void()> afterChange = {});

class WorkOrderSearchField : public QWidget {
public:
    explicit WorkOrderSearchField(ProviderContainer& account, QWidget* parent = nullptr);
    ~WorkOrderSearchField() override;

    QLineEdit* input() const { return m_input; }
    QToolButton* clearButton() const { return m_clear; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    // The clear button at the input's right end, for its current size.
    void placeClear();

    std::unique_ptr<ProviderSubscription> m_keep;
    WorkOrderSearchNotifier& m_search;
    int m_listener = -1;
    QLineEdit* m_input = nullptr;
    QToolButton* m_clear = nullptr;
};

} // namespace quorvane
