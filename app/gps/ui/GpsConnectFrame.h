#pragma once

// The frame of the pages on which provider accounts are connected: the introduction beside or
// above the form's card, and the page with its title, back action and the GPS pages' menu.

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace quorvane {

// An introduction ("Connect your GPS", with the three feature lines when 900 wide or more) beside
// (wide) or above the card with the form; `belowIntro` follows the introduction.
class GpsConnectLayout : public QWidget {
    Q_OBJECT
public:
    GpsConnectLayout(QWidget* form, QWidget* belowIntro, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QWidget* m_intro = nullptr;
    QWidget* m_card = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_text = nullptr;
    QWidget* m_features = nullptr;
    QList<QLabel*> m_featureLabels;
};

// The page: "GPS Tracking" over the content, with the back action when `showBack`.
class GpsConnectPageFrame : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> back;
        // The GPS pages' menu ("accounts", "logout"); none: no menu.
        std::function<void(const QString& value)> menu;
    };
    GpsConnectPageFrame(QWidget* child, bool showBack, Actions actions, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* m_title = nullptr;
    QWidget* m_back = nullptr;
    QWidget* m_menu = nullptr;
};

} // namespace quorvane
