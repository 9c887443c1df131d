#pragma once
// Links data-aware widgets and grid models to a Query: relays the query's notifications while
// enabled and offers the few operations widgets start themselves (auto edit).

#include "platform/db/query.h"

#include <QObject>
#include <QPointer>

namespace pcp::db {

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr) : QObject(parent) {}
    explicit DataSource(Query* dataSet, QObject* parent = nullptr);

    Query* dataSet() const { return dataSet_; }
    void setDataSet(Query* q);

    // Widgets put the data set into edit state when the user starts typing (default on).
    bool autoEdit() const { return autoEdit_; }
    void setAutoEdit(bool on) { autoEdit_ = on; }
    // A disabled source relays nothing; enabling it again tells everything changed.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);

    Query::State state() const { return dataSet_ ? dataSet_->state() : Query::State::Inactive; }
    // For widgets: puts the data set into edit state when auto edit is on and it is browsing.
    // Returns whether the data set is now in edit or insert state.
    bool edit();

Q_SIGNALS:
    void stateChanged(pcp::db::Query::State state);
    void activeChanged(bool active);
    // The whole data set changed: opened, closed, rows added or removed, controls re-enabled.
    void dataSetChanged();
    // One field of the current record changed.
    void fieldChanged(pcp::db::Field* field);
    // Another record became current, or the current one was reloaded as a whole.
    void recordChanged();
    // Any data change as one signal: the field when a single field changed, else null.
    void dataChanged(pcp::db::Field* field);
    // Before a post: widgets write their pending input into their fields.
    void updateRecord();
    // The source now follows another data set.
    void dataSetReplaced(pcp::db::Query* dataSet);

    // Row-level notifications for grid models.
    void rowsAboutToBeReset();
    void rowsReset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowUpdated(int row);
    void currentRowChanged(int row);

private:
    void connectDataSet();

    QPointer<Query> dataSet_;
    std::vector<QMetaObject::Connection> connections_;
    bool autoEdit_ = true;
    bool enabled_ = true;
};

} // namespace pcp::db
