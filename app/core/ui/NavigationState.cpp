/*
 * Holds the navigation state and announces changes through one signal that does not say what
 * changed, so listeners reread what they show. Setters with comparable values stay silent when
 * nothing differs; those taking a function emit on every call.
 */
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
    // The count rises before the signal, so a listener comparing generations already sees the new
    // one.
    m_avatarView = std::move(view);
    ++m_avatarGeneration;
    emit changed();
}

bool NavigationState::isShown(const NavigationDestination& destination) const
{
    // Rules are matched by address, not by their value.
    return !destination.shownWhile || m_openRules.contains(destination.shownWhile);
}

void NavigationState::setRuleOpen(const Provider<bool>* rule, bool open)
{
    // Closing a rule that is not open compares false with false and returns without a signal.
    if (open == m_openRules.contains(rule))
        return;
    if (open)
        m_openRules.insert(rule);
    else
        m_openRules.remove(rule);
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
