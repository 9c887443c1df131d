// Releasing schedules: the order editor's release command (on the list's current row, with its
// confirmation and permission login) and the list's walk over the marked orders, the marks
// themselves, the weighing toggle of a hanging order, the inputs' checks and the theoretical
// consumption. Logins are real logins of the test cluster (password authentication).

#include "fechamento_fixture.h"

#include "dialogs/TF_ConsumoInsumosOrdemProducaoDetalhe.h"
#include "dialogs/TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "order/TLiberacaoProgramacao.h"
#include "platform/ui/language.h"
#include "scheduling/TAbaIndustrializados.h"
#include "scheduling/TLiberacaoAtivacao.h"

#include <QLineEdit>

namespace pcp::test {
namespace {

// Message texts the tests hand to dlg.expectMessage, so any change to a screen's wording has to be
// copied here for those expectations to match.
const QString kSemPermLiberar = QStringLiteral("Usuário sem permissão para realizar a Liberação da Programação!");
const QString kSemPermDesfazer = QStringLiteral("Usuário sem permissão para Desabilitar a Programação!");
const QString kConfirmaLiberar =
    QStringLiteral("Confirma a liberação da Programação dessa Ordem Produção para iniciar os processos de produção?");
const QString kConfirmaDesfazer = QStringLiteral("Confirma Desabilitar Programação dessa Ordem Produção?");
const QString kInformeSenha = QStringLiteral("ATENÇÃO! Informe usuário e senha corretamente!");
const QString kPorKg =
    QStringLiteral("Para esse Destino da Ordem de Venda, é necessário informar a quantidade a produzir por KG");
const QString kMaxima =
    QStringLiteral("Atenção! A Quantidade a Produzir não pode ser maior que a quantidade do Destino da Ordem de Venda!");

using Dlg = TF_ProgramacaoOrdemProducaoDetalhePermissaoLiberacao;

// Fixture on top of FechamentoTest that adds a destination with a per-order lot limit and creates
// users with release permissions; usuarios_ keeps those users alive until TearDown.
class LiberacaoTest : public FechamentoTest {
protected:
    void SetUp() override
    {
        // The base setup runs before these inserts, which extend its data with a second
        // destination and a second sales order.
        FechamentoTest::SetUp();
        // Destination 2 limits lots per order to 1000 kg; sales order 2 goes there.
        db().exec(QStringLiteral("INSERT INTO olven_pec.destino_abate (id_destino_abate, sigla, descricao, controle_lote_por_op,"
                                 " qtde_maxima_kg_lote) VALUES (2, 'CL', 'CONTROLE LOTE', 1, 1000)"));
        // Items that point to sales order 2 therefore fall under destination 2's 1000 kg limit:
        // 1200 kg is refused with kMaxima and exactly 1000 kg passes.
        db().exec(QStringLiteral("INSERT INTO olven_ven.ordem_venda (id_ordem_venda, codigo_empresa, descricao, id_destino_abate)"
                                 " VALUES (2, 1, 'CONTRATO CL', 2)"));
    }
    void TearDown() override
    {
        // ReleaseOnAnEnglishScreen switches the language, so Portuguese is restored here even when
        // a test stops midway; otherwise the next test's Portuguese texts would not match.
        ui::LanguageDispatcher::global().setActiveLanguage(ui::Portuguese);
        // The users made by usuario() are destroyed before the base teardown runs.
        usuarios_.clear();
        FechamentoTest::TearDown();
    }

    // A user allowed to release ("L"), undo ("D") or both ("A"); "" for none.
    ApplicationUser& usuario(const QString& permissao)
    {
        // Each call creates a new user, always with the same "LIBERA" argument; a permission row
        // is written only for a non-empty code, so usuario("") yields a user with no row in
        // parametro_usuario_liberacao.
        usuarios_.push_back(std::make_unique<ApplicationUser>(db(), QStringLiteral("LIBERA")));
        ApplicationUser& u = *usuarios_.back();
        if (!permissao.isEmpty())
            db().exec(QStringLiteral("INSERT INTO olven_pcp.parametro_usuario_liberacao (usuario, tipo_permissao) VALUES (:u, :t)"),
                      {{QStringLiteral("u"), u.name()}, {QStringLiteral("t"), permissao}});
        // The reference stays valid for the whole test because the vector stores unique_ptrs: when
        // it grows it moves the pointers, not the users.
        return u;
    }
    // The next permission login types `nome` and `senha` and presses OK (it closes when they log in).
    void login(const QString& nome, const QString& senha)
    {
        // The handler is queued on dlg and runs on the next modal dialog. The dynamic_cast to a
        // reference throws std::bad_cast if that dialog is not the permission dialog, and
        // LoginOutcomes shows SpeedButton1 acting as Cancel.
        dlg.expectModal([nome, senha](QDialog& d) {
            auto& f = dynamic_cast<Dlg&>(d);
            f.Edit1->setText(nome);
            f.Edit2->setText(senha);
            f.SpeedButton2->click();
        });
    }
    // The product is always sequencial_produto 1. Callers use id * 10 as the item id, so each
    // order's item id never collides with another's.
    void item(qint64 id, qint64 ordem, const char* unidade, double quantidade, const db::Variant& ordemVenda)
    {
        db().exec(QStringLiteral("INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto,"
                                 " tipo_unidade_medida, quantidade_produzir, id_ordem_venda) VALUES (:id, :o, 1, :u, :q, :ov)"),
                  {{QStringLiteral("id"), id},
                   {QStringLiteral("o"), ordem},
                   {QStringLiteral("u"), QString::fromLatin1(unidade)},
                   {QStringLiteral("q"), quantidade},
                   {QStringLiteral("ov"), ordemVenda}});
    }
    // The order editor is a sub-form owned by the list, not a separate window.
    TF_ProgramacaoOrdemProducaoDetalhe& editor() { return *lista->F_ProgramacaoOrdemProducaoDetalhe; }
    // The editor's release command on order `id`, the list's current row.
    void liberaNoEditor(qint64 id)
    {
        // The order must be the list's current row before the click, because the editor works on
        // the row its MainTable points at.
        corrente(id);
        // The editor is given the list's query, so the command reads and writes the same row that
        // the list shows.
        editor().MainTable = lista->MainTable;
        editor().B_LiberarProgramacao->click();
    }
    // LIBERADO is read from the database, not from the grid, so the checks see what was committed.
    qint64 liberado(qint64 id)
    {
        return db().scalar(QStringLiteral("SELECT liberado FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = :id"),
                           {{QStringLiteral("id"), id}})
            .toInt();
    }
    // The release history of an order: "1:USER" or "0:USER" per row, oldest first.
    QStringList historico(qint64 id)
    {
        // Ordering by the history's own id gives oldest first; for example, a release followed by
        // an undo by the session user reads {"1:" + planejador(), "0:" + planejador()}.
        const db::Result r = db().exec(QStringLiteral("SELECT concat(liberado, ':', usuario) FROM olven_pcp.tabela_pcp_liberacao"
                                                      " WHERE id_tabela_pcp = :id ORDER BY id_tabela_pcp_liberacao"),
                                       {{QStringLiteral("id"), id}});
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).toString();
        return out;
    }
    // An active order of line 12 for today.
    void ativa(qint64 id, int liberadoInicial = 0)
    {
        // ordem() builds a stage-"A" order; LIBERADO is then overwritten so a case can start
        // either released or unreleased.
        ordem(id, "A");
        db().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET liberado = :l WHERE id_tabela_pcp = :id"),
                  {{QStringLiteral("l"), liberadoInicial}, {QStringLiteral("id"), id}});
    }
    qint64 marcadas()
    {
        // Adds up the SELECIONADO column over every row, so the result counts marked rows only
        // when that column holds 0 or 1.
        db::Query* q = lista->MainTable;
        qint64 n = 0;
        for (int r = 0; r < q->rowCount(); ++r) n += q->valueAt(r, q->fieldIndex(QStringLiteral("SELECIONADO"))).toInt();
        return n;
    }
    // Marks through the grid's mark box, as a click does.
    void marcaNaGrade(std::initializer_list<qint64> ids)
    {
        // An empty list marks nothing; InputsChecks relies on this for its cases that have no
        // marks.
        for (const qint64 id : ids) {
            // The key includes TABELA_MAE 0 so the order's own row is found rather than a mother
            // row with the same id. ASSERT_TRUE inside this void helper ends only the helper, not
            // the calling test.
            ASSERT_TRUE(lista->MainTable->locate(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {db::Variant(id), db::Variant(0)}));
            // Calls the grid's value-changed handler directly with 1, taking the place of a click
            // on the mark box of the located row.
            lista->AbaIndustrializados->cxGrid2DBBandedTableView1SELECIONADOPropertiesEditValueChanged(db::Variant(1));
        }
    }

    // Owns every user created by usuario() in the current test.
    std::vector<std::unique_ptr<ApplicationUser>> usuarios_;
};

// --- the editor's command ------------------------------------------------------------------------

TEST_F(LiberacaoTest, EditorReleasesAndUndoesByPermissionAndAnswer)
{
    // Each case is one order. For example, {"D", 0, mrYes, 0, true} is an undo-only user asked to
    // release: the confirmation and the login are shown, then the release refusal, and LIBERADO
    // stays 0. With mrNo no login is expected and nothing changes.
    struct Caso {
        const char* permissao;
        int inicial;     // LIBERADO before
        int resposta;    // to the confirmation
        int esperado;    // LIBERADO after
        bool recusado;   // the permission refusal is shown
    } casos[] = {
        {"A", 0, ui::mrYes, 1, false}, {"L", 0, ui::mrYes, 1, false}, {"D", 0, ui::mrYes, 0, true},
        {"A", 1, ui::mrYes, 0, false}, {"D", 1, ui::mrYes, 0, false}, {"L", 1, ui::mrYes, 1, true},
        {"A", 0, ui::mrNo, 0, false},  {"A", 1, ui::mrNo, 1, false},
    };
    // Each case gets a fresh order id, starting at 101, so cases do not share rows.
    qint64 id = 100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.permissao) + " inicial " + std::to_string(c.inicial) + " resposta " + std::to_string(c.resposta));
        ++id;
        ativa(id, c.inicial);
        ApplicationUser& u = usuario(QString::fromLatin1(c.permissao));
        // The list opens after the order and the user exist, so it reads them.
        abre();
        // LIBERADO 0 makes the command a release and 1 makes it an undo; this picks both the
        // confirmation text and the refusal text.
        const bool liberar = c.inicial == 0;
        dlg.expectMessage(ui::MsgType::Confirmation, liberar ? kConfirmaLiberar : kConfirmaDesfazer, c.resposta);
        // On No the command is expected to stop at the confirmation, so no permission dialog is
        // queued.
        if (c.resposta == ui::mrYes) login(u.name(), u.password());
        if (c.recusado) dlg.expectMessage(ui::MsgType::Warning, liberar ? kSemPermLiberar : kSemPermDesfazer);
        liberaNoEditor(id);
        dlg.verify();
        EXPECT_EQ(liberado(id), c.esperado);
        // A case either toggles LIBERADO or leaves it as it was; only a toggle writes a history
        // row and the release columns.
        const bool mudou = c.esperado != c.inicial;
        // The history and the release columns keep the session's user, not the one who logged in.
        EXPECT_EQ(historico(id), mudou ? QStringList{QStringLiteral("%1:%2").arg(c.esperado).arg(planejador())} : QStringList());
        if (mudou) {
            // The list's in-memory row already shows the new value without a refresh.
            EXPECT_EQ(lista->MainTable->fieldByName(QStringLiteral("LIBERADO")).asInteger(), c.esperado);
            // A release stores the session user in usuario_liberado and an undo empties it, which
            // coalesce turns into "-".
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT coalesce(usuario_liberado, '-') FROM olven_pcp.tabela_pcp"
                                                 " WHERE id_tabela_pcp = :id"),
                                  {{QStringLiteral("id"), id}})
                          .toString(),
                      c.esperado ? planejador() : QStringLiteral("-"));
            // The row takes what was written as read: saving it afterwards is no conflict.
            lista->MainTable->edit();
            // Editing another column and posting checks that the row's stored values agree with
            // the database after the command wrote it.
            lista->MainTable->fieldByName(QStringLiteral("DESCRICAO")).setAsString(QStringLiteral("DEPOIS"));
            lista->MainTable->post();
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT descricao FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = :id"),
                                  {{QStringLiteral("id"), id}})
                          .toString(),
                      QStringLiteral("DEPOIS"));
        }
        // Verified again because the save could itself raise messages that were not expected.
        dlg.verify();
        // Closing the list here makes the next case's abre() read a fresh list that includes its
        // new order.
        lista.reset();
    }
}

// Each case prepares one order and then runs the editor's release. A refusal is expected even when
// the confirmation is answered No, and only a Yes with no refusal releases the order.
TEST_F(LiberacaoTest, ReleaseChecksRunWhateverTheAnswer)
{
    // Items against sales order 2 (lots per order, at most 1000 kg); an export item; a line that
    // demands the receipt order; a destination that demands the slaughter date.
    db().exec(QStringLiteral("INSERT INTO olven_ven.linha (sequencial_linha, codigo_linha, descricao, produto_exportacao)"
                             " VALUES (1, 'EXP', 'EXPORTAÇÃO', 1)"));
    db().exec(QStringLiteral("INSERT INTO olven_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material,"
                             " codigo_unidade_medida, sequencial_linha) VALUES (2, '2', 'CUPIM EXPORT', 1, 'KG', 1)"));
    // The user may both release and undo, so none of the refusals below comes from permissions.
    ApplicationUser& u = usuario(QStringLiteral("A"));
    struct Caso {
        const char* nome;
        std::function<void(qint64)> prepara;
        int resposta;
        QString recusa;  // empty: released (on Yes)
        ui::MsgType tipo;
    };
    // Worked limits: a "U" item against sales order 2 is refused with kPorKg; 1200 kg exceeds 1000
    // and gets kMaxima; 1000 kg passes, so the limit is inclusive. The first two cases show that
    // the unit check fires whether the answer is No or Yes.
    const std::vector<Caso> casos = {
        {"unidade", [&](qint64 id) { item(id * 10, id, "U", 100, 2); }, ui::mrNo, kPorKg, ui::MsgType::Error},
        {"unidade sim", [&](qint64 id) { item(id * 10, id, "U", 100, 2); }, ui::mrYes, kPorKg, ui::MsgType::Error},
        {"acima do limite", [&](qint64 id) { item(id * 10, id, "P", 1200, 2); }, ui::mrYes, kMaxima, ui::MsgType::Error},
        {"no limite", [&](qint64 id) { item(id * 10, id, "P", 1000, 2); }, ui::mrYes, {}, ui::MsgType::Error},
        {"sem limite",
         [&](qint64 id) {
             // With the limit removed, even 5000 kg against destination 2 passes.
             db().exec(QStringLiteral("UPDATE olven_pec.destino_abate SET qtde_maxima_kg_lote = NULL WHERE id_destino_abate = 2"));
             item(id * 10, id, "P", 5000, 2);
         },
         ui::mrYes, {}, ui::MsgType::Error},
        {"recebimento",
         [&](qint64 id) {
             db().exec(QStringLiteral("UPDATE olven_pcp.linha_producao SET obriga_ordem_recebimento_op = 1 WHERE id_linha_producao = 12"));
             Q_UNUSED(id);
         },
         ui::mrNo, QStringLiteral("Operação não Permitida! É Necessário informar o campo Ordem de Recebimento para a Matéria-Prima!"),
         ui::MsgType::Warning},
        {"exportação com OV da ordem",
         [&](qint64 id) {
             // The export item passes here only because the order itself carries sales order 1;
             // the next case, which has no sales order, is refused and the message names product
             // 2.
             db().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET id_ordem_venda = 1 WHERE id_tabela_pcp = :id"),
                       {{QStringLiteral("id"), id}});
             db().exec(QStringLiteral("INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto)"
                                      " VALUES (:i, :id, 2)"),
                       {{QStringLiteral("i"), id * 10}, {QStringLiteral("id"), id}});
         },
         ui::mrYes, {}, ui::MsgType::Error},
        {"exportação sem OV",
         [&](qint64 id) {
             db().exec(QStringLiteral("INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto)"
                                      " VALUES (:i, :id, 2)"),
                       {{QStringLiteral("i"), id * 10}, {QStringLiteral("id"), id}});
         },
         ui::mrYes,
         QStringLiteral("O Produto 2 pertence a uma linha de exportação, sendo obrigatório informar a Ordem de Venda para produção!"),
         ui::MsgType::Warning},
        {"data de abate",
         [&](qint64 id) {
             // Destination 1 now demands a slaughter date. The order gets an item against sales
             // order 1 and a production order row, and the refusal follows.
             db().exec(QStringLiteral("UPDATE olven_pec.destino_abate SET data_abate = 1 WHERE id_destino_abate = 1"));
             item(id * 10, id, "P", 10, 1);
             db().exec(QStringLiteral("INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp) VALUES (:i, :id)"),
                       {{QStringLiteral("i"), id * 10}, {QStringLiteral("id"), id}});
         },
         ui::mrYes, QStringLiteral("Operação não realizada! Data Abate não foi informada na Matéria Prima. Por favor Verifique!"),
         ui::MsgType::Warning},
    };
    // Order ids 201 onward keep these cases apart from the other tests' orders.
    qint64 id = 200;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++id;
        ativa(id);
        c.prepara(id);
        abre();
        dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaLiberar, c.resposta);
        // The login comes after the destination and receipt checks, before the others.
        const bool antesDoLogin = c.recusa == kPorKg || c.recusa == kMaxima || c.recusa.contains(QStringLiteral("Recebimento"));
        if (c.resposta == ui::mrYes && !antesDoLogin) login(u.name(), u.password());
        if (!c.recusa.isEmpty()) dlg.expectMessage(c.tipo, c.recusa);
        liberaNoEditor(id);
        dlg.verify();
        // Only a Yes with no refusal releases; every other combination leaves LIBERADO at 0.
        EXPECT_EQ(liberado(id), c.recusa.isEmpty() && c.resposta == ui::mrYes ? 1 : 0);
        lista.reset();
        // Puts back the line and destination settings that prepara changed before the next case
        // runs.
        db().exec(QStringLiteral("UPDATE olven_pcp.linha_producao SET obriga_ordem_recebimento_op = 0 WHERE id_linha_producao = 12"));
        db().exec(QStringLiteral("UPDATE olven_pec.destino_abate SET data_abate = 0, qtde_maxima_kg_lote = 1000"));
    }
}

// Orders at stage "E" or "F" start out released. Undoing them is refused with a warning that ends
// in the stage's word, no login is asked for, and nothing is written.
TEST_F(LiberacaoTest, UndoOfEndedOrClosedOrderIsRefused)
{
    ApplicationUser& u = usuario(QStringLiteral("A"));
    // The user holds full permission but never logs in, so the refusal can only come from the
    // stage check.
    Q_UNUSED(u);
    for (const auto& [id, estagio, palavra] : {std::tuple{301, "E", "Encerrada"}, std::tuple{302, "F", "Fechada"}}) {
        ordem(id, estagio); // released, ended (and closed)
        abre();
        dlg.expectMessage(ui::MsgType::Warning,
                          QStringLiteral("Atenção! Operação não permitida a Ordem de Produção está ") + QString::fromUtf8(palavra));
        liberaNoEditor(id);
        dlg.verify();
        EXPECT_EQ(liberado(id), 1);
        EXPECT_TRUE(historico(id).isEmpty());
        lista.reset();
    }
}

// Covers a failing login that ends in Cancel, then a successful login whose name is typed in lower
// case.
TEST_F(LiberacaoTest, LoginOutcomes)
{
    ApplicationUser& u = usuario(QStringLiteral("A"));
    ativa(401);
    abre();
    // A wrong password keeps the dialog open with its error; Cancel then makes the caller refuse.
    dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaLiberar, ui::mrYes);
    dlg.expectModal([&](QDialog& d) {
        auto& f = dynamic_cast<Dlg&>(d);
        // The permission dialog opens with the session user's name already filled in.
        EXPECT_EQ(f.Edit1->text(), planejador());
        f.Edit1->setText(u.name());
        // Three failing passwords: a wrong one, the right one in upper case (passwords are
        // case-sensitive), and an empty one.
        for (const QString& errada : {QStringLiteral("errada"), u.password().toUpper(), QString()}) {
            f.Edit2->setText(errada);
            f.SpeedButton2->click();
            EXPECT_TRUE(f.isVisible());
            EXPECT_FALSE(f.Conectou);
            EXPECT_TRUE(f.Edit2->text().isEmpty()) << "the password is not kept";
        }
        // SpeedButton1 cancels the dialog; the command then reports kInformeSenha and does not
        // release.
        f.SpeedButton1->click();
    });
    // One error message per failed OK press, then the caller's warning after Cancel, in that
    // order.
    for (int i = 0; i < 3; ++i) dlg.expectMessage(ui::MsgType::Error, QStringLiteral("Senha e usuário não combinam !"));
    dlg.expectMessage(ui::MsgType::Warning, kInformeSenha);
    liberaNoEditor(401);
    dlg.verify();
    EXPECT_EQ(liberado(401), 0);

    // A name typed in lower case logs in and is looked up in upper case.
    dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaLiberar, ui::mrYes);
    // Only the name changes case; the password is typed as it was set.
    login(u.name().toLower(), u.password());
    liberaNoEditor(401);
    dlg.verify();
    EXPECT_EQ(liberado(401), 1);
    // No session of the login is left behind.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = :u"),
                          {{QStringLiteral("u"), u.name()}})
                  .toInt(),
              0);
}

// Releasing copies the sanitary certificate of each production order's reception into
// numero_certificado; a production order without a reception keeps NULL.
TEST_F(LiberacaoTest, ReleaseCopiesTheReceptionCertificate)
{
    ApplicationUser& u = usuario(QStringLiteral("L"));
    ativa(501);
    db().exec(QStringLiteral("INSERT INTO olven_ven.recepcao_produto (id_recepcao_produto, codigo_empresa,"
                             " certificado_sanitario) VALUES (7, 1, 'CERT-7')"));
    // Production order 1 points at reception 7 and production order 2 has none, so the expected
    // column reads "CERT-7,-" when ordered by id.
    db().exec(QStringLiteral("INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, id_recepcao_produto)"
                             " VALUES (1, 501, 7), (2, 501, NULL)"));
    abre();
    dlg.expectMessage(ui::MsgType::Confirmation, kConfirmaLiberar, ui::mrYes);
    login(u.name(), u.password());
    liberaNoEditor(501);
    dlg.verify();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT string_agg(coalesce(numero_certificado, '-'), ',' ORDER BY id_ordem_producao)"
                                         " FROM olven_pcp.ordem_producao WHERE id_tabela_pcp = 501"))
                  .toString(),
              QStringLiteral("CERT-7,-"));
}

// --- the list's walk -------------------------------------------------------------------------------

TEST_F(LiberacaoTest, ListWalkReleasesMarkedUnreleasedOrdersOnly)
{
    // 601 and 603 are unreleased and 602 is already released; all three are marked, and 604 is
    // left unmarked.
    ApplicationUser& u = usuario(QStringLiteral("L"));
    ativa(601);
    ativa(602, 1);
    ativa(603);
    ativa(604); // not marked
    abre();
    marcaNaGrade({601, 602, 603});
    // The button is enabled once something is marked; "&" in the text marks the keyboard shortcut.
    EXPECT_TRUE(lista->btnLiberarOP->isEnabled());
    EXPECT_EQ(lista->btnLiberarOP->text(), QStringLiteral("&Liberar OP"));
    // Another session renames a marked order after the list read it.
    db().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET descricao = 'OUTRA SESSAO' WHERE id_tabela_pcp = 603"));
    dlg.expectMessage(ui::MsgType::Confirmation,
                      QStringLiteral("Confirma a liberação da Programação de todas as Ordens de Produção selecionadas para "
                                     "iniciar os processos de produção?"),
                      ui::mrYes);
    // One login covers the whole walk, not one login per order.
    login(u.name(), u.password());
    lista->btnLiberarOP->click();
    dlg.verify();
    EXPECT_EQ(liberado(601), 1);
    EXPECT_EQ(liberado(602), 1);
    EXPECT_EQ(liberado(603), 1);
    EXPECT_EQ(liberado(604), 0);
    // Marked orders that are already released are skipped, so no history row is written for them.
    EXPECT_EQ(historico(602), QStringList()) << "already released: not touched";
    EXPECT_EQ(historico(601).size(), 1);
    // After the walk, the marks, the list of selected ids and the button are all cleared.
    EXPECT_EQ(marcadas(), 0);
    EXPECT_TRUE(lista->OPsSelecionadas.isEmpty());
    EXPECT_FALSE(lista->btnLiberarOP->isEnabled());
    // 603 is released but keeps the other session's description, so the walk writes only the
    // release columns and not the list's stale row.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT descricao FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = 603")).toString(),
              QStringLiteral("OUTRA SESSAO"));
}

// The only marked order is released, so the walk asks the undo confirmation; a user with release
// permission only is refused after logging in.
TEST_F(LiberacaoTest, ListWalkUndoRefusesUserWithoutUndoPermission)
{
    ApplicationUser& u = usuario(QStringLiteral("L"));
    ativa(611, 1);
    abre();
    marcaNaGrade({611});
    dlg.expectMessage(ui::MsgType::Confirmation,
                      QStringLiteral("Confirma Desabilitar Programação de todas as Ordens de Produção selecionadas?"), ui::mrYes);
    login(u.name(), u.password());
    dlg.expectMessage(ui::MsgType::Warning, kSemPermDesfazer);
    lista->btnLiberarOP->click();
    dlg.verify();
    EXPECT_EQ(liberado(611), 1);
}

// 621 (500 kg) is released, then 622 (1200 kg, over 1000) stops the walk with kMaxima. 621 stays
// released, and the marks are cleared even though the walk stopped.
TEST_F(LiberacaoTest, WalkStopsAtSecondOrderBreakingItsLimitAndClearsMarks)
{
    ApplicationUser& u = usuario(QStringLiteral("A"));
    ativa(621);
    ativa(622);
    item(6210, 621, "P", 500, 2);
    item(6220, 622, "P", 1200, 2);
    abre();
    marcaNaGrade({621, 622});
    dlg.expectMessage(ui::MsgType::Confirmation,
                      QStringLiteral("Confirma a liberação da Programação de todas as Ordens de Produção selecionadas para "
                                     "iniciar os processos de produção?"),
                      ui::mrYes);
    login(u.name(), u.password());
    dlg.expectMessage(ui::MsgType::Error, kMaxima);
    lista->btnLiberarOP->click();
    dlg.verify();
    EXPECT_EQ(liberado(621), 1);
    EXPECT_EQ(liberado(622), 0);
    EXPECT_EQ(marcadas(), 0);
    EXPECT_TRUE(lista->OPsSelecionadas.isEmpty());
}

// The walk compares the order's state with the one it read. Because the other session changed it,
// the walk refuses with a warning that names order 631 and writes nothing of its own.
TEST_F(LiberacaoTest, OrderReleasedMeanwhileByAnotherSessionIsRefused)
{
    ApplicationUser& u = usuario(QStringLiteral("A"));
    ativa(631);
    abre();
    marcaNaGrade({631});
    // The other session releases the order after the list read it.
    db().exec(QStringLiteral("UPDATE olven_pcp.tabela_pcp SET liberado = 1, usuario_liberado = 'OUTRO' WHERE id_tabela_pcp = 631"));
    db().exec(QStringLiteral("INSERT INTO olven_pcp.tabela_pcp_liberacao (id_tabela_pcp_liberacao, id_tabela_pcp, usuario, liberado)"
                             " VALUES (nextval('olven_pcp.sq_tabela_pcp_liberacao'), 631, 'OUTRO', 1)"));
    // answerNext answers the confirmation without pinning its text.
    dlg.answerNext(ui::mrYes);
    login(u.name(), u.password());
    dlg.expectMessage(ui::MsgType::Warning,
                      QStringLiteral("Atenção! A liberação, o encerramento ou o fechamento da Ordem de Produção 631 foi alterado "
                                     "por outro usuário. Atualize a lista e verifique!"));
    lista->btnLiberarOP->click();
    dlg.verify();
    // Only the other session's history row exists, and its usuario_liberado is left as it was.
    EXPECT_EQ(historico(631), QStringList{QStringLiteral("1:OUTRO")});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT usuario_liberado FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = 631")).toString(),
              QStringLiteral("OUTRO"));
}

TEST_F(LiberacaoTest, ReleaseOnAnEnglishScreen)
{
    ApplicationUser& u = usuario(QStringLiteral("A"));
    ativa(641);
    ui::LanguageDispatcher::global().setActiveLanguage(ui::English);
    abre();
    marcaNaGrade({641});
    // On an English screen the button takes its English caption; the confirmation's text is not
    // pinned, so answerNext is used.
    EXPECT_EQ(lista->btnLiberarOP->text(), QStringLiteral("&Release P.O."));
    dlg.answerNext(ui::mrYes);
    login(u.name(), u.password());
    lista->btnLiberarOP->click();
    dlg.verify();
    EXPECT_EQ(liberado(641), 1);
    EXPECT_EQ(historico(641).size(), 1);
}

// Order 651 and a mother order 651 both appear in the list; the mother row can never be marked.
TEST_F(LiberacaoTest, MotherRowsAreNeverMarked)
{
    ativa(651);
    db().exec(QStringLiteral("INSERT INTO olven_pcp.tabela_pcp_mae (id_tabela_pcp_mae, codigo_empresa, descricao, id_linha_producao,"
                             " data_programacao, id_familia) VALUES (651, 1, 'MAE', 12, CAST(current_date AS timestamp), 1)"));
    abre();
    // Locates the mother row (TABELA_MAE 1) and sends it the same mark event a click would.
    ASSERT_TRUE(lista->MainTable->locate(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {db::Variant(651), db::Variant(1)}));
    lista->AbaIndustrializados->cxGrid2DBBandedTableView1SELECIONADOPropertiesEditValueChanged(db::Variant(1));
    EXPECT_EQ(marcadas(), 0);
    // Select-all marks the order row only, so 651 appears once in OPsSelecionadas.
    lista->AbaIndustrializados->b_SelecionarTodos->click();
    EXPECT_EQ(marcadas(), 1);
    EXPECT_EQ(lista->OPsSelecionadas, QList<qint64>{651});
    lista->AbaIndustrializados->b_DesmarcarTodos->click();
    EXPECT_EQ(marcadas(), 0);
    EXPECT_TRUE(lista->OPsSelecionadas.isEmpty());
}

// Three thousand orders (ids 10001 to 13000) are marked and then unmarked; fewer than ten
// statements in total show that neither button sends a statement per row.
TEST_F(LiberacaoTest, MarkingManyOrdersSendsNoStatementPerRow)
{
    db().exec(QStringLiteral("INSERT INTO olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao, prioridade, origem, descricao,"
                             " data_programacao, id_familia, quantidade, id_linha_producao, liberado)"
                             " SELECT 10000 + g, 1, 'A', g, 'I', 'ORDEM ' || g, CAST(current_date AS timestamp), 1, 10, 12, 0"
                             "   FROM generate_series(1, 3000) g"));
    abre();
    ASSERT_EQ(lista->MainTable->rowCount(), 3000);
    // Logs the statements sent on shared() from here on. On failure, up to 2000 characters of them
    // are printed.
    StatementLog log(shared());
    lista->AbaIndustrializados->b_SelecionarTodos->click();
    EXPECT_EQ(marcadas(), 3000);
    EXPECT_EQ(lista->OPsSelecionadas.size(), 3000);
    lista->AbaIndustrializados->b_DesmarcarTodos->click();
    EXPECT_EQ(marcadas(), 0);
    EXPECT_LT(log.statements().size(), 10) << log.statements().join(QStringLiteral("\n---\n")).left(2000).toStdString();
}

// Every statement of the walk is made to fail in turn. A failure before the commit must leave the
// three tables unchanged; a failure after it must find the new LIBERADO already stored.
TEST_F(LiberacaoTest, ReleaseAndUndoAreAllOrNothing)
{
    ApplicationUser& u = usuario(QStringLiteral("A"));
    ativa(661);
    db().exec(QStringLiteral("INSERT INTO olven_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, certificado_sanitario)"
                             " VALUES (9, 1, 'CERT-9')"));
    db().exec(QStringLiteral("INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, id_recepcao_produto)"
                             " VALUES (1, 661, 9)"));
    abre();
    // From here on every confirmation is answered Yes, every other message Ok, and every modal
    // dialog logs in as u, so each run needs no queued expectations.
    dlg.setFallback([](const ShownMessage& m) { return m.type == ui::MsgType::Confirmation ? ui::mrYes : ui::mrOk; },
                    [&u](QDialog& d) {
                        auto& f = dynamic_cast<Dlg&>(d);
                        f.Edit1->setText(u.name());
                        f.Edit2->setText(u.password());
                        f.SpeedButton2->click();
                    });
    // The tables the walk writes to, compared before and after each failed run.
    const QStringList tabelas{QStringLiteral("olven_pcp.tabela_pcp"), QStringLiteral("olven_pcp.tabela_pcp_liberacao"),
                              QStringLiteral("olven_pcp.ordem_producao")};
    // The first pass releases 661 (expected 1); the second, starting from the released order,
    // undoes it (expected 0).
    for (const int esperado : {1, 0}) {
        SCOPED_TRACE(esperado);
        const QStringList antes = snapshot(db(), tabelas);
        const FaultWalk walk = forEachFailingStatement(
            shared(), dlg, [&] { lista->btnLiberarOP->click(); },
            [&](const FailedRun& run) {
                if (run.afterCommit) EXPECT_EQ(liberado(661), esperado) << run;
                else EXPECT_EQ(changes(antes, snapshot(db(), tabelas)), QStringList()) << run;
            },
            [&] {
                // Rereads the list and marks 661 again, since a run clears the marks and may leave
                // the list stale.
                atualiza();
                marcaNaGrade({661});
            });
        // At least four runs were interrupted by a failing statement.
        EXPECT_GE(walk.interrupted, 4);
        EXPECT_EQ(liberado(661), esperado);
        EXPECT_EQ(marcadas(), 0);
    }
    // Exactly one history row per pass shows that failed runs left no history behind.
    EXPECT_EQ(historico(661), (QStringList{QStringLiteral("1:") + planejador(), QStringLiteral("0:") + planejador()}));
    // The undo leaves the copied certificate in place.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT numero_certificado FROM olven_pcp.ordem_producao WHERE id_ordem_producao = 1"))
                  .toString(),
              QStringLiteral("CERT-9"));
    // Removes the fallback so that it does not answer anything after this test.
    dlg.setFallback({});
}

TEST_F(LiberacaoTest, MotherOrderIsStoredWithTheListRowsDefaults)
{
    ativa(671);
    abre();
    corrente(671);
    db::Query* mae = lista->Q_TabelaMae;
    mae->close();
    // Reopened with id 0 before the append.
    mae->paramByName(QStringLiteral("ID_TABELA_PCP_MAE")).setValue(0);
    mae->open();
    mae->append();
    mae->fieldByName(QStringLiteral("DESCRICAO")).setAsString(QStringLiteral("MAE NOVA"));
    mae->fieldByName(QStringLiteral("DATA_PROGRAMACAO")).setAsDateTime(QDateTime(hoje(), QTime(0, 0)));
    mae->post();
    // The id the database assigned is readable from the row right after post.
    const qint64 id = mae->fieldByName(QStringLiteral("ID_TABELA_PCP_MAE")).asInteger();
    const QString linha = QStringLiteral("SELECT concat(descricao, '/', id_linha_producao, '/', codigo_empresa, '/', usuario_criacao)"
                                         " FROM olven_pcp.tabela_pcp_mae WHERE id_tabela_pcp_mae = :id");
    EXPECT_EQ(db().scalar(linha, {{QStringLiteral("id"), id}}).toString(), QStringLiteral("MAE NOVA/12/1/") + planejador());
    // The line's description lookup is filled on the posted row.
    EXPECT_EQ(mae->fieldByName(QStringLiteral("DESCRICAO_LINHA")).asString(), QStringLiteral("INDUSTRIALIZADOS UM"));
    // Editing and posting again keeps the defaults that were filled on insert.
    mae->edit();
    mae->fieldByName(QStringLiteral("DESCRICAO")).setAsString(QStringLiteral("MAE ALTERADA"));
    mae->post();
    EXPECT_EQ(db().scalar(linha, {{QStringLiteral("id"), id}}).toString(),
              QStringLiteral("MAE ALTERADA/12/1/") + planejador());
    // The saves leave no transaction open on the shared connection.
    EXPECT_FALSE(shared().inTransaction());
}

// --- weighing, inputs, theoretical consumption ---------------------------------------------------

TEST_F(LiberacaoTest, HangingOrderTogglesEntryAndExitTogether)
{
    // test::ordem is qualified to tell it apart from the fixture's ordem; this one returns an
    // Order value to adjust before it is stored.
    Order o = test::ordem(701, 12, hoje(), 1);
    o.liberado = 1;
    o.origem = QStringLiteral("T");
    addOrder(db(), o);
    abre();
    // AceitaMotivo true stands for a confirmed stop reason, which the entry toggle requires.
    lista->AceitaMotivo = true;
    // Opens the production control of order 701, whose entry starts in situation "F".
    lista->LiberacaoAtivacao->AbreControleProducao(701);
    ASSERT_FALSE(lista->LiberacaoAtivacao->Q_ControleProducao->isEmpty());
    EXPECT_EQ(lista->LiberacaoAtivacao->Q_ControleProducao->fieldByName(QStringLiteral("SITUACAO_ENTRADA")).asString(),
              QStringLiteral("F"));
    // Activating the entry activates the exit too, so both columns read 1.
    lista->AtivaDesativaEntrada(1, QString());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT concat(ativa_entrada, ativa_saida) FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = 701"))
                  .toString(),
              QStringLiteral("11"));
    // Without a confirmed stop reason the entry toggle does nothing.
    lista->AceitaMotivo = false;
    // The control is reopened so that the second toggle works on fresh data.
    lista->LiberacaoAtivacao->AbreControleProducao(701);
    lista->AtivaDesativaEntrada(0, QStringLiteral("Parada de Controle"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT concat(ativa_entrada, ativa_saida) FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = 701"))
                  .toString(),
              QStringLiteral("11"));
}

// Checks of the inputs button in the order they are tried: more than one marked order; an order
// not yet ended; a closed order; an ended order whose line does not control inputs.
TEST_F(LiberacaoTest, InputsChecks)
{
    // Stages: 801 active, 802 closed, 803 ended.
    ordem(801, "A");
    ordem(802, "F");
    ordem(803, "E");
    abre();
    struct Caso {
        std::initializer_list<qint64> marcadas;
        qint64 corrente;
        ui::MsgType tipo;
        QString texto;
    } casos[] = {
        {{801, 803}, 803, ui::MsgType::Error,
         QStringLiteral("Atenção! Somente é possível finalizar o Consumo de Insumos de uma O.P. por vez!")},
        {{}, 801, ui::MsgType::Error, QStringLiteral("Atenção! A Ordem de Produção >> 801 << ainda não foi Encerrada!")},
        {{}, 802, ui::MsgType::Information, QStringLiteral("Operação não permitida! A Ordem de Produção >> 802 << está fechada.")},
        // Its line controls no inputs: the consumption has no row of it and does not open.
        {{}, 803, ui::MsgType::Warning,
         QStringLiteral("Atenção! O consumo de insumos da Ordem de Produção >> 803 << não pode ser exibido: ela não está "
                        "entre as ordens da linha e do período de encerramento que controlam insumos.")},
    };
    // Each case sets its marks and its current row, expects one message and clicks the inputs
    // button.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        marcaNaGrade(c.marcadas);
        corrente(c.corrente);
        dlg.expectMessage(c.tipo, c.texto);
        lista->B_Insumos->click();
        dlg.verify();
        // Called with 0 after each case, before the next case sets its own marks.
        lista->SelecionarOP(0);
    }
}

// An ended order of a line that controls inputs: the consumption opens on that order, its
// finalization is written and the list's row shows it.
TEST_F(LiberacaoTest, InputsOpenTheConsumptionOfTheCurrentOrder)
{
    db().execScript(QStringLiteral(
        "INSERT INTO olven_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, contabilizar) VALUES (91, 'REQ', 0);"
        "UPDATE olven_pcp.linha_producao SET controlar_insumo = 1, tipo_movimentacao_requisicao = 91"
        " WHERE id_linha_producao = 12;"));
    // Two ended orders; only the current one, 804, may receive the finalization.
    ordem(804, "E");
    ordem(805, "E");
    abre();
    corrente(804);
    // The consumption dialog shows order 804, finalizes it and closes.
    dlg.expectModal([](QDialog& tela) {
        auto& d = dynamic_cast<TF_ConsumoInsumosOrdemProducaoDetalhe&>(tela);
        EXPECT_EQ(d.edtOrdemProducao->text(), QStringLiteral("804"));
        d.b_finalizar->click();
        d.close();
    });
    lista->B_Insumos->click();
    dlg.verify();
    // The list stays on 804 and its row already shows the finalization date.
    EXPECT_EQ(lista->MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).asInteger(), 804);
    EXPECT_FALSE(lista->MainTable->fieldByName(QStringLiteral("DATA_FINALIZACAO_CONSUMO")).isNull());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM olven_pcp.tabela_pcp WHERE data_finalizacao_consumo IS NOT NULL"))
                  .toInt(),
              1)
        << "only the current order";
}

// With theoretical consumption enabled, the button asks first: No does nothing more, and Yes runs
// it and reports success.
TEST_F(LiberacaoTest, TheoreticalConsumptionAsksThenRuns)
{
    db().exec(QStringLiteral("UPDATE olven.config_olven SET gerar_consumo_teorico = 1"));
    abre();
    ASSERT_TRUE(lista->SpeedButton1->isEnabled());
    dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja gerar o Consumo Teórico?"), ui::mrNo);
    lista->SpeedButton1->click();
    dlg.expectMessage(ui::MsgType::Confirmation, QStringLiteral("Deseja gerar o Consumo Teórico?"), ui::mrYes);
    dlg.expectMessage(ui::MsgType::Information, QStringLiteral("Consumo Teórico gerado com sucesso!"));
    lista->SpeedButton1->click();
    dlg.verify();
}

} // namespace
} // namespace pcp::test
