#pragma once

// The tariff entries of the invoice list: "Baumit Excel", "Baumit tariffs" and the "Austroterm" menu. Each shows
// itself only while its configuration provider holds a configuration, so a driver, another
// company or a configuration that does not load sees nothing and keeps no gap.

#include "core/runtime/TextPair.h"

#include <QToolButton>

#include <functional>
#include <memory>

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

class TariffEntry : public QToolButton {
    Q_OBJECT
public:
    // `available` tells whether the user may use the entry now; it is asked again whenever the
    // watched provider changes.
    TariffEntry(TextPair label, char16_t glyph, bool compact, std::function<bool()> available, QWidget* parent);
    ~TariffEntry() override;
    void follow(std::unique_ptr<ProviderSubscription> watch);
    void refreshVisibility();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void present();

    TextPair m_label;
    char16_t m_glyph;
    bool m_compact;
    std::function<bool()> m_available;
    std::unique_ptr<ProviderSubscription> m_watch;
};

// The entries of `account` in their order.
QList<QWidget*> makeTariffEntries(ProviderContainer& account, bool compact, QWidget* parent);

} // namespace quorvane
