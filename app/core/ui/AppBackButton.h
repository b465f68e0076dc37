#pragma once

#include <QToolButton>

#include <functional>

class QEvent;

namespace quorvane {

class AppRouter;

// The back arrow; asks the page to close through `onBack` (a guarded page may refuse).
class AppBackButton : public QToolButton {
    Q_OBJECT
public:
    explicit AppBackButton(std::function<void()> onBack, QWidget* parent = nullptr);

protected:
    // The arrow follows the theme and the tooltip the language of wherever the button ends up.
    void changeEvent(QEvent* event) override;

private:
    void restyle();
};

// The title bar's back arrow: an AppBackButton that pops `router` while it holds a pushed page;
// none on a first page (or without a router).
AppBackButton* leadingBackButton(AppRouter* router, QWidget* parent);

} // namespace quorvane
