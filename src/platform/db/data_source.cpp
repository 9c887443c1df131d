/*
 * Relays a Query's notifications to data-aware widgets and grid models while the source is
 * enabled. setDataSet cuts every connection made for the previous query and connects the new one
 * through connectDataSet; when enabled, it replays a full reset so listeners rebuild from scratch.
 * setEnabled(true) replays the same burst. Several query signals fan out into broader ones
 * (dataSetChanged, dataChanged), so a simple widget can listen to one signal. edit lets a widget
 * start editing on its own when auto edit allows it.
 */
#include "platform/db/data_source.h"

namespace pcp::db {

DataSource::DataSource(Query* dataSet, QObject* parent) : QObject(parent)
{
    setDataSet(dataSet);
}

void DataSource::setDataSet(Query* q)
{
    // Assigning the same query again reconnects nothing and announces nothing, so repeated
    // assignments cause no reset.
    if (q == dataSet_) return;
    // Only the connections recorded for the old query are cut; other connections of this object
    // stay.
    for (auto& c : connections_) QObject::disconnect(c);
    connections_.clear();
    dataSet_ = q;
    connectDataSet();
    Q_EMIT dataSetReplaced(q);
    // A disabled source announces nothing here; setEnabled(true) replays the same burst later.
    if (enabled_) {
        Q_EMIT rowsAboutToBeReset();
        Q_EMIT rowsReset();
        Q_EMIT activeChanged(q && q->active());
        Q_EMIT stateChanged(state());
        Q_EMIT dataSetChanged();
        Q_EMIT recordChanged();
        Q_EMIT dataChanged(nullptr);
        Q_EMIT currentRowChanged(q ? q->currentRow() : -1);
    }
}

void DataSource::setEnabled(bool on)
{
    if (on == enabled_) return;
    enabled_ = on;
    if (on) {
        Q_EMIT rowsAboutToBeReset();
        Q_EMIT rowsReset();
        Q_EMIT activeChanged(dataSet_ && dataSet_->active());
        Q_EMIT stateChanged(state());
        Q_EMIT dataSetChanged();
        Q_EMIT recordChanged();
        Q_EMIT dataChanged(nullptr);
        Q_EMIT currentRowChanged(dataSet_ ? dataSet_->currentRow() : -1);
    }
}

bool DataSource::edit()
{
    if (!dataSet_ || !dataSet_->active()) return false;
    const Query::State s = dataSet_->state();
    // Already editing or inserting counts as success without calling edit again.
    if (s == Query::State::Edit || s == Query::State::Insert) return true;
    if (!autoEdit_) return false;
    dataSet_->edit();
    // The state is read back rather than assumed, so a query that stayed in browse state after
    // edit() gives false.
    return dataSet_->state() == Query::State::Edit || dataSet_->state() == Query::State::Insert;
}

void DataSource::connectDataSet()
{
    Query* q = dataSet_;
    if (!q) return;
    // Every relay connection is recorded for setDataSet to cut. The handlers check enabled_ when
    // they fire, so toggling enabled needs no reconnect.
    auto relay = [this](auto signal, auto handler) { connections_.push_back(connect(dataSet_.data(), signal, this, handler)); };
    relay(&Query::stateChanged, [this](Query::State s) {
        if (enabled_) Q_EMIT stateChanged(s);
    });
    relay(&Query::activeChanged, [this](bool a) {
        if (enabled_) Q_EMIT activeChanged(a);
    });
    relay(&Query::rowsAboutToBeReset, [this] {
        if (enabled_) Q_EMIT rowsAboutToBeReset();
    });
    relay(&Query::rowsReset, [this] {
        if (!enabled_) return;
        Q_EMIT rowsReset();
        Q_EMIT dataSetChanged();
        Q_EMIT dataChanged(nullptr);
    });
    relay(&Query::rowAboutToBeInserted, [this](int r) {
        if (enabled_) Q_EMIT rowAboutToBeInserted(r);
    });
    relay(&Query::rowInserted, [this](int r) {
        if (!enabled_) return;
        Q_EMIT rowInserted(r);
        Q_EMIT dataSetChanged();
    });
    relay(&Query::rowAboutToBeRemoved, [this](int r) {
        if (enabled_) Q_EMIT rowAboutToBeRemoved(r);
    });
    relay(&Query::rowRemoved, [this](int r) {
        if (!enabled_) return;
        Q_EMIT rowRemoved(r);
        Q_EMIT dataSetChanged();
    });
    relay(&Query::rowUpdated, [this](int r) {
        if (enabled_) Q_EMIT rowUpdated(r);
    });
    relay(&Query::currentRowChanged, [this](int r) {
        if (enabled_) Q_EMIT currentRowChanged(r);
    });
    relay(&Query::fieldChanged, [this](Field* f) {
        if (!enabled_) return;
        Q_EMIT fieldChanged(f);
        Q_EMIT dataChanged(f);
    });
    relay(&Query::recordChanged, [this] {
        if (!enabled_) return;
        Q_EMIT recordChanged();
        Q_EMIT dataChanged(nullptr);
    });
    relay(&Query::updateRecord, [this] {
        if (enabled_) Q_EMIT updateRecord();
    });
    // This connection is not gated by enabled_: listeners learn that the rows are gone and that no
    // data set is followed, even while disabled.
    connections_.push_back(connect(q, &QObject::destroyed, this, [this] {
        connections_.clear();
        Q_EMIT rowsAboutToBeReset();
        Q_EMIT rowsReset();
        Q_EMIT dataSetReplaced(nullptr);
    }));
}

} // namespace pcp::db
