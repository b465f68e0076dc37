#pragma once

// One saved import in the tachograph page's list: whose or which vehicle's download it is, its
// card number, VIN or plate, the period and totals it covers, its link to a worker or truck, and
// when it was imported. A press anywhere opens it; owners and admins also delete it from here.

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/workers/Worker.h"
#include "tachograph/api/TachoImportRecord.h"
#include "tachograph/data/TachoRepository.h"
#endif

#include <QPushButton>

#include <functional>
#include <optional>

namespace quorvane {

struct SavedImportCardInput {
    enum class Totals { loading, failed, loaded };
    TachoImportRecord record;
    // The record's worker or truck as the live lists have them (a truck only when it is one).
    std::optional<Worker> linkedWorker;
    std::optional<Truck> linkedTruck;
    Totals totals = Totals::loading;
    // Present when loaded and the import has days.
    std::optional<TachoImportSummary> summary;
    bool canDelete = false;
};

// The card's title: the linked worker's name; else a vehicle unit's display name; else the
// holder's name, or "Unknown driver" when it is none.
QString savedImportCardTitle(const SavedImportCardInput& input, Language language);

class SavedImportCard : public QPushButton {
    Q_OBJECT
public:
    SavedImportCard(SavedImportCardInput input, std::function<void()> open, std::function<void()> remove, QWidget* parent = nullptr);
};

} // namespace quorvane
