#pragma once

#include <QLabel>
#include <QString>

namespace quorvane {

// A neutral pill (fully rounded ends, the surface colour, a 1 px divider border) with one line of
// plain text, for short labels laid over other content.
class GpsStatusPill : public QLabel {
    Q_OBJECT
public:
    explicit GpsStatusPill(const QString& text, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    bool m_restyling = false;
};

} // namespace quorvane
