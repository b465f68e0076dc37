#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace quorvane {

// The working state of a data table's column menu while it is open: the column's values as
// options, the search over them, the ticked selection and the state of the options load. The menu
// widget draws it; the rules live here so they are tested without a window.
class ColumnFilterModel {
public:
    struct Option {
        QString label;
        QString searchKey; // (value + "\n" + label) in lower case
        QString value;
        friend bool operator==(const Option&, const Option&) = default;
    };

    struct Config {
        QStringList options;
        QSet<QString> selectedValues; // empty: no filter
        std::function<QString(const QString&)> labelOf; // none: the value itself
        std::function<int(const QString&, const QString&)> compareValues; // none: by search key
        bool hasCustomFilter = false; // a date column: no value list
        bool hasOptionsLoader = false;
    };

    explicit ColumnFilterModel(Config config);

    // Replaces the options by `values`: duplicates dropped, selected display labels turned into
    // their raw values, and selected values the column no longer returns kept as options.
    void setOptions(const QStringList& values);

    void setSearchText(const QString& text);
    QString searchText() const { return m_searchText; }

    const QList<Option>& allOptions() const { return m_all; }
    const QList<Option>& visibleOptions() const { return m_visible; }

    const QSet<QString>& selection() const { return m_selection; }
    bool isSelected(const QString& value) const { return m_selection.contains(value); }
    void setSelected(const QString& value, bool selected);
    // Every option, also those hidden by the search.
    void selectAll();
    void clearAll();

    bool isLoading() const { return m_loading; }
    bool loadFailed() const { return m_loadFailed; }
    bool isReady() const { return !m_loading && !m_loadFailed; }
    bool hasCustomFilter() const { return m_config.hasCustomFilter; }
    void beginLoad();
    void finishLoad(const QStringList& values);
    void failLoad();

    // What the apply button reports: empty when every option is ticked (no filter), else the
    // selection.
    QSet<QString> applyResult() const;

private:
    QString labelOf(const QString& value) const;
    void applySearch();

    Config m_config;
    QSet<QString> m_selection;
    QList<Option> m_all;
    QList<Option> m_visible;
    QString m_searchText;
    bool m_loading = false;
    bool m_loadFailed = false;
};

} // namespace quorvane
