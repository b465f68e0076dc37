/*
 * Holds the light and dark colour sets, finds which one applies to an object and blends two of
 * them. A theme scope is a QObject carrying a dynamic bool property: markScope() writes it, and
 * of() walks up the parents to the nearest one, first from the object itself, then from the place
 * of the page being built, and otherwise answers light. One macro lists the colour fields for
 * fields() and fieldNames(), so an index means the same colour in both, and lerp() pairs colours
 * by that index.
 */
#include "core/shell/AppPalette.h"
#include "core/shell/LanguageScope.h"

#include <QVariant>
#include <QObject>
#include <QVariant>

#include <cmath>

namespace quorvane {

namespace {

QColor hex(const char* text)
{
    // QColor reads "#RRGGBB" as an opaque colour. A malformed string gives an invalid colour, not
    // an error.
    return QColor(QString::fromLatin1(text));
}

AppPalette makeLight()
{
    AppPalette p;
    p.neutral900 = hex("#0F172A");
    p.neutral800 = hex("#1E293B");
    p.neutral700 = hex("#334155");
    p.neutral600 = hex("#475569");
    p.neutral500 = hex("#64748B");
    p.neutral400 = hex("#94A3B8");
    p.neutral300 = hex("#CBD5E1");
    p.neutral200 = hex("#E2E8F0");
    p.neutral100 = hex("#F1F5F9");
    p.neutral50 = hex("#F8FAFC");
    p.accent = hex("#7ACFD6");
    p.accentLight = hex("#A5E0E5");
    p.accentDark = hex("#5BBFC7");
    p.success = hex("#2FA56A");
    p.successTint = hex("#DCFCE7");
    p.warning = hex("#D8940F");
    p.warningTint = hex("#FEF3C7");
    p.info = hex("#3E7DDC");
    p.infoTint = hex("#DBEAFE");
    // Status colours are separate literals even where they equal another field: draft repeats
    // neutral400 on neutral100, and paid repeats success. Changing one does not change its twin.
    p.statusDraft = hex("#94A3B8");
    p.statusDraftTint = hex("#F1F5F9");
    p.statusSent = hex("#475569");
    p.statusSentTint = hex("#E2E8F0");
    p.statusUpcoming = hex("#64748B");
    p.statusUpcomingTint = hex("#F1F5F9");
    p.statusPaid = hex("#2FA56A");
    p.statusPaidTint = hex("#DCFCE7");
    p.statusOverdue = hex("#D04B4B");
    p.statusOverdueTint = hex("#FEE2E2");
    return p;
}

AppPalette makeDark()
{
    AppPalette p;
    p.neutral900 = hex("#E8EEF5");
    p.neutral800 = hex("#E2E8F0");
    p.neutral700 = hex("#B7C3CF");
    p.neutral600 = hex("#94A3B8");
    p.neutral500 = hex("#7C8AA1");
    p.neutral400 = hex("#64748B");
    p.neutral300 = hex("#243245");
    p.neutral200 = hex("#1A2432");
    p.neutral100 = hex("#141E2B");
    p.neutral50 = hex("#111925");
    p.accent = hex("#7ACFD6");
    p.accentLight = hex("#A5E0E5");
    p.accentDark = hex("#5BBFC7");
    p.success = hex("#4ADE80");
    p.successTint = hex("#14532D");
    p.warning = hex("#FBBF24");
    p.warningTint = hex("#78350F");
    p.info = hex("#60A5FA");
    p.infoTint = hex("#1E3A5F");
    p.statusDraft = hex("#94A3B8");
    p.statusDraftTint = hex("#1E293B");
    p.statusSent = hex("#B7C3CF");
    p.statusSentTint = hex("#243245");
    p.statusUpcoming = hex("#94A3B8");
    p.statusUpcomingTint = hex("#1A2432");
    p.statusPaid = hex("#4ADE80");
    p.statusPaidTint = hex("#14532D");
    p.statusOverdue = hex("#F87171");
    p.statusOverdueTint = hex("#7F1D1D");
    return p;
}

int lerpChannel(int a, int b, double t)
{
    // Rounds to nearest instead of truncating: from 15 to 232 at t = 0.5 the sum is 123.5, which
    // becomes 124.
    return int(std::lround(a + (b - a) * t));
}

} // namespace

const AppPalette& AppPalette::light()
{
    // Built on the first call and kept until the program ends, so references handed out stay
    // valid.
    static const AppPalette palette = makeLight();
    return palette;
}

const AppPalette& AppPalette::dark()
{
    static const AppPalette palette = makeDark();
    return palette;
}

// Dynamic property on a scope: true for the dark palette.
constexpr char kDarkThemeProperty[] = "quorvaneDarkTheme";

namespace {

const AppPalette* scopePalette(const QObject* object)
{
    for (const QObject* o = object; o; o = o->parent()) {
        const QVariant dark = o->property(kDarkThemeProperty);
        // An object without the property yields an invalid QVariant and the walk goes on. A stored
        // false is valid, so a light scope inside a dark one ends the walk with light.
        if (dark.isValid())
            return dark.toBool() ? &AppPalette::dark() : &AppPalette::light();
    }
    return nullptr;
}

} // namespace

const AppPalette& AppPalette::of(const QObject* object)
{
    if (const AppPalette* own = scopePalette(object))
        return *own;
    // A page being built reads the theme of the place it is made for.
    if (const AppPalette* place = scopePalette(placeOfPageBeingBuilt()))
        return *place;
    noteReadOutsideScope(object);
    return light();
}

void AppPalette::markScope(QObject* scope, bool dark)
{
    scope->setProperty(kDarkThemeProperty, dark);
}

AppPalette AppPalette::lerp(const AppPalette& from, const AppPalette& to, double t)
{
    // Holds overshoot at the end colours: t = 1.2 counts as 1. Beyond that range a channel could
    // leave 0 to 255 and make the QColor invalid.
    t = std::clamp(t, 0.0, 1.0);
    AppPalette out;
    const auto a = from.fields();
    const auto b = to.fields();
    auto o = out.fields();
    for (int i = 0; i < fieldCount; ++i) {
        *o[i] = QColor(lerpChannel(a[i]->red(), b[i]->red(), t), lerpChannel(a[i]->green(), b[i]->green(), t),
                       lerpChannel(a[i]->blue(), b[i]->blue(), t), lerpChannel(a[i]->alpha(), b[i]->alpha(), t));
    }
    return out;
}

// Keep this list in step with the struct's declaration and fieldCount. An entry too many does not
// compile, but one too few leaves a null pointer at the end of fields(), which lerp() would
// dereference.
#define QUORVANE_PALETTE_FIELDS(X)                                                                                     \
    X(neutral900), X(neutral800), X(neutral700), X(neutral600), X(neutral500), X(neutral400), X(neutral300),         \
        X(neutral200), X(neutral100), X(neutral50), X(accent), X(accentLight), X(accentDark), X(success),            \
        X(successTint), X(warning), X(warningTint), X(info), X(infoTint), X(statusDraft), X(statusDraftTint),        \
        X(statusSent), X(statusSentTint), X(statusUpcoming), X(statusUpcomingTint), X(statusPaid), X(statusPaidTint), \
        X(statusOverdue), X(statusOverdueTint)

std::array<const QColor*, AppPalette::fieldCount> AppPalette::fields() const
{
#define X(name) &name
    return {QUORVANE_PALETTE_FIELDS(X)};
#undef X
}

std::array<QColor*, AppPalette::fieldCount> AppPalette::fields()
{
#define X(name) &name
    return {QUORVANE_PALETTE_FIELDS(X)};
#undef X
}

const std::array<const char*, AppPalette::fieldCount>& AppPalette::fieldNames()
{
#define X(name) #name
    static const std::array<const char*, fieldCount> names{QUORVANE_PALETTE_FIELDS(X)};
#undef X
    return names;
}

} // namespace quorvane
