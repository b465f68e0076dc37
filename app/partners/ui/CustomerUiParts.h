#pragma once

// Small pieces the customer and address book screens share: plain-text labels (names, addresses
// and VIES texts are data, never markup), muted labels, bordered cards, dividers, the frame of
// the wide details panels, the loading and empty pages, the actions sheets and their entries, the
// compact pages' add button and scaffold, and the emptying of a column of rows.

#include "core/ui/CompactPageScaffold.h"

#include <functional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QString;
class QVBoxLayout;
class QWidget;

namespace quorvane {
class AppBottomSheet;
class AppStrings;
struct AppTheme;
} // namespace quorvane

namespace quorvane::customer_ui {

QLabel* plainLabel(const QString& text, const char* objectName, QWidget* parent);
// In the theme's on-surface-variant colour.
QLabel* mutedLabel(const QString& text, const char* objectName, QWidget* parent);
// Names the frame and draws it with a 1 px outline and 12 px corners.
void styleCard(QFrame* frame, const char* objectName);
QFrame* divider(QWidget* parent);

// A page named `name` with a busy bar in its middle: a list that is loading.
QWidget* centredBusyPage(const char* name, QWidget* parent);

// What an empty list's page says: an icon, a heading, a hint and an add button.
struct EmptyListPage {
    const char* name;
    char16_t icon;
    QString heading;
    QString hint;
    const char* addName;
    QString addText;
};
// The page centred in its parent; the add button runs `onAdd`.
QWidget* emptyListPage(const EmptyListPage& page, std::function<void()> onAdd, QWidget* parent);

struct ActionsSheet {
    AppBottomSheet* sheet;
    QVBoxLayout* layout;
};
// An actions sheet named `name` over `window`, with `title`: its empty column takes the entries.
ActionsSheet openActionsSheet(QWidget* window, const QString& title, const char* name);

// An entry of an actions sheet, added to `layout`: icon and the text `label` gives in the entry's
// language, in the error colour when `destructive`; both follow a switch of theme or language
// while the sheet is open. A tap dismisses the sheet, then runs `action`.
void addSheetAction(AppBottomSheet* sheet, QVBoxLayout* layout, const char* name, char16_t icon,
                    std::function<QString(const AppStrings&)> label, bool destructive, std::function<void()> action);

// The scrolled column a details panel fills, 24 px from its edges with 16 px between sections.
QVBoxLayout* scrolledDetailColumn(QWidget* panel);

struct DetailActions {
    QPushButton* edit;
    QPushButton* remove;
};
// The details header's Edit and Delete (in the error colour) stacked at its end.
DetailActions addDetailActions(QHBoxLayout* header, const char* editName, const char* deleteName, QWidget* parent);

// The round floating button of a compact page, in the primary colour, with `icon` and `tooltip`.
QPushButton* floatingButton(const AppTheme& theme, const char* name, char16_t icon, const QString& tooltip);
// Fills `page` with a compact page scaffold showing the navigation bar.
CompactPageScaffold* fillCompactPage(QWidget* page, CompactPageScaffold::Options options, AppRouter* router,
                                     NavigationState* navigation);

} // namespace quorvane::customer_ui
