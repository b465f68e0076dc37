#pragma once

// The placeholder shown in place of a GPS map.

#include <QFrame>

#include <optional>

namespace quorvane {

// A large grey map icon over a title and a subtitle; by default "No vehicles available".
class GpsMapPlaceholder : public QFrame {
    Q_OBJECT
public:
    explicit GpsMapPlaceholder(std::optional<QString> title = std::nullopt, std::optional<QString> subtitle = std::nullopt,
        QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    std::optional<QString> m_title;
    std::optional<QString> m_subtitle;
    bool m_building = false;
};

} // namespace quorvane
