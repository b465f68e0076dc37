/*
 * Turns a table's hidden columns and column widths into stored text and back. Both holders begin
 * with their defaults, set the legacy key and then start loading; applyStored replaces the value
 * and answers whether it changed. Edits run the other way: the value changes in memory first, then
 * its sorted text goes to store. An edit that leaves the value as it was writes nothing.
 */
#include "core/ui/TableColumnPreferences.h"

#include "core/backend/SharedFlight.h"
#include "core/runtime/BackgroundTask.h"
#include "core/ui/TableSettings.h"
#include "core/ui/TableSettingsParts.h"
#include "core/util/TableZoomGesture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <qcoro/qcorosignal.h>

namespace quorvane {

namespace {

using tableSettingsParts::tableSettingsListText;
using tableSettingsParts::tableSettingsTextList;

} // namespace

// m_value copies `defaults` before m_defaults moves it away. Members are initialised in the order
// the class declares them, so m_value must stay declared first.
HiddenColumnsPreference::HiddenColumnsPreference(QSet<QString> defaults, QString key, PreferenceStoreFactory preferences,
    QObject* parent, QString legacyKey)
    : TableSettingHolder(std::move(key), std::move(preferences), true, parent), m_value(defaults), m_defaults(std::move(defaults))
{
    setLegacyKey(std::move(legacyKey));
    startLoading();
}

bool HiddenColumnsPreference::applyStored(const std::optional<QString>& stored)
{
    // A stored list replaces the defaults whole and is not merged with them; text that gives no
    // list leaves the defaults.
    QSet<QString> next = m_defaults;
    if (const std::optional<QStringList> ids = tableSettingsTextList(stored.value_or(QString())))
        next = QSet<QString>(ids->cbegin(), ids->cend());
    if (next == m_value)
        return false;
    m_value = std::move(next);
    return true;
}

bool HiddenColumnsPreference::applyFailure(const std::exception& error)
{
    qDebug().noquote() << u"Column preferences could not be loaded: "_qs + QString::fromUtf8(error.what());
    return false;
}

void HiddenColumnsPreference::update(QSet<QString> hidden)
{
    if (hidden == m_value)
        return;
    m_value = std::move(hidden);
    QStringList ids(m_value.cbegin(), m_value.cend());
    // A set has no fixed order; sorting gives equal sets the same text.
    ids.sort();
    store(tableSettingsListText(ids));
}

ColumnWidthsPreference::ColumnWidthsPreference(Widths defaults, QString key, PreferenceStoreFactory preferences, QObject* parent,
    QString legacyKey)
    : TableSettingHolder(std::move(key), std::move(preferences), true, parent), m_value(defaults), m_defaults(std::move(defaults))
{
    setLegacyKey(std::move(legacyKey));
    startLoading();
}

std::optional<ColumnWidthsPreference::Widths> ColumnWidthsPreference::decode(const QString& stored, const Widths& defaults)
{
    Widths widths;
    // A list, or text that is not JSON, is no object and goes to the list branch.
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
    if (document.isObject()) {
        const QJsonObject object = document.object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.value().isDouble())
                widths.insert(it.key(), it.value().toDouble());
        }
    } else {
        const std::optional<QStringList> texts = tableSettingsTextList(stored);
        if (!texts || texts->isEmpty())
            return std::nullopt;
        for (const QString& text : *texts) {
            // "name:130.0" gives two parts; "a:b:130.0" gives three and is skipped, so a column id
            // must hold no colon.
            const QStringList parts = text.split(u':');
            bool number = false;
            const double width = parts.size() == 2 ? parts[1].toDouble(&number) : 0.0;
            if (number && std::isfinite(width))
                widths.insert(parts[0], width);
        }
    }
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        if (!widths.contains(it.key()))
            widths.insert(it.key(), it.value());
    }
    return widths;
}

QStringList ColumnWidthsPreference::encode(const Widths& widths)
{
    QStringList texts;
    for (auto it = widths.cbegin(); it != widths.cend(); ++it) {
        // 96.25 starts as "96.250000" and loses four zeros; 130 starts as "130.000000" and stops
        // at "130.0".
        QString number = QString::number(it.value(), 'f', 6);
        // The shortest decimal form that keeps one digit after the point: 130.0, 96.25.
        while (number.endsWith(u'0') && !number.endsWith(u".0"))
            number.chop(1);
        texts.append(it.key() + u':' + number);
    }
    texts.sort();
    return texts;
}

bool ColumnWidthsPreference::applyStored(const std::optional<QString>& stored)
{
    Widths next = stored ? decode(*stored, m_defaults).value_or(m_defaults) : m_defaults;
    if (next == m_value)
        return false;
    m_value = std::move(next);
    return true;
}

bool ColumnWidthsPreference::applyFailure(const std::exception&)
{
    // exchange puts the defaults in place and returns the old value, so the answer is true only
    // when the widths changed.
    return std::exchange(m_value, m_defaults) != m_defaults;
}

void ColumnWidthsPreference::setWidth(const QString& column, double width)
{
    // With a minimum of 80, a width of 50 becomes 80; if the column already has 80, nothing is
    // written.
    const double minimum = m_minimums.value(column, m_otherMinimum);
    if (width < minimum)
        width = minimum;
    Widths next = m_value;
    next.insert(column, width);
    if (next == m_value)
        return;
    m_value = std::move(next);
    store(tableSettingsListText(encode(m_value)));
}

} // namespace quorvane
