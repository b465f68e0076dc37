#pragma once

// Small pieces the driver-app tools share: a frame that reacts to a tap, plain wrapped labels,
// the bordered cards of their lists, text buttons with an icon, the title row of their dialogs
// and emptying a layout that is rebuilt. Rebuilding after a change of language or theme is
// rebuildOnLookChange (core/ui/ScreenState.h).

#include "core/shell/AppTheme.h"

#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

class QBoxLayout;
class QDialog;
class QLabel;
class QLayout;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

// Calls `tap` on a left click inside it; without one it is a plain frame.
class TappableFrame : public QFrame {
public:
    TappableFrame(std::function<void()> tap, QWidget* parent);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_tap;
};

QLabel* plainWrappedLabel(const QString& text, const char* name, QWidget* parent);
// A card's title: a plain wrapped label in bold.
QLabel* boldWrappedLabel(const QString& text, const char* name, QWidget* parent);

// Names `card` and draws it with a 1 px `border` and 10 px corners (filled with `background` when
// given); answers the column its rows go in.
QVBoxLayout* listCardColumn(QFrame* card, const char* name, const QColor& border,
    const std::optional<QColor>& background = std::nullopt);
QPushButton* iconTextButton(const char* name, char16_t glyph, const QString& text, const AppTheme& theme, QWidget* parent);

// The title (bold, larger), a refresh button running `refresh` and a close button that rejects
// the dialog; named `prefix` + "Title", "Refresh", "Close".
void addDialogTitleRow(QDialog* dialog, QBoxLayout* layout, const QString& prefix, const QString& title,
    const QString& refreshTip, const QString& closeTip, std::function<void()> refresh);

} // namespace quorvane
