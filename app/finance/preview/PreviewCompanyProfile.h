#pragma once

// The company profile the live previews lay their PDFs out with: one shared load at a time per
// pane, handed on only while the account's document session is unchanged, and the last profile
// a preview loaded recorded with the account-scope epoch it was published in.

#include "core/models/CompanyRecords.h"
#include "core/runtime/ProviderContainer.h"

#include <QFuture>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class PreviewCompanyProfileLoader {
public:
    using Fetch = std::function<QCoro::Task<std::optional<CompanyProfile>>()>;
    using Generation = std::function<std::uint64_t()>;
    using Publish = std::function<void(const std::optional<CompanyProfile>&)>;

    PreviewCompanyProfileLoader(Fetch fetch, Generation generation, Publish publish);
    ~PreviewCompanyProfileLoader() { *m_alive = false; }
    PreviewCompanyProfileLoader(const PreviewCompanyProfileLoader&) = delete;
    PreviewCompanyProfileLoader& operator=(const PreviewCompanyProfileLoader&) = delete;

    // Joins the load in flight; a failure of the fetch propagates.
    QCoro::Task<std::optional<CompanyProfile>> load();
    // Late results are no longer published.
    void dispose() { *m_alive = false; }

private:
    struct Pending;
    Fetch m_fetch;
    Generation m_generation;
    Publish m_publish;
    std::shared_ptr<Pending> m_inFlight;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

struct PreviewCompanyProfileRecord {
    std::optional<CompanyProfile> profile;
    std::uint64_t scopeEpoch = 0;
};

// Application-wide: the invoice list shows the recorded profile while its epoch is current.
class PreviewCompanyProfileState {
public:
    const std::optional<PreviewCompanyProfileRecord>& current() const { return m_record; }
    void publish(const std::optional<CompanyProfile>& profile, std::uint64_t epoch)
    {
        m_record = PreviewCompanyProfileRecord{profile, epoch};
    }
    // The recorded profile when it was published in `epoch`, else none (read it again).
    std::optional<CompanyProfile> profileFor(std::uint64_t epoch) const
    {
        return m_record && m_record->scopeEpoch == epoch ? m_record->profile : std::nullopt;
    }

private:
    std::optional<PreviewCompanyProfileRecord> m_record;
};

extern const Provider<PreviewCompanyProfileState> previewCompanyProfileStateProvider;

} // namespace quorvane
