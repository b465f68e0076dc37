#pragma once

// A country's flag in the traffic-ban calendar, or the initials badge it falls back to.

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

namespace quorvane {

// The initials badge a flag falls back to: the flag box's size, rounded, tinted, the initials in
// heavy type. Object name "traffic-ban-country-fallback-badge".
class TrafficBanFlagFallback : public QWidget {
    Q_OBJECT
public:
    explicit TrafficBanFlagFallback(const QString& initials, QWidget* parent = nullptr);
    QString initials() const { return m_initials; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_initials;
};

// A country's flag from the application's embedded assets, drawn as a vector image in a small
// rounded, thin-bordered box, or its initials badge when it has no known code or the image cannot
// be read. With a picture the object name is "traffic-ban-flag-<code>" (`prefix` lets the outlook
// give its own); otherwise "trafficBanFlagFallback" with a `TrafficBanFlagFallback` inside.
class TrafficBanFlag : public QWidget {
    Q_OBJECT
public:
    TrafficBanFlag(const QString& name, const std::optional<QString>& code, QWidget* parent = nullptr,
        const QString& prefix = QStringLiteral("traffic-ban-flag-"), const QString& fallbackText = QString());
    bool showsPicture() const { return !m_file.isEmpty(); }
    QString fallbackText() const { return m_initials; }
    QSize sizeHint() const override { return {28, 21}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize pictureSize() const;

    QString m_file;
    QImage m_picture;
    QString m_initials;
};

// The vector image of `file` drawn at `size` pixels, or a null image when the file is missing or is
// not a readable SVG image. Read through Qt's SVG image plugin, which loads the SVG library with the
// first flag instead of at the application's start.
QImage loadTrafficBanFlag(const QString& file, QSize size);

// The embedded resource of a code's flag asset (":/" + `trafficBanFlagAsset`); empty when there is
// none.
QString trafficBanFlagFile(const QString& code);

} // namespace quorvane
