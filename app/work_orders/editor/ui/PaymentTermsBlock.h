#pragma once

// The payment terms of the pricing step: one period (30, 45, 90 days or custom days) for an own
// order; for a forwarded order the supplier's terms and the terms offered to the shipper, side by
// side from 700 px. The block shows and edits the form's values; the custom-days fields follow
// values set elsewhere (a load, the forwarder switch) without disturbing what is being typed.

#include <QWidget>

#include <memory>
#include <vector>

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

class PaymentTermsBlock : public QWidget {
public:
    explicit PaymentTermsBlock(ProviderContainer& account, QWidget* parent = nullptr);
    ~PaymentTermsBlock() override;

private:
    struct Pair;
    QWidget* buildPair(Pair& pair, QWidget* parent);
    // `now`: the field takes the form's days at once (the block is being built, nothing is typed yet).
    void show(Pair& pair, bool now = false);

    ProviderContainer& m_account;
    std::vector<std::unique_ptr<Pair>> m_pairs;
    std::vector<std::unique_ptr<ProviderSubscription>> m_keep;
};

} // namespace quorvane
