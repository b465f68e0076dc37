#pragma once

// The compact list's full-page states: nothing yet (with "New Invoice"), nothing matches (with
// "Clear Filters") and a failed load (the error with "Retry").

#include <QWidget>

#include <functional>

namespace quorvane {

enum class InvoiceListState { empty, noResults, error };

class InvoiceListStateView : public QWidget {
    Q_OBJECT
public:
    // `message`: the error's text (error only); `action` runs on the button (none: no button).
    InvoiceListStateView(InvoiceListState state, const QString& message, std::function<void()> action,
        QWidget* parent = nullptr);
};

} // namespace quorvane
