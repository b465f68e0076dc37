#pragma once

#include "core/ui/NavigationModel.h"

#include <QWidget>
#include <deque>
#include <vector>

class QLabel;

namespace quorvane {

class AppRouter;
class MaterialIconLabel;
class NavigationState;

// The bottom navigation bar of the compact layout: the modules' tabs, then the More tab that opens
// the More menu.
class MainNavigationBar : public QWidget {
    Q_OBJECT
public:
    MainNavigationBar(AppRouter& router, NavigationState& state, QWidget* parent = nullptr);

    // The object name of the highlighted tab.
    QString selectedTab() const { return QString::fromLatin1(m_destinations[std::size_t(m_selected)].objectName); }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    AppRouter& m_router;
    NavigationState& m_state;
    std::vector<NavigationDestination> m_destinations;
    int m_selected = 0;
    struct Tab {
        QWidget* button;
        MaterialIconLabel* icon;
        QLabel* label;
    };
    std::vector<Tab> m_tabs;
};

// Opens the More menu sheet over the window of `context`.
void showMoreMenu(QWidget* context, AppRouter& router, const NavigationState& state);

// "Quorvane" and the version label at the foot of the side navigation.
class VersionTag : public QWidget {
    Q_OBJECT
public:
    VersionTag(const NavigationState& state, bool expanded, QWidget* parent = nullptr);
    void setExpanded(bool expanded);
    QString labelText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    const NavigationState& m_state;
    bool m_expanded;
    QLabel* m_product;
    QLabel* m_label;
};

} // namespace quorvane
