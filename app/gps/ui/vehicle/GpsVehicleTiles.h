#pragma once

// The small views the vehicle panel, the vehicle cards and the telemetry dialog are built of:
// tinted section cards and their headers, badges, info lines and chips, label/value rows, compact
// buttons and the base of the views that rebuild themselves on a change of language or theme.

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"

#include <QFrame>
#include <QString>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

// A view built anew from its values: build() fills the column, and a change of language or theme
// builds it again.
class GpsRebuildingView : public QFrame {
    Q_OBJECT
public:
    explicit GpsRebuildingView(QWidget* parent = nullptr);

protected:
    // Empties the column and calls build().
    void rebuild();
    virtual void build() = 0;
    void changeEvent(QEvent* event) override;

    QVBoxLayout* column() const { return m_column; }
    const AppStrings& strings() const { return AppStrings::of(this); }
    const AppTheme& theme() const;
    QString t(const TextPair& pair) const { return strings()(pair); }

private:
    QVBoxLayout* m_column = nullptr;
    bool m_building = false;
};

// A frame the user taps (click cursor); `clicked` on a left-button release inside it.
class GpsTapArea : public QFrame {
    Q_OBJECT
public:
    explicit GpsTapArea(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

namespace gpsTiles {

// A label of plain text, word-wrapped, with an optional object name.
QLabel* text(const QString& value, QWidget* parent, const QString& name = {});
// The label's font weight and pixel size; a colour when valid.
void styleText(QLabel* label, int pixelSize, int weight, const QColor& color = {});
// At most `lines` lines: elided at the end over the label's width (the whole text as tooltip).
void limitLines(QLabel* label, int lines);
QWidget* icon(char16_t glyph, int size, const QColor& color, QWidget* parent);
QColor muted(const AppTheme& theme);

// The tinted full-width card with a thin outline and rounded corners; its layout is a column.
QFrame* sectionCard(QWidget* parent, const QString& key = {});
QVBoxLayout* cardColumn(QFrame* card);
// Icon, title filling the row, optional trailing view.
QWidget* sectionHeader(char16_t glyph, const QString& title, QWidget* trailing, bool wide, QWidget* parent, const QString& key = {});
// The same parts in a wrap, so that the badge moves below the title when space is short.
QWidget* badgeHeader(char16_t glyph, const QString& title, QWidget* badge, bool wide, QWidget* parent);
// A pill of the colour at 14 % with the icon and the text in the colour, bold, at most 220 wide.
QWidget* badge(const QString& label, const QColor& color, std::optional<char16_t> glyph, QWidget* parent, const QString& key = {});
// The muted icon beside a caption above a value.
QWidget* infoLine(char16_t glyph, const QString& caption, const QString& value, bool wide, QWidget* parent, const QString& key = {});
// A small tinted chip: icon, "label: " and the bold value.
QWidget* infoChip(char16_t glyph, const QString& label, const QString& value, QWidget* parent);
// The label over 5 parts, the value right-aligned over 4; the label alone when the value is empty.
QWidget* telemetryRow(const QString& label, const QString& value, bool wide, QWidget* parent, const QString& key = {});
// A compact outlined button with the icon and the label in small type.
QPushButton* actionButton(char16_t glyph, const QString& label, const QString& tooltip, QWidget* parent, const QString& key = {});
// A 28 x 28 icon button with its tooltip and accessible name.
QToolButton* compactIconButton(char16_t glyph, const QString& tooltip, const QString& accessibleName, QWidget* parent, const QString& key = {});
// A wrapping row with this spacing.
QLayout* wrapRow(QWidget* host, int spacing);

} // namespace gpsTiles

} // namespace quorvane
