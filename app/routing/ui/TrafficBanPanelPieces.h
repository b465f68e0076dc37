#pragma once

// The pieces the traffic-ban calendar is drawn with: the flag, the panel's header, loading box,
// status line, country cards, day blocks, the scrolling calendar view and the error box. Texts
// from the calendar are plain text.

#ifndef Q_MOC_RUN
#include "routing/traffic_bans/TrafficBanCalendar.h"
#endif

#include <QFrame>
#include <QImage>
#include <QUrl>
#include <QWidget>

#include <optional>

class QLabel;
class QLayout;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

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

// A plain-text label with its object name.
QLabel* trafficBanLabel(const QString& text, const QString& objectName, QWidget* parent);

// Takes every item out of `layout`; their widgets go at the next turn of the event loop.
void clearTrafficBanLayout(QLayout* layout);

// The embedded resource of a code's flag asset (":/" + `trafficBanFlagAsset`); empty when there is
// none.
QString trafficBanFlagFile(const QString& code);

class TrafficBanPanelHeader : public QWidget {
    Q_OBJECT
public:
    TrafficBanPanelHeader(const QString& title, const QString& subtitle, const QString& openLabel, bool expanded,
        QWidget* parent = nullptr);
    void setExpanded(bool expanded);

signals:
    void toggled();
    void openRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QToolButton* m_arrow;
};

class TrafficBanPanelLoading : public QFrame {
    Q_OBJECT
public:
    explicit TrafficBanPanelLoading(const QString& message, QWidget* parent = nullptr);
};

class TrafficBanStatusLine : public QWidget {
    Q_OBJECT
public:
    TrafficBanStatusLine(const QString& updatedText, const std::optional<QString>& cachedLabel, QWidget* parent = nullptr);
};

class TrafficBanCountryCard : public QFrame {
    Q_OBJECT
public:
    explicit TrafficBanCountryCard(const TrafficBanCountry& country, QWidget* parent = nullptr);
    bool isTappable() const { return m_link.has_value(); }

signals:
    void openLink(const QUrl& link);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QUrl> m_link;
};

class TrafficBanDayBlock : public QWidget {
    Q_OBJECT
public:
    explicit TrafficBanDayBlock(const TrafficBanRestriction& day, QWidget* parent = nullptr);
    int columns() const { return m_columns; }

signals:
    void openLink(const QUrl& link);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCards();
    QWidget* m_grid;
    QList<TrafficBanCountryCard*> m_cards;
    int m_columns = 0;
};

class TrafficBanCalendarView : public QFrame {
    Q_OBJECT
public:
    TrafficBanCalendarView(const TrafficBanCalendar& calendar, const QString& updatedText,
        const std::optional<QString>& cachedLabel, QWidget* parent = nullptr);

signals:
    void openLink(const QUrl& link);

private:
    QScrollArea* m_scroll;
};

class TrafficBanPanelError : public QFrame {
    Q_OBJECT
public:
    TrafficBanPanelError(const QString& message, const QString& details, const QString& retryLabel,
        const QString& openLabel, QWidget* parent = nullptr);

signals:
    void retryRequested();
    void openRequested();
};

} // namespace quorvane
