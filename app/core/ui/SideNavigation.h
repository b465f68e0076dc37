#pragma once

// The side navigation of wide windows, and the shell that places it beside the page.

#include "core/ui/NavigationModel.h"
#include "core/ui/NavigationWidgets.h"

#include <QWidget>
#include <deque>
#include <vector>

class QLabel;
class QPropertyAnimation;
class QVariantAnimation;
class QHBoxLayout;
class QVBoxLayout;

namespace quorvane {

class AppRouter;
class NavigationState;

// The side navigation of the wide layout: 250 px, collapsible to 80 px over 200 ms while the item
// labels fade in or out over the same 200 ms. In a frame narrower than the rail breakpoint it is
// collapsed whatever the shared state says; its toggle then opens it over there alone, until the
// frame is wide again.
class SideNavigation : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int panelWidth READ panelWidth WRITE setPanelWidth)
public:
    static constexpr int animationMs = 200;

    SideNavigation(AppRouter& router, NavigationState& state, QWidget* parent = nullptr);

    int panelWidth() const { return m_width; }
    void setPanelWidth(int width);
    // The opacity of the item labels: 1 expanded, 0 (hidden) collapsed, linear in time between.
    double labelOpacity() const { return m_labelOpacity; }
    // Whether the header shows the profile row (expanded and at least 160 px wide).
    bool showsExpandedHeader() const;
    // Whether the frame it stands in is narrower than the rail breakpoint.
    bool isNarrow() const { return m_narrow; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Expanded as it shows now: the shared state's, or in a narrow frame its own toggle's.
    bool expanded() const;
    void toggle();
    void setNarrow(bool narrow);
    void rebuild();
    void syncWidth(bool animate);
    void updateHeader();
    void updateAvatar();
    void setLabelOpacity(double opacity);
    QWidget* makeItem(const NavigationDestination& destination);

    AppRouter& m_router;
    NavigationState& m_state;
    int m_width;
    bool m_lastExpanded;
    bool m_narrow = false;
    bool m_openWhileNarrow = false;
    QPropertyAnimation* m_animation;
    QVariantAnimation* m_labelFade;
    double m_labelOpacity;
    QWidget* m_header;
    QWidget* m_headerCompact;
    QWidget* m_headerExpanded;
    QHBoxLayout* m_profileRow;
    QLabel* m_profileName;
    QWidget* m_avatar = nullptr;
    quint64 m_avatarGeneration = 0;
    QVBoxLayout* m_items;
    VersionTag* m_version;
    std::vector<QLabel*> m_itemLabels;
    std::vector<QWidget*> m_itemIcons;
    // The items' destinations, kept by the navigation: a deque keeps their places as it grows.
    std::deque<NavigationDestination> m_itemDestinations;
    std::vector<std::pair<QWidget*, const NavigationDestination*>> m_itemWidgets;
};

// A signed-in screen's frame: below 600 px the page over the bottom bar, from 600 px the side
// navigation beside the page.
class NavigationShell : public QWidget {
    Q_OBJECT
public:
    NavigationShell(AppRouter& router, NavigationState& state, QWidget* page, QWidget* parent = nullptr);

    bool isCompact() const { return m_compact; }
    QWidget* page() const { return m_page; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyForm(bool compact);

    QWidget* m_page;
    MainNavigationBar* m_bottomBar;
    SideNavigation* m_side;
    bool m_compact = false;
};

} // namespace quorvane
