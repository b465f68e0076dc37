#pragma once

// The saved imports of the signed-in company that the list shows, kept current: the newest pages of
// the imports its kind and search admit (the backend searches), their counts, and the imports a
// page follows by id. Reloaded when the backend reports a change of tacho_imports, every 300 s and
// on request, while the application is in the foreground. A reload that fails for a passing
// reason keeps the last list and says so; live updates that cannot be joined are said as well.

#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/TachographEnums.h"
#include "tachograph/api/TachoImportRecord.h"
#include "tachograph/import/TachoImportSignals.h"

#include <QList>
#include <QString>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace quorvane {

class AppLifecycle;
class BackendClient;
class Clock;
class TachoRepository;

inline constexpr std::chrono::seconds kTachoRefreshInterval{300};
// The imports the list shows first, and how many more each "Load more" brings.
inline constexpr int kTachoImportCardsPage = 60;

class TachoImportsLive {
public:
    // Without `lifecycle` the application counts as in the foreground. In the background nothing
    // reloads (a change or a request then is not kept for later) and the tick is skipped.
    TachoImportsLive(BackendClient& client, TachoRepository& repository, Clock& clock, QString companyId,
                     const AppLifecycle* lifecycle = nullptr);
    ~TachoImportsLive();
    TachoImportsLive(const TachoImportsLive&) = delete;
    TachoImportsLive& operator=(const TachoImportsLive&) = delete;

    // Opens the change channel and starts the first load and the refresh tick.
    void start();
    // Reloads now, or once more after the reload that runs (any number of requests meanwhile
    // collapse into that one).
    void refresh();

    // The kind and search of the list: a change reads the newest page of its imports again.
    void setQuery(TachoImportFilter kind, QString search);
    // Reads kTachoImportCardsPage more of the imports the kind and search admit.
    void showMore();
    // Keeps the import read, whatever the list's kind, search and pages (a page that shows it).
    void follow(QString importId);

    // The list shown: the newest imports the kind and search admit, as many as were asked for; the
    // last good one (none before the first load and after a lasting failure).
    const std::optional<QList<TachoImportRecord>>& imports() const;
    // The counts of the list shown (zeros without one).
    const TachoImportCounts& counts() const;
    // The import of the list shown or followed, null when neither holds it.
    const TachoImportRecord* record(const QString& importId) const;
    // The failure of the last load when no list is shown.
    std::exception_ptr error() const;
    std::optional<TachoImportsLoadIssue> issue() const;

    // Rises after every change of the list, the error or the issue.
    TachoImportSignals& notifier();

    // The implementation's state, shared with the loads that outlive a call.
    struct State;

private:
    std::shared_ptr<State> m_state;
};

extern const Provider<TachoImportsLive> tachoImportsLiveProvider;

} // namespace quorvane
