#pragma once

// The form of one dated version of an Austroterm destination: the name and the three net prices
// for one valid-from day. A day the destination has already replaces that version's prices; any
// other day adds a version. Accepted after a save; locked once another user signed in.

#ifndef Q_MOC_RUN
#include "tariffs/logic/AustrotermTariffs.h"
#endif

#include "tariffs/ui/TariffEditor.h"

#include <array>
#include <optional>

namespace quorvane {

// The cents of a typed price: none when blank; FormatError unless digits with at most two decimals
// after "." or "," (no blanks, no sign).
std::optional<qint64> parseAustrotermPriceText(const QString& text);

class AustrotermTariffEditor : public TariffEditor {
    Q_OBJECT
public:
    AustrotermTariffEditor(ProviderContainer& account, AustrotermOrigin origin, QDate initialDate, QString screenUser,
        std::optional<AustrotermDestination> destination, QWidget* parent = nullptr);
    ~AustrotermTariffEditor() override;

protected:
    std::optional<SaveCall> prepareSave() override;
    FrameTexts frameTexts(const AppStrings& strings) const override;
    void presentFields(const AppStrings& strings, bool editable) override;
    // Shows the prices the destination has on the new day.
    void validFromChanged() override;

private:
    AustrotermOrigin m_origin;
    std::optional<AustrotermDestination> m_destination;
    std::array<QLabel*, 3> m_priceLabels{};
    std::array<QLineEdit*, 3> m_prices{};
    QLabel* m_lock = nullptr;
};

} // namespace quorvane
