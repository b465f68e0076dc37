#include "core/ui/TableSettings.h"

#include "core/backend/SharedFlight.h"
#include "core/runtime/BackgroundTask.h"
#include "core/util/TableZoomGesture.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <cmath>
#include <stdexcept>
#include <utility>

#include <qcoro/qcorosignal.h>

namespace quorvane {

namespace {

std::optional<QStringList> tableSettingsTextList(const QString& stored)
{
    return decodeTableSettingsTextList(stored);
}

QString tableSettingsListText(const QStringList& texts)
{
    return encodeTableSettingsTextList(texts);
}

} // namespace

TableSettingHolder::TableSettingHolder(QString key, PreferenceStoreFactory preferences, bool persist, QObject* parent)
    : QObject(parent), m_key(std::move(key)), m_preferences(std::move(preferences)), m_persist(persist),
      m_load(std::make_unique<SharedFlight<void>>())
{
}

TableSettingHolder::~TableSettingHolder() = default;

void TableSettingHolder::startLoading()
{
    startOwnedTask(this, u"tableSettingLoad"_qs, [this] { return ensureLoaded(); });
}

QCoro::Task<void> TableSettingHolder::ensureLoaded()
{
    if (m_loaded)
        co_return;
    QPointer<TableSettingHolder> self(this);
    if (m_persist && m_preferences) {
        auto run = m_load->join([this] { return load(); });
        co_await std::move(run);
        if (!self)
            co_return;
    }
    m_loaded = true;
}

QCoro::Task<void> TableSettingHolder::load()
{
    QPointer<TableSettingHolder> self(this);
    std::optional<QString> stored;
    std::exception_ptr failure;
    try {
        auto open = m_preferences();
        const std::shared_ptr<PreferenceStore> store = co_await std::move(open);
        // A holder that went while the store opened reads nothing: its key went with it.
        if (!self)
            co_return;
        if (store) {
            stored = store->readString(m_key);
            if ((!stored || stored->isEmpty()) && !m_legacyKey.isEmpty()) {
                const std::optional<QString> legacy = store->readString(m_legacyKey);
                if (legacy && !legacy->isEmpty()) {
                    stored = legacy;
                    // The old key stays for installations that still read it.
                    if (m_persist)
                        store->writeString(m_key, *legacy);
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_updatedByUser)
        co_return;
    bool replaced = false;
    try {
        if (failure)
            std::rethrow_exception(failure);
        replaced = applyStored(stored);
    } catch (const std::exception& error) {
        replaced = applyFailure(error);
    } catch (...) {
        replaced = applyFailure(std::runtime_error("unknown failure"));
    }
    if (replaced)
        emit changed();
}

void TableSettingHolder::store(QString text)
{
    m_updatedByUser = true;
    emit changed();
    if (!m_persist || !m_preferences)
        return;
    // A setting that is not stored only costs the user the setting at the next start.
    startOwnedTask(this, u"tableSettingWrite"_qs,
        [preferences = m_preferences, key = m_key, text = std::move(text)]() -> QCoro::Task<void> {
            try {
                auto open = preferences();
                const std::shared_ptr<PreferenceStore> store = co_await std::move(open);
                if (store)
                    store->writeString(key, text);
            } catch (...) {
            }
        });
}

TableSortPreference::TableSortPreference(QString initialColumn, bool initialAscending, QString key,
    PreferenceStoreFactory preferences, bool persist, QObject* parent)
    : TableSettingHolder(std::move(key), std::move(preferences), persist, parent), m_value{initialColumn, initialAscending},
      m_initialColumn(std::move(initialColumn)), m_initialAscending(initialAscending)
{
}

std::optional<TableSort> TableSortPreference::decode(const QString& stored)
{
    return decodeTableSort(stored);
}

QString TableSortPreference::encode(const TableSort& sort)
{
    return encodeTableSort(sort);
}

bool TableSortPreference::applyStored(const std::optional<QString>& stored)
{
    const std::optional<TableSort> sort = decode(stored.value_or(QString()));
    if (!sort || *sort == m_value)
        return false;
    m_value = *sort;
    return true;
}

bool TableSortPreference::applyFailure(const std::exception&)
{
    const TableSort initial{m_initialColumn, m_initialAscending};
    return std::exchange(m_value, initial) != initial;
}

void TableSortPreference::update(const QString& column, bool ascending)
{
    m_value = TableSort{column, ascending};
    store(encode(m_value));
}

TableFilterPreference::TableFilterPreference(QString key, PreferenceStoreFactory preferences, bool persist, QObject* parent)
    : TableSettingHolder(std::move(key), std::move(preferences), persist, parent)
{
}

std::optional<TableFilterPreference::Filters> TableFilterPreference::decode(const QString& stored)
{
    const std::optional<QStringList> texts = tableSettingsTextList(stored);
    if (!texts || texts->isEmpty())
        return std::nullopt;
    Filters filters;
    for (auto& [column, values] : decodeTableFilters(*texts))
        filters.insert(column, std::move(values));
    return filters;
}

QStringList TableFilterPreference::encode(const Filters& filters)
{
    TableColumnFilterList list;
    for (auto it = filters.cbegin(); it != filters.cend(); ++it)
        list.append({it.key(), it.value()});
    QStringList texts = encodeTableFilters(list);
    texts.sort();
    return texts;
}

bool TableFilterPreference::applyStored(const std::optional<QString>& stored)
{
    const std::optional<Filters> filters = decode(stored.value_or(QString()));
    if (!filters || *filters == m_value)
        return false;
    m_value = *filters;
    return true;
}

bool TableFilterPreference::applyFailure(const std::exception&)
{
    return !std::exchange(m_value, Filters()).isEmpty();
}

void TableFilterPreference::replace(Filters filters)
{
    m_value = std::move(filters);
    store(tableSettingsListText(encode(m_value)));
}

void TableFilterPreference::setColumnFilter(const QString& column, const QSet<QString>& values)
{
    Filters next = m_value;
    if (values.isEmpty())
        next.remove(column);
    else
        next.insert(column, values);
    replace(std::move(next));
}

void TableFilterPreference::removeColumnFilter(const QString& column)
{
    if (!m_value.contains(column))
        return;
    Filters next = m_value;
    next.remove(column);
    replace(std::move(next));
}

void TableFilterPreference::clearAll()
{
    replace(Filters());
}

HiddenColumnsPreference::HiddenColumnsPreference(QSet<QString> defaults, QString key, PreferenceStoreFactory preferences,
    QObject* parent, QString legacyKey)
    : TableSettingHolder(std::move(key), std::move(preferences), true, parent), m_value(defaults), m_defaults(std::move(defaults))
{
    setLegacyKey(std::move(legacyKey));
    startLoading();
}

bool HiddenColumnsPreference::applyStored(const std::optional<QString>& stored)
{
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
    return std::exchange(m_value, m_defaults) != m_defaults;
}

void ColumnWidthsPreference::setWidth(const QString& column, double width)
{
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

TableZoomController::TableZoomController(QString key, PreferenceStoreFactory preferences, QObject* parent)
    : QObject(parent), m_key(std::move(key)), m_preferences(std::move(preferences))
{
    if (m_preferences)
        startOwnedTask(this, u"tableZoomLoad"_qs, [this] { return load(); });
    else
        m_loaded = true;
}

QCoro::Task<void> TableZoomController::waitLoaded()
{
    if (m_loaded)
        co_return;
    auto finished = qCoro(this, &TableZoomController::loadFinished);
    co_await std::move(finished);
}

QString TableZoomController::storedText(double value) const
{
    return m_storedDecimals ? QString::number(value, 'f', *m_storedDecimals) : QString::number(value, 'g', 17);
}

TableZoomController::~TableZoomController() = default;

QCoro::Task<void> TableZoomController::load()
{
    QPointer<TableZoomController> self(this);
    std::optional<QString> stored;
    try {
        auto open = m_preferences();
        const std::shared_ptr<PreferenceStore> store = co_await std::move(open);
        if (!self)
            co_return;
        if (store)
            stored = store->readString(m_key);
    } catch (const std::exception& error) {
        qDebug().noquote() << u"Unable to load table zoom preference: "_qs + QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    m_loaded = true;
    bool number = false;
    const double value = stored && !m_userChanged ? stored->toDouble(&number) : 0.0;
    if (number && std::isfinite(value)) {
        const double zoom = clampTableZoom(value);
        if (std::abs(zoom - m_zoom) >= 0.001) {
            m_zoom = zoom;
            emit changed();
        }
    }
    if (self)
        emit loadFinished();
}

void TableZoomController::setZoom(double zoom)
{
    const double next = clampTableZoom(zoom);
    m_userChanged = true;
    if (std::abs(next - m_zoom) >= 0.001) {
        m_zoom = next;
        emit changed();
    }
    if (!m_preferences)
        return;
    m_pending.append(next);
    if (!m_saving)
        startOwnedTask(this, u"tableZoomSave"_qs, [this] { return writePending(); });
}

void TableZoomController::previewZoom(double zoom)
{
    const double next = clampTableZoom(zoom);
    if (std::abs(next - m_zoom) < 0.001)
        return;
    m_userChanged = true;
    m_zoom = next;
    emit changed();
}

QCoro::Task<void> TableZoomController::writePending()
{
    QPointer<TableZoomController> self(this);
    m_saving = true;
    const PreferenceStoreFactory preferences = m_preferences;
    const QString key = m_key;
    while (self && !m_pending.isEmpty()) {
        const QString text = storedText(m_pending.takeFirst());
        try {
            auto open = preferences();
            const std::shared_ptr<PreferenceStore> store = co_await std::move(open);
            if (!store || !store->writeString(key, text))
                throw std::runtime_error("the store refused the write");
        } catch (const std::exception& error) {
            qDebug().noquote() << u"Unable to save table zoom preference: "_qs + QString::fromUtf8(error.what());
        }
    }
    if (self)
        m_saving = false;
}

} // namespace quorvane
