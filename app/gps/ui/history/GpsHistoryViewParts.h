/*
 * Supplies shared bilingual texts and small widget helpers to the history views. The builders
 * return widgets owned by the parent they are given, and statusView makes its labels through
 * plainLabel. A view that is replaced goes through retire before its successor is shown. The two
 * fill helpers refill a combo box from scratch and then select by item data, so callers pass the
 * wanted key or preset and not a row number.
 */
#pragma once

#include "gps/ui/history/GpsHistoryViews.h"

#include "core/enums/EnumSupport.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/SupportedLocales.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/MessageHost.h"
#include "core/util/NumberText.h"
#include "core/util/SofiaTime.h"
#include "gps/history/screen/GpsHistoryRules.h"
#include "gps/maps/ui/GpsHistoryMap.h"
#include "gps/ui/GpsUiTexts.h"
#include "gps/ui/SheetToggleHandle.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane::historyViews {

using namespace Qt::Literals::StringLiterals;

// TextPair takes the English text first and the Bulgarian second, as do the pairs below.
inline constexpr TextPair kSelectVehicle{"Select Vehicle", "Изберете превозно средство"};

inline constexpr TextPair kChooseVehicle{"Choose Vehicle", "Изберете превозно средство"};

inline constexpr TextPair kSelectRange{"Select Range", "Изберете период"};

// The limit is written out in both languages here and again in kTooLargeText, so a changed limit
// means editing each of these texts.
inline constexpr TextPair kMaxRange{"Maximum range: 32 days", "Максимален период: 32 дни"};

inline constexpr TextPair kEmptyTitle{"No history data", "Няма данни за история"};

// A card that runs its action when tapped (its labels let the tap through; its buttons keep theirs).
class TapCard final : public QFrame {
public:
    TapCard(std::function<void()> tapped, QWidget* parent) : QFrame(parent), m_tapped(std::move(tapped))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release must still lie inside the card, so pressing and then sliding off cancels the
        // tap. The action comes last because it may retire this very card; nothing here touches
        // the card afterwards.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_tapped)
            m_tapped();
    }

private:
    std::function<void()> m_tapped;
};

// Takes a rebuilt view out of the tree at once (it may be the sender of the click being handled,
// so it is deleted later).
inline void retire(QWidget* widget)
{
    // Layout items without a widget, such as spacers, give null here.
    if (!widget)
        return;
    widget->hide();
    // Without a parent the old view is no longer found by findChild, so a replacement may carry
    // the same object names while the old one waits for deletion.
    widget->setParent(nullptr);
    widget->deleteLater();
}

// Plain text keeps markup characters in names and messages literal instead of letting QLabel
// detect rich text.
inline QLabel* plainLabel(const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A centred column of an icon, a title, a text and an optional button.
inline QWidget* statusView(const QString& key, char16_t glyph, int iconSize, const QColor& iconColor, const QString& title,
    const QString& text, QWidget* parent, QPushButton** button = nullptr, const QString& buttonText = {})
{
    // The key names the view, and its parts take it with a suffix: "gps-history-empty" gives
    // "gps-history-empty-title" and "gps-history-empty-text".
    auto* view = new QWidget(parent);
    view->setObjectName(key);
    auto* column = new QVBoxLayout(view);
    // This stretch and the one at the end share the spare height, which centres the column
    // vertically.
    column->addStretch();
    auto* glyphLabel = new MaterialIconLabel(glyph, iconSize, view);
    glyphLabel->setColor(iconColor);
    column->addWidget(glyphLabel, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    QLabel* titleLabel = plainLabel(key + u"-title"_s, view);
    titleLabel->setText(title);
    titleLabel->setFont(themeOf(parent).font(TextStyleRole::titleLarge));
    titleLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(titleLabel);
    // An empty text leaves out the label together with its gap, as in the loading view.
    if (!text.isEmpty()) {
        column->addSpacing(8);
        QLabel* textLabel = plainLabel(key + u"-text"_s, view);
        textLabel->setText(text);
        textLabel->setAlignment(Qt::AlignCenter);
        // Across the view's width, centred in it: an item the layout aligns keeps its one-line
        // height however many lines its text wraps to.
        column->addWidget(textLabel);
    }
    // The button is made when the caller passes a place for its pointer; connecting it is left to
    // the caller.
    if (button) {
        column->addSpacing(16);
        *button = variantButton(key + u"-retry"_s, buttonText, "filled", view);
        (*button)->setIcon(materialIconOf(materialIcon::refresh, themeOf(parent).scheme.onPrimary, 18));
        column->addWidget(*button, 0, Qt::AlignHCenter);
    }
    column->addStretch();
    return view;
}

inline void fillVehicleBox(QComboBox* box, const QList<GpsVehicle>& vehicles, const std::optional<QString>& key,
    const QString& hint)
{
    box->clear();
    box->setPlaceholderText(hint);
    for (const GpsVehicle& v : vehicles) {
        QPixmap dot(10, 10);
        dot.fill(Qt::transparent);
        {
            // The painter lives in its own block so that it has ended before the pixmap is copied
            // into an icon.
            QPainter painter(&dot);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(v.provider == GpsProvider::advanceGps ? QColor(0xFF4CAF50) : QColor(0xFF2196F3));
            painter.drawEllipse(0, 0, 10, 10);
        }
        // The vehicle's key is stored as item data, which findData searches below.
        box->addItem(QIcon(dot), v.name, v.key());
        box->setItemData(box->count() - 1, v.name, Qt::ToolTipRole);
    }
    // With no key, or a key that is not in the list, the index is -1 and the box shows the hint.
    // Refilling changes the current index and so can emit currentIndexChanged, which a connected
    // caller has to tell from a user's choice.
    box->setCurrentIndex(key ? box->findData(*key) : -1);
}

inline void fillPresetBox(QComboBox* box, std::optional<DateRange> preset, Language language, const QString& hint)
{
    box->clear();
    box->setPlaceholderText(hint);
    // The order of this list is the order of the rows. Each preset is stored as an int, so the
    // lookup below has to convert it the same way.
    for (DateRange range : {DateRange::currentDay, DateRange::yesterday, DateRange::currentWeek, DateRange::previousWeek,
             DateRange::currentMonth, DateRange::previousMonth, DateRange::rangeFromCalendar})
        box->addItem(enumLabel(range, language), int(range));
    box->setCurrentIndex(preset ? box->findData(int(*preset)) : -1);
}

// Latitude comes first, with six decimals: 42.6977 and 23.3219 give "42.697700, 23.321900".
// QString::number writes a decimal point whatever the language.
inline QString formatLatLng(LatLng p)
{
    return QString::number(p.latitude, 'f', 6) + u", "_s + QString::number(p.longitude, 'f', 6);
}

} // namespace quorvane::historyViews
