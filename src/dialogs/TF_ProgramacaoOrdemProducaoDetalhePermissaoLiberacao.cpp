/*
 * Verifies a typed user and password by opening a separate libpq connection to the same server as
 * the shared connection, then records who the server reports as the session user. The constructor
 * swaps the base login dialog's handlers for this class's own. formShow resets the results and
 * prefills the current user. Return in Edit2 and the OK button both lead to SpeedButton2Click,
 * which calls the static verificaLogin and copies the returned Sessao into Conectou, Current_User
 * and Codigo_User. The password text is overwritten and cleared after every attempt, whether it
 * succeeds or fails.
 */
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao.h"

#include "data/utilities.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QByteArray>
#include <QLineEdit>
#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace pcp {

namespace {

// The settings of the shared connection that say where and how to reach the server; the
// account, password sources and everything else are left out.
const char* const kOpcoesServidor[] = {"host",           "hostaddr",    "port",       "dbname",
                                       "sslmode",        "sslcert",     "sslkey",     "sslrootcert",
                                       "sslcrl",         "sslcrldir",   "sslsni",     "ssl_min_protocol_version",
                                       "ssl_max_protocol_version",      "gssencmode", "krbsrvname",
                                       "channel_binding", "requirepeer"};

// Seconds an attempt may wait for the server.
const char* const kTempoConexao = "10";

// Linear match of a conninfo keyword against kOpcoesServidor: "host" is kept, while "user" or
// "password" from the shared connection return false and are dropped, so the typed ones are the
// only credentials sent.
bool opcaoServidor(const char* chave)
{
    for (const char* c : kOpcoesServidor)
        if (qstrcmp(c, chave) == 0) return true;
    return false;
}

// Overwrites a byte array before it is released.
void apaga(QByteArray& b)
{
    // Zero-filling before clear() overwrites the bytes still held; an empty array has nothing to
    // overwrite.
    if (!b.isEmpty()) std::fill(b.begin(), b.end(), '\0');
    b.clear();
}

} // namespace

TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao::TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao(QWidget* owner)
    : TCF_Login(owner)
{
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao"));
    // Passwords are case-sensitive: this dialog sends the password exactly as typed.
    QObject::disconnect(Edit2, &QLineEdit::textEdited, this, nullptr);
    // The base button connections are dropped before this class's handlers are connected, so a
    // click runs only the overriding handler, which calls the base version itself when needed.
    QObject::disconnect(SpeedButton2, &QAbstractButton::clicked, this, nullptr);
    QObject::disconnect(SpeedButton1, &QAbstractButton::clicked, this, nullptr);
    ui::connect(SpeedButton2, &QAbstractButton::clicked, this,
                &TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao::SpeedButton2Click);
    ui::connect(SpeedButton1, &QAbstractButton::clicked, this,
                &TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao::SpeedButton1Click);
    // Edit1 is upper-cased when editing finishes; Return in Edit2 submits directly through
    // Edit2Exit.
    ui::connect(Edit1, &QLineEdit::editingFinished, this, &TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao::Edit1Exit);
    ui::connect(Edit2, &QLineEdit::returnPressed, this, &TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao::Edit2Exit);

    siLang->caption(this, {"Permissão Usuário", "Permiso Usuario", "User Permission"});
    siLang->string(QStringLiteral("NaoCombinam"), {"Senha e usuário não combinam !", "¡Contraseña y usuario no coinciden!",
                                                    "Password and user do not match!"});
    resize(380, 150);
}

TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao::~TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao()
{
    // The password field is emptied when the dialog is destroyed, so its text does not outlive the
    // dialog.
    Edit2->clear();
}

void TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao::formShow()
{
    TCF_Login::formShow();
    // Results of an earlier use are reset before the user can act, so a dialog shown again reports
    // Conectou false until a new login succeeds.
    Conectou = false;
    Current_User.clear();
    Codigo_User = 0;
    Edit2->clear();
    try {
        Edit1->setText(UsuarioAtual());
    } catch (...) {
        // Without the session's user the dialog cannot be used: it closes without a login.
        setModalResult(ui::mrCancel);
        throw;
    }
    // Focus goes to the password, since the user name is already filled in.
    Edit2->setFocus(Qt::OtherFocusReason);
}

void TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao::Edit1Exit()
{
    const QString maiusculo = Edit1->text().toUpper();
    // setText runs only when the case actually changes; for example "joao" becomes "JOAO", while
    // "JOAO" is left untouched.
    if (maiusculo != Edit1->text()) Edit1->setText(maiusculo);
}

void TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao::Edit2Exit()
{
    // Return on an empty password does nothing, and the visibility check keeps a Return that
    // arrives after the dialog closed from starting a login.
    if (!Edit2->text().isEmpty() && isVisible()) SpeedButton2Click();
}

void TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao::SpeedButton2Click()
{
    if (!isVisible()) return;
    // Edit1Exit runs first, so the name sent is upper-cased even if the field never lost focus; it
    // is then trimmed.
    Edit1Exit();
    QString senha = Edit2->text();
    const Sessao s = verificaLogin(Edit1->text().trimmed(), senha);
    // The local copy of the password is overwritten and the field is emptied before the result is
    // examined, so both paths below leave no password text behind.
    senha.fill(u'\0');
    senha.clear();
    Edit2->clear();
    if (s.conectou) {
        Conectou = true;
        Current_User = s.usuario;
        Codigo_User = s.codigo;
        // The base handler runs only after the three results are set, so it sees the verified user
        // and code.
        TCF_Login::SpeedButton2Click();
        return;
    }
    // On failure all three results are reset, the error is shown, and focus returns to the empty
    // password for another try.
    Conectou = false;
    Current_User.clear();
    Codigo_User = 0;
    ui::MessageDlg(siLang->str(QStringLiteral("NaoCombinam")), ui::MsgType::Error, ui::Button::Ok);
    Edit2->setFocus(Qt::OtherFocusReason);
}

void TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao::SpeedButton1Click()
{
    // Cancel clears the password and marks no login before handing over to the base cancel.
    Edit2->clear();
    Conectou = false;
    TCF_Login::SpeedButton1Click();
}

TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao::Sessao
TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao::verificaLogin(const QString& usuario, const QString& senha)
{
    Sessao s;
    // Without a password libpq would look for one elsewhere (environment, password file).
    if (usuario.isEmpty() || senha.isEmpty()) return s;
    PGconn* compartilhada = sharedDatabase().handle();
    // Without a shared connection there is no server to target, so the attempt ends as not
    // connected.
    if (!compartilhada) return s;

    std::vector<QByteArray> chaves, valores;
    {
        PQconninfoOption* opcoes = PQconninfo(compartilhada);
        if (!opcoes) return s;
        // PQconninfo's array ends at an entry with a null keyword; options with no value are
        // skipped, so libpq uses its defaults for them.
        for (PQconninfoOption* o = opcoes; o->keyword; ++o) {
            if (!o->val || !*o->val || !opcaoServidor(o->keyword)) continue;
            chaves.emplace_back(o->keyword);
            valores.emplace_back(o->val);
        }
        PQconninfoFree(opcoes);
    }
    // The typed name and password are appended after the server options, so they are the only user
    // and password in the list.
    QByteArray nome = usuario.toUtf8(), segredo = senha.toUtf8();
    chaves.emplace_back("user");
    valores.push_back(nome);
    chaves.emplace_back("password");
    valores.push_back(segredo);
    chaves.emplace_back("connect_timeout");
    valores.emplace_back(kTempoConexao);
    chaves.emplace_back("application_name");
    valores.emplace_back("pcp permissao");
    // k and v point into chaves and valores, which stay unchanged until PQconnectdbParams returns;
    // both arrays end with nullptr as libpq requires, and expand_dbname 0 keeps every value
    // literal.
    std::vector<const char*> k, v;
    for (size_t i = 0; i < chaves.size(); ++i) {
        k.push_back(chaves[i].constData());
        v.push_back(valores[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);

    // The unique_ptr with PQfinish closes the connection on every return below, including a failed
    // attempt, for which libpq still returns a handle.
    std::unique_ptr<PGconn, decltype(&PQfinish)> conexao(PQconnectdbParams(k.data(), v.data(), 0), &PQfinish);
    // valores holds its own copy of the password, so both it and segredo are overwritten once the
    // attempt is over.
    for (QByteArray& b : valores) apaga(b);
    apaga(segredo);
    if (!conexao || PQstatus(conexao.get()) != CONNECTION_OK) return s;
    // Who the server says logged in.
    std::unique_ptr<PGresult, decltype(&PQclear)> r(
        PQexec(conexao.get(), "select session_user::text, (select oid::bigint from pg_roles where rolname = session_user)"),
        &PQclear);
    // Anything other than exactly one row counts as a failed attempt, even though the server
    // accepted the login.
    if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1) return s;
    s.conectou = true;
    s.usuario = QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
    // The role oid arrives as text; toInt yields 0 when it is empty or does not fit an int.
    s.codigo = QByteArray(PQgetvalue(r.get(), 0, 1)).toInt();
    return s;
}

} // namespace pcp
