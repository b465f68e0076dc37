#pragma once

// The form of a Baumit destination: a new destination of one plant, or a dated base and toll
// price of an existing one. A day the destination already has updates that version ("Update
// existing rate"); another day adds one. Accepted after a confirmed save; a conflict makes it
// stale and another account locks it, both until it closes.

#ifndef Q_MOC_RUN
#include "tariffs/logic/BaumitTariffs.h"
#endif

#include "tariffs/ui/TariffEditor.h"

#include <optional>

namespace quorvane {

class BaumitDestinationEditor : public TariffEditor {
    Q_OBJECT
public:
    BaumitDestinationEditor(ProviderContainer& account, QString screenUser, BaumitTariffCatalogue catalogue, BaumitPlant plant,
        QDate startDate, std::optional<BaumitDestination> destination, QWidget* parent = nullptr);
    ~BaumitDestinationEditor() override;

    // A new destination starts with this name (a place found in the work orders).
    void suggestName(const QString& name);
    // Whether the edited destination has a version that starts on the valid-from day.
    bool versionStartsOnValidFrom() const;

protected:
    std::optional<SaveCall> prepareSave() override;
    // The Baumit prices are read again for the imports.
    void savedOnServer() override;
    FrameTexts frameTexts(const AppStrings& strings) const override;
    void presentFields(const AppStrings& strings, bool editable) override;

private:
    BaumitTariffCatalogue m_catalogue;
    BaumitPlant m_plant;
    std::optional<BaumitDestination> m_destination;
    QLabel* m_existingNote = nullptr;
    QLabel* m_baseLabel = nullptr;
    QLineEdit* m_base = nullptr;
    QLabel* m_tollLabel = nullptr;
    QLineEdit* m_toll = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_blankNote = nullptr;
};

} // namespace quorvane
