#pragma once
// F3 in a code field opens its search. Bound once per field; works in the field and in any part
// of it (the inner edit of a date edit or combo box, the cells of a grid), also parts created
// later.
//
//   SearchKey::bind(DBEdit1, b_familia);                        // clicks the search button
//   SearchKey::bind(edtProduto, [this] { btnProdutoClick(); });  // runs the handler directly
//
// Bound to a button, F3 does nothing while the button is disabled or hidden. The search runs
// through the event guard: its errors go to the application handler. The key goes no further.

#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QWidget;

namespace pcp {

class SearchKey : public QObject {
    Q_OBJECT
public:
    static SearchKey* bind(QWidget* field, QAbstractButton* button);
    static SearchKey* bind(QWidget* field, std::function<void()> search);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SearchKey(QWidget* field, std::function<void()> search);
    void watch(QObject* o);
    std::function<void()> search_;
};

} // namespace pcp
