#pragma once

// The editor's host as a test sees it: the rows of a list the test keeps (none without one), or
// of a route draft that the form's reset empties; everything else does nothing. A test overrides
// what it looks at.

#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/api/RouteDraftController.h"

namespace quorvane::testing {

class EditorHostFake : public TripEditorHost {
public:
    EditorHostFake() = default;
    explicit EditorHostFake(const QList<ActivityFormRow>& rows) : m_rows(&rows) {}

    QList<ActivityFormRow> routeDraftRows() override { return m_rows ? *m_rows : QList<ActivityFormRow>(); }
    void setRouteRecalculationPending(bool) override {}
    void dropRouteLegs() override {}
    void resetVehicleProfile() override {}
    void resetRouteDraft() override {}
    std::optional<QString> profileDefaultCurrency() override { return std::nullopt; }
    void replaceCachedTrip(const Trip&) override {}
    void requestRebuild() override {}
    QCoro::Task<void> markBusyAndAwaitFrame() override { co_return; }

private:
    const QList<ActivityFormRow>* m_rows = nullptr;
};

class DraftEditorHost : public EditorHostFake {
public:
    explicit DraftEditorHost(RouteDraftController& draft) : m_draft(draft) {}

    QList<ActivityFormRow> routeDraftRows() override { return m_draft.rows(); }
    void resetRouteDraft() override { m_draft.reset(); }

private:
    RouteDraftController& m_draft;
};

} // namespace quorvane::testing
