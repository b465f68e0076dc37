#pragma once

#include <QColor>

#include <array>

class QObject;

namespace quorvane {

// The application's own colours, read by screens for text, borders, fills and status. The ten
// neutral fields form one scale ordered by contrast against the page (900 contrasts most), so the
// dark instance runs from near-white to near-black and screens never switch on the brightness.
struct AppPalette {
    QColor neutral900, neutral800, neutral700, neutral600, neutral500, neutral400, neutral300, neutral200,
        neutral100, neutral50;
    QColor accent, accentLight, accentDark;
    QColor success, successTint, warning, warningTint, info, infoTint;
    QColor statusDraft, statusDraftTint, statusSent, statusSentTint, statusUpcoming, statusUpcomingTint, statusPaid,
        statusPaidTint, statusOverdue, statusOverdueTint;

    static constexpr int fieldCount = 29;

    static const AppPalette& light();
    static const AppPalette& dark();

    // The palette of the nearest theme scope at or above `object` (a widget and its parents; see
    // markScope); the light palette outside every scope.
    static const AppPalette& of(const QObject* object);
    // Makes `scope` a theme scope of the dark or the light palette, for `of` below it.
    static void markScope(QObject* scope, bool dark);

    // Field by field, each colour linearly from `from` (t = 0) to `to` (t = 1): the theme change
    // animation.
    static AppPalette lerp(const AppPalette& from, const AppPalette& to, double t);

    // The fields in declaration order, for code that treats them alike.
    std::array<const QColor*, fieldCount> fields() const;
    std::array<QColor*, fieldCount> fields();
    static const std::array<const char*, fieldCount>& fieldNames();

    friend bool operator==(const AppPalette&, const AppPalette&) = default;
};

} // namespace quorvane
