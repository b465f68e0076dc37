#include "core/ui/NavigationState.h"

namespace quorvane {

void NavigationState::setSidebarExpanded(bool expanded)
{
    if (expanded == m_sidebarExpanded)
        return;
    m_sidebarExpanded = expanded;
    emit changed();
}

void NavigationState::setAccount(bool signedIn, std::optional<QString> profileName)
{
    if (signedIn == m_signedIn && profileName == m_profileName)
        return;
    m_signedIn = signedIn;
    m_profileName = std::move(profileName);
    emit changed();
}

void NavigationState::setAvatarView(AvatarView view)
{
    m_avatarView = std::move(view);
    ++m_avatarGeneration;
    emit changed();
}

void NavigationState::setAdvancesVisible(bool visible)
{
    if (visible == m_advancesVisible)
        return;
    m_advancesVisible = visible;
    emit changed();
}

void NavigationState::setAvailability(Availability availability)
{
    m_availability = std::move(availability);
    emit changed();
}

void NavigationState::setVersionLabel(std::optional<QString> label)
{
    if (label == m_versionLabel)
        return;
    m_versionLabel = std::move(label);
    emit changed();
}

} // namespace quorvane
