#pragma once
#include "framework/TFilter5.h"
#include "platform/db/database.h"

class QLabel;
class QLineEdit;

namespace pcp {

// Asks for a user and a password; the derived screen tries them on Database_Login.
class TCF_Login : public TFilter5 {
    Q_OBJECT
public:
    explicit TCF_Login(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* Edit1;
    QLabel* Label3;
    QLineEdit* Edit2;
    // A connection of its own to the module's database, for trying the typed account.
    db::Database* Database_Login;
};

} // namespace pcp
