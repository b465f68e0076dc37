#pragma once

// The building blocks of the home dashboard's cards: the section frame, the loading and error
// frame around a section's content, the record rows and the small coloured pills.

#ifndef Q_MOC_RUN
#include "domain/home/HomeQueueLabels.h"
#include "domain/home/HomeRecords.h"
#include "insights/api/HomeActionRunner.h"
#include "insights/home/HomeDocumentRules.h"
#endif

#include <QFrame>
#include <QPointer>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

// The palette colour of a role for `widget`'s theme.
QColor homeColour(HomeColourRole role, const QWidget* widget);
// An outlined card without elevation.
void styleHomeCard(QFrame* card);

// Title (with " · " and the count once known) and an optional action, the description, the body.
class HomeSectionCard : public QFrame {
    Q_OBJECT
public:
    HomeSectionCard(const QString& objectName, QWidget* action, QWidget* parent = nullptr);
    void setTexts(const QString& title, std::optional<qint64> count, const QString& description);
    QVBoxLayout* bodyLayout() const { return m_body; }
    QLabel* titleLabel() const { return m_title; }

private:
    QLabel* m_title;
    QLabel* m_description;
    QVBoxLayout* m_body;
};

// A section's content under its state: a thin progress bar while loading (also over an earlier
// content), the error line with Retry after a failure, the content when there is one, "Loading"
// before the first content.
class AsyncSectionBody : public QWidget {
    Q_OBJECT
public:
    explicit AsyncSectionBody(std::function<void()> retry, QWidget* parent = nullptr);
    // `content` replaces the shown content when given; none keeps the earlier one.
    void show(bool loading, bool failed, QWidget* content);

private:
    QProgressBar* m_progress;
    QWidget* m_error;
    QLabel* m_errorText;
    QPushButton* m_retry;
    QLabel* m_loadingText;
    QPointer<QWidget> m_content;
    QVBoxLayout* m_column;
};

// Icon and bold label in a colour, on a faint tint of it, bordered in it.
QFrame* statusPill(const QString& objectName, char16_t icon, const QString& label, const QColor& colour,
    QWidget* parent);
// A neutral tile with a check icon and a text (the all-clear box).
QFrame* upToDateTile(const QString& objectName, const QString& text, QWidget* parent);

} // namespace quorvane
