#pragma once

#include <QLabel>
#include <QString>

namespace quorvane {

// Plain text that cuts itself with an ellipsis after `lines` lines at whatever width it is given;
// the whole text stands in its tooltip.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(const QString& text, int lines, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refit();

    QString m_full;
    int m_lines;
};

} // namespace quorvane
