#pragma once

// The typical loading time at a place as a chip: "Typical loading: 1h 25m · 7 GPS visits", with
// the number of excluded long visits in its tooltip. With showStatus it also says that the GPS
// history is being checked, or that there are no completed visits yet; without it, it shows
// nothing until there is a typical time. Nothing at all for a blank address.

#include "core/runtime/TextPair.h"

#include <QFrame>

#include <memory>
#include <optional>

#include <QString>

class QLabel;
class QProgressBar;

namespace quorvane {

struct LoadingVisitStatistics;
class MaterialIconLabel;
class ProviderContainer;
class ProviderSubscription;

// No signals of its own, so no meta-object either; find it by its object name.
class GpsLoadingVisitBadge : public QFrame {
public:
    GpsLoadingVisitBadge(ProviderContainer& account, const std::optional<QString>& address, std::optional<double> lat,
        std::optional<double> lng, bool showStatus, QWidget* parent = nullptr);
    ~GpsLoadingVisitBadge() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    ProviderContainer& m_account;
    QString m_address;
    std::optional<double> m_lat;
    std::optional<double> m_lng;
    bool m_showStatus;
    MaterialIconLabel* m_icon = nullptr;
    QProgressBar* m_busy = nullptr;
    QLabel* m_text = nullptr;
    std::unique_ptr<ProviderSubscription> m_subscription;
};

// "Typical loading: " D " · " N " GPS visits", and the tooltip "Average from N completed GPS
// visits. M visits over 8 hours were excluded." (in the language's words).
QString typicalLoadingText(const LoadingVisitStatistics& statistics, Language language);
QString typicalLoadingTooltip(const LoadingVisitStatistics& statistics, Language language);

} // namespace quorvane
