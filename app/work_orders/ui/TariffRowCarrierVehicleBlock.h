#pragma once

// The vehicle of one imported tariff order under review, read-only: truck and trailer plates
// beside driver name and phone, in two columns from 700 px and one below.

#include "core/runtime/TextPair.h"

#include <QWidget>

#include <optional>

class QBoxLayout;
class QFrame;
class QLineEdit;

namespace quorvane {

// What the block shows of the row.
struct TariffRowVehicleTexts {
    std::optional<QString> truckPlate;
    std::optional<QString> trailerPlate;
    std::optional<QString> driverName;
    std::optional<QString> driverPhone;
};

inline constexpr int kTariffVehicleSplitWidth = 700;

class TariffRowCarrierVehicleBlock : public QWidget {
    Q_OBJECT
public:
    TariffRowCarrierVehicleBlock(const TariffRowVehicleTexts& row, Language language, QWidget* parent = nullptr);
    bool sideBySide() const { return m_sideBySide; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* addField(QWidget* column, const QString& key, const TextPair& label, const std::optional<QString>& value, Language language);
    void place(int width);
    void restyle();

    QBoxLayout* m_split = nullptr;
    QWidget* m_left = nullptr;
    QWidget* m_right = nullptr;
    QFrame* m_divider = nullptr;
    QList<QLineEdit*> m_fields;
    bool m_sideBySide = false;
    std::optional<bool> m_styledDark;
};

} // namespace quorvane
