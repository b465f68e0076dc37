#pragma once

// The editor's route options that the route planning owns: the routing mode as four radio cards,
// and the countries the route must not cross (the field with its chips, and the dialog that picks
// them). Each writes the editor's truck profile; the route follows that profile.

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/catalogue/RoutingEnums.h"
#endif

#include <QList>
#include <memory>
#include <qcoro/qcorotask.h>

class QGridLayout;
class QLabel;

namespace quorvane {

class CompanyRoutingSettingsFollower;
class ProviderContainer;
class ProviderSubscription;
class RadioOptionCard;

// With the comparison engine only one line; otherwise the four modes as cards, two rows of two
// from 380 px, one column below, and the chosen mode's description. Cost efficiency needs PTV.
class RoutingModeCards : public QWidget {
    Q_OBJECT
public:
    explicit RoutingModeCards(ProviderContainer& account, QWidget* parent = nullptr);
    ~RoutingModeCards() override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void arrange();
    ProviderContainer& m_account;
    std::unique_ptr<ProviderSubscription> m_profileHold;
    std::unique_ptr<CompanyRoutingSettingsFollower> m_settings;
    QLabel* m_line = nullptr;
    QLabel* m_heading = nullptr;
    QWidget* m_cardBox = nullptr;
    QGridLayout* m_grid = nullptr;
    QList<RadioOptionCard*> m_cards;
    QLabel* m_description = nullptr;
    bool m_rebuilding = false;
};

// What the truck may not drive through besides countries: the ADR tunnel code and, under PTV, the
// low-emission-zone badges it holds (side by side from 700 px).
class RouteRestrictionsSection : public QWidget {
    Q_OBJECT
public:
    explicit RouteRestrictionsSection(ProviderContainer& account, QWidget* parent = nullptr);
    ~RouteRestrictionsSection() override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    ProviderContainer& m_account;
    std::unique_ptr<ProviderSubscription> m_profileHold;
    std::unique_ptr<CompanyRoutingSettingsFollower> m_settings;
    QWidget* m_body = nullptr;
    bool m_rebuilding = false;
    bool m_wide = false;
};

// After the avoided countries changed: a route of two stops or more is calculated again.
void recalculateAfterCountryChange(ProviderContainer& account);

} // namespace quorvane
