#pragma once
// An application user for the length of a test: a login role with its own password, granted
// olven_user, as the host's planners are. Role names are shared by the whole cluster, so each
// one carries the test process's id.

#include "support/test_database.h"

#include <QCoreApplication>
#include <QUuid>

namespace pcp::test {

class ApplicationUser {
public:
    ApplicationUser(db::Database& admin, const QString& prefix)
        : admin_(admin),
          name_(QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(++counter())),
          password_(QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        admin_.exec(admin_.scalar(QStringLiteral("select format('create role %I login password %L in role olven_user', :n::text, :p::text)"),
                                  {{QStringLiteral("n"), name_}, {QStringLiteral("p"), password_}})
                        .toString());
    }
    ~ApplicationUser()
    {
        try {
            admin_.exec(QStringLiteral("drop owned by \"%1\"").arg(name_));
            admin_.exec(QStringLiteral("drop role \"%1\"").arg(name_));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "could not drop role " << name_.toStdString() << ": " << e.what();
        }
    }
    ApplicationUser(const ApplicationUser&) = delete;
    ApplicationUser& operator=(const ApplicationUser&) = delete;

    const QString& name() const { return name_; }
    const QString& password() const { return password_; }

private:
    static int& counter()
    {
        static int n = 0;
        return n;
    }

    db::Database& admin_;
    QString name_, password_;
};

} // namespace pcp::test
