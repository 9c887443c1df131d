#pragma once
// "Permissão Usuário": asks for a user name and a password and proves them by logging in to the
// module's database, so that the caller can check that user's release permission. Created by
// its caller for each use, shown modally, released afterwards:
//
//   TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao d(this);
//   d.showModal();
//   if (!d.Conectou) ...;               // not logged in (Cancel, or closed after failures)
//   ...d.Current_User...                // who logged in, as the server knows the session
//
// OK makes one login attempt on a connection of its own: the shared connection's server,
// database and TLS settings with the typed user (upper case) and password as separate values,
// closed right after the check. The password is used for that attempt only: it is neither
// logged, nor shown, nor kept.

#include "framework/TCF_Login.h"

#include <QString>

namespace pcp {

class TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao : public TCF_Login {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao(QWidget* owner = nullptr);
    ~TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao() override;

    // The typed user and password logged in.
    bool Conectou = false;
    // The verified session's user name and role code.
    QString Current_User;
    int Codigo_User = 0;

    void Edit1Exit();
    void Edit2Exit();
    void SpeedButton2Click();
    void SpeedButton1Click();

    // The outcome of one login attempt.
    struct Sessao {
        bool conectou = false;
        QString usuario;
        int codigo = 0;
    };
    // One attempt to log in as `usuario` with `senha` on the server and database of the shared
    // connection; the connection is closed before it returns.
    static Sessao verificaLogin(const QString& usuario, const QString& senha);

protected:
    void formShow() override;
};

} // namespace pcp
