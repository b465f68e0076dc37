#pragma once

// A customer registration's surface for tests: always shown and active, the messages and the
// reported failures kept in order.

#include "core/runtime/FailureText.h"
#include "finance/editor/InvoiceCustomerRegistration.h"

#include <QStringList>

namespace quorvane::testing {

class RecordingRegistrationSurface final : public CustomerRegistrationSurface {
public:
    explicit RecordingRegistrationSurface(bool announce = true) : m_announce(announce) {}

    Language language() const override { return Language::english; }
    void checkStillActive() override {}
    bool mounted() const override { return true; }
    void customersChanged() override {}
    bool announcesNewCustomer() const override { return m_announce; }
    void showMessage(const QString& text) override { shown << text; }
    QCoro::Task<void> report(std::exception_ptr failure) override
    {
        reported << failureText(failure);
        co_return;
    }

    QStringList shown;
    QStringList reported;

private:
    bool m_announce;
};

} // namespace quorvane::testing
