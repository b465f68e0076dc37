/*
 * Decides from successive extents and offsets whether the view should jump to its end, allowing
 * one pending jump at a time.
 */
#include "work_orders/detail/FollowingScrollRules.h"

namespace quorvane {

bool FollowingScrollRules::metricsChanged(double maxExtent, double offset)
{
    const bool grew = m_lastMaxExtent && maxExtent > *m_lastMaxExtent + growthTolerance;
    // Measured against the previous extent, since growth has already moved the end: from 500 to
    // 800, an offset of 490 still counts (490 >= 488).
    const bool atEnd = m_userScrolled && m_lastMaxExtent && offset >= *m_lastMaxExtent - endTolerance;
    m_lastMaxExtent = maxExtent;
    if (!grew || !atEnd || m_jumpPending)
        return false;
    m_jumpPending = true;
    return true;
}

void FollowingScrollRules::jumpDone(std::optional<double> extent)
{
    m_jumpPending = false;
    if (extent)
        m_lastMaxExtent = extent;
}

void FollowingScrollRules::reset()
{
    m_lastMaxExtent.reset();
    m_userScrolled = false;
    m_jumpPending = false;
}

} // namespace quorvane
