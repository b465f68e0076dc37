#pragma once

#include "core/shell/PageContext.h"
#include "core/ui/CompactWideSwitcher.h"
#include "domain/catalogue/AddressRecords.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QStackedWidget;
class QVBoxLayout;

namespace quorvane {

class AddressListModel;
class AddressMapView;
class CompactAddressBookScreen;
class ItemListView;
class NavigationState;
class ProviderContainer;
class ProviderSubscription;
struct AddressBookOperationState;

// Below 600 px the compact page, up to and including 900 the list, above it list and details.
using AddressBookLayout = PageLayout;

// The page of "/people/addresses": the company's address book, searched, opened, added to,
// edited and deleted, in the layout the window's width chooses.
class AddressBookScreen : public QWidget {
    Q_OBJECT
public:
    explicit AddressBookScreen(PageContext services, QWidget* parent = nullptr);
    ~AddressBookScreen() override;

    AddressBookLayout currentLayout() const { return m_pages->layout(); }
    const std::optional<Address>& selection() const { return m_selection; }

    // Throws the list away: it loads again and subscribes anew.
    void refreshList();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildWidePage();
    CompactAddressBookScreen* compactScreen() const;
    void rebuild();
    void rebuildRows(const QList<Address>& shown);
    void rebuildDetail();
    void onActionState(const AddressBookOperationState& state);
    void editAddress(std::optional<Address> address);
    void deleteAddress(Address address);
    void showDetailsSheet(const Address& address);

    PageContext m_services;
    std::optional<Address> m_selection;
    std::unique_ptr<ProviderSubscription> m_listSubscription;
    std::unique_ptr<ProviderSubscription> m_searchSubscription;
    CompactWideSwitcher* m_pages;
    QStackedWidget* m_body;
    QWidget* m_loading;
    QWidget* m_empty;
    QWidget* m_content;
    QWidget* m_listPanel;
    QLabel* m_count;
    AddressListModel* m_model;
    ItemListView* m_rows;
    QWidget* m_detailFrame;
    QVBoxLayout* m_detailLayout;
    QPointer<QWidget> m_detail;
};

// The address book below 600 px: a searched card list, sorted by use (an AddressListModel drawn by
// AddressCardDelegate), or the same entries on a map, inside the compact page frame with a
// floating add button and pull-to-refresh. The mode is chosen by two buttons under the search
// field, or below 360 px by the app bar's overflow menu.
class CompactAddressBookScreen : public QWidget {
    Q_OBJECT
public:
    CompactAddressBookScreen(PageContext services, QWidget* parent = nullptr);
    ~CompactAddressBookScreen() override;

    static constexpr int kNarrowBelow = 360;

    // A swipe's delete that failed: the card left the list, so the list loads again.
    bool swipeDeletePending() const { return m_swipeDeletePending; }
    void clearSwipeDeletePending() { m_swipeDeletePending = false; }

    void setMapMode(bool map);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void updateModeControls();
    void showActions(const Address& address);
    void showDetails(const Address& address);
    void openAddressInMaps(const Address& address);
    // A completed swipe: the question, then the deletion; the card is hidden until the list
    // reloads, or slides back.
    QCoro::Task<void> swipeToDelete(Address address);

    PageContext m_services;
    std::unique_ptr<ProviderSubscription> m_listSubscription;
    std::unique_ptr<ProviderSubscription> m_searchSubscription;
    QStackedWidget* m_content;
    AddressListModel* m_cardsModel;
    ItemListView* m_cards;
    AddressMapView* m_mapView;
    QLabel* m_modeLabel;
    QWidget* m_modeButtons;
    QPushButton* m_listButton;
    QPushButton* m_mapButton;
    QToolButton* m_modeMenuButton;
    QAction* m_menuList;
    QAction* m_menuMap;
    bool m_mapMode = false;
    bool m_swipeDeletePending = false;
};

} // namespace quorvane
