#pragma once

// One saved import read back for its page. Each import has its own controller, so a page never
// shows another import; of two loads of one import only the newest one's answer is kept.

#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/TachoState.h"
#include "tachograph/import/TachoDayRange.h"
#include "tachograph/import/TachoImportSignals.h"

#include <QString>

#include <memory>

namespace quorvane {

class Clock;
class TachoRepository;

namespace tachoImportDetailTexts {
inline constexpr TextPair loadFailed{"Failed to load saved import. The data may have been deleted.",
    "Неуспешно зареждане на запазения импорт. Данните може да са изтрити."};
} // namespace tachoImportDetailTexts

class TachoImportDetailController {
public:
    TachoImportDetailController(TachoRepository& repository, Clock& clock, QString importId);
    ~TachoImportDetailController();

    const QString& importId() const;
    const TachoState& state() const;
    // Reads the import again; the state is loading until the newest load answered.
    void load();
    TachoImportSignals& notifier();

    // Makes the day selected, with its record (none when the download has no such day). Only a
    // loaded import has a selection.
    void selectDate(QDate day);
    // The range of days the user picked on the page; none shows all the download's days.
    const std::optional<TachoDayRange>& pickedRange() const;
    void setPickedRange(std::optional<TachoDayRange> range);

    // The implementation's state, shared with the loads that outlive a call.
    struct State;

private:
    std::shared_ptr<State> m_state;
};

// One controller per import id, loaded when first read.
extern const ProviderFamily<TachoImportDetailController, QString> tachoImportDetailControllerProvider;

} // namespace quorvane
