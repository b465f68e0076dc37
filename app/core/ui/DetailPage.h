#pragma once

#include "core/ui/CompactPageScaffold.h"

namespace quorvane {

// A record's own page: the compact page frame with the title, the content as its body, the actions
// at the end of the app bar and a back arrow that runs `onBack` (or pops the router without one).
// Detail pages carry neither the bottom navigation, a floating button nor pull-to-refresh.
class DetailPage : public CompactPageScaffold {
    Q_OBJECT
public:
    DetailPage(const QString& title, QWidget* content, QList<QWidget*> actions, std::function<void()> onBack,
               AppRouter* router, QWidget* parent = nullptr);
};

} // namespace quorvane
